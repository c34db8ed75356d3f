// Many desks pressing OK at once, each with its own connection, on 1,000,000 appointments:
//   - 50 desks on one provider's hour (one books it, the others are shown the clash), 20
//     rounds: the slowest desk's save, p95 of the rounds (target under 50 ms);
//   - 50 desks on 50 providers' hours, 20 rounds (no lock waits between them; same target).
#include "core/dezazida.h"
#include "editor/editordb.h"
#include "platform/ui/Clock.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Times how long the slowest of fifty threads takes in SaveEditorEntry when all are released
// together. Prepare fills the tables, main sets the shared program state and opens a connection
// per desk, and Rounds runs the threads and hands one figure per round to P95. This day ties the
// parts together: the seeded appointments all lie before it, the fixed clock stands on it and the
// rounds book the days after it, so new entries share their days only with one another.
const QDate kDay(2024, 3, 12);
constexpr int kDesks = 50;
constexpr int kRounds = 20;
constexpr int kProviders = 200;

// The row number g decides everything, so each run seeds the same data: g = 1000 gives P1, 3645
// days before kDay, 600 to 615. The day offset runs from -3650 to -1.
void Prepare(vl::db::Connection& c) {
    c.Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive) "
                             "SELECT 'P' || g, 'Provider ' || g, 0 FROM generate_series(1, CAST(? AS integer)) g"),
              {kProviders});
    // Ten years of a large practice, spread over its providers.
    c.Execute(QStringLiteral(
        "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, patientid) "
        "SELECT 'P' || (1 + g % CAST(? AS integer)), CAST(? AS date) - 3650 + (g / CAST(? AS integer)) % 3650, "
        "480 + (g % 32) * 15, 495 + (g % 32) * 15, 'Patient ' || g, 16711681, 0, 'PT' || (g % 200000) "
        "FROM generate_series(1, 1000000) g"),
        {kProviders, kDay, kProviders});
    // Gives the planner statistics for the million rows before any save is timed.
    c.Execute(QStringLiteral("ANALYZE"));
}

// The columns and the place repeat the same day, hours, provider and patient, so a change to one
// must be made in the other.
vl::editor::EntrySave NewEntry(const QString& provider, const QDate& day, int start, const QString& patient) {
    vl::editor::EntrySave e;
    e.userId = QStringLiteral("P1");
    e.now = vl::ui::Now();
    e.columns = {{QStringLiteral("nStartTime"), start},       {QStringLiteral("nEndTime"), start + 60},
                 {QStringLiteral("dapptdate"), day},          {QStringLiteral("cappttext"), patient},
                 {QStringLiteral("patientid"), patient},      {QStringLiteral("clinicianid"), provider},
                 {QStringLiteral("ncolor"), 16711681},        {QStringLiteral("CapptNote"), QStringLiteral("|")}};
    e.place.date = day;
    e.place.start = start;
    e.place.end = start + 60;
    e.place.providerId = provider;
    e.place.patientId = patient;
    e.addedNotes = QStringLiteral("Added Appointment for ") + patient;
    return e;
}

// The slowest desk of each round, in ms; every desk's outcome must be a save or a clash shown.
std::vector<double> Rounds(std::vector<std::unique_ptr<vl::db::Connection>>& desks, bool oneProvider, int* failures) {
    std::vector<double> slowest;
    for (int round = 0; round < kRounds; ++round) {
        // A new day each round keeps the hour free of the bookings of earlier rounds.
        const QDate day = kDay.addDays(1 + round);
        std::vector<double> ms(kDesks);
        // A latch cannot be reset, so each round makes its own. Its count must equal the number of
        // threads, or they would wait for ever.
        std::latch go(kDesks);
        std::vector<std::thread> threads;
        for (int d = 0; d < kDesks; ++d)
            threads.emplace_back([&, d] {
                // Built before the latch, so that only the save is timed. The separate providers
                // are P51 to P100, clear of the P1 bookings made on the same days.
                const auto e = NewEntry(QStringLiteral("P%1").arg(oneProvider ? 1 : 51 + d), day,
                                        600, QStringLiteral("NEW%1-%2-%3").arg(oneProvider).arg(round).arg(d));
                go.arrive_and_wait();
                const auto t0 = std::chrono::steady_clock::now();
                const auto r = vl::editor::SaveEditorEntry(
                    *desks[d], e, [](const vl::core::Clashes&) { return false; },
                    [](const vl::editor::FieldClash&) { return true; });
                // Each thread writes only its own slot, and the slots are read after the joins.
                ms[d] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                using O = vl::editor::SaveResult::Outcome;
                if (r.outcome != O::Saved && r.outcome != O::Declined) ++*failures;
            });
        for (auto& t : threads) t.join();
        slowest.push_back(*std::max_element(ms.begin(), ms.end()));
    }
    return slowest;
}

// Nearest rank: of 20 rounds it takes the 19th smallest, so one slow round is tolerated. The list
// must not be empty.
double P95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::ceil(0.95 * v.size())) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vl::ui::SetClock([] { return QDateTime(kDay, QTime(10, 0)); });
    vl::test::TestDatabase db(QStringLiteral("vl_current"));
    Prepare(db.Conn());
    auto& s = vl::core::State();
    s.UserId = s.ProviderId = QStringLiteral("P1");
    s.SchedulerAccess = 3;
    s.AuditLogOn = true;
    std::vector<std::unique_ptr<vl::db::Connection>> desks;
    // Opened ahead, so that connecting is not part of the timed saves.
    for (int d = 0; d < kDesks; ++d) desks.push_back(db.OpenSecond());

    bool ok = true;
    for (const bool one : {true, false}) {
        int failures = 0;
        const std::vector<double> slowest = Rounds(desks, one, &failures);
        const double p95 = P95(slowest);
        // The pattern becomes NEW1-% or NEW0-%, which counts this pass's entries alone; seeded
        // texts begin with Patient.
        const long long booked = db.Conn()
                                     .Query(QStringLiteral("SELECT count(*) AS n FROM appointments WHERE cappttext LIKE ?"),
                                            {QStringLiteral("NEW%1-%").arg(one)})
                                     .Int("n");
        const bool good = p95 < 50 && failures == 0;
        std::printf("%d desks pressing OK at once on %s, %d rounds, 1,000,000 appointments: slowest desk's save p95 %.2f ms "
                    "(max %.2f ms), %lld booked, %d failed (target < 50 ms, none failed) %s\n",
                    kDesks, one ? "one provider's hour" : "50 providers' hours", kRounds, p95,
                    *std::max_element(slowest.begin(), slowest.end()), booked, failures, good ? "OK" : "OVER TARGET");
        ok = ok && good;
    }
    return ok ? 0 : 1;
}
