// The searches of the room and check-in windows on large databases:
//   - first free slot of an appointment type over 90 days of blocks for one provider, at
//     100,000 and at 1,000,000 appointments, the larger database holding more history
//     (targets: under 100 ms, and the larger within 1.3 times the smaller, both databases
//     at once and measured in interleaved rounds, the size that goes first alternating);
//   - free providers among 20 providers (under 50 ms);
//   - the appointment finder for a name prefix on 1,000,000 appointments (under 100 ms);
//   - the checked-in list's reload (one statement).
#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "rooms/checkin.h"
#include "rooms/finders.h"
#include "rooms/frmsavail.h"
#include "rooms/searches.h"
#include "platform/ui/Clock.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QDate kDay(2024, 3, 12);
constexpr int kProviders = 20;   // the providers one can show
constexpr int kClinicians = 200;  // ids the appointments are spread over (the rest are history)
constexpr std::int32_t kIntake = 0x80FF80;

// Appointments of every provider over `days` days from `first`; names from a small list so
// that a prefix finds a few hundred rows of one provider.
void AddAppointments(vl::db::Connection& c, int from, int to, const QDate& first, int days) {
    c.Execute(QStringLiteral(
                  "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, patientid) "
                  "SELECT 'P' || (1 + g % CAST(? AS integer)), CAST(? AS date) + (g / CAST(? AS integer) % CAST(? AS integer)), 480 + (g % 36) * 15, 510 + (g % 36) * 15, "
                  "(ARRAY['Smith','Jones','Quinn','Brown','Taylor','Wilson','Davies','Evans','Thomas','Roberts'])"
                  "[1 + (g / 7) % 10] || ', Pat ' || g, "
                  "CASE g % 9 WHEN 0 THEN 49152 WHEN 1 THEN 192 ELSE 16711681 END, 0, 'PT' || g "
                  "FROM generate_series(CAST(? AS integer), CAST(? AS integer)) g"),
              {kClinicians, first, kClinicians, days, from, to});
}

void Prepare(vl::db::Connection& c) {
    for (int p = 1; p <= kProviders; ++p) {
        const QString id = QStringLiteral("P%1").arg(p);
        c.Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive) VALUES (?, ?, 0)"),
                  {id, QStringLiteral("Provider %1").arg(p, 2, 10, QLatin1Char('0'))});
        c.Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_type_of_access, pswd_screen_access) VALUES (?, 1, '000000006')"),
                  {id});
    }
    c.Execute(QStringLiteral("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES ('Intake', ?)"), {kIntake});
    // P1's intake blocks: two a day for 90 days, mostly taken by appointments.
    c.Execute(QStringLiteral(
                  "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype) "
                  "SELECT 'P1', CAST(? AS date) + d, s, s + 180, 'Intake block', ?, 4 FROM generate_series(0, 89) d, (VALUES (540), (780)) v(s)"),
              {kDay, kIntake});
    c.Execute(QStringLiteral(
                  "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype) "
                  "SELECT 'P1', CAST(? AS date) + d, s + k * 30, s + k * 30 + 30, 'Booked', 16711681, 0 "
                  "FROM generate_series(0, 89) d, (VALUES (540), (780)) v(s), generate_series(0, 4) k"),
              {kDay});
    // Today's checked-in appointments.
    c.Execute(QStringLiteral(
                  "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, CheckInTime) "
                  "SELECT 'P' || (1 + g % CAST(? AS integer)), ?, 480 + g * 5, 510 + g * 5, 'Arrived ' || g, 16777215, 0, ? "
                  "FROM generate_series(1, 100) g"),
              {kProviders, kDay, QDateTime(kDay, QTime(8, 15))});
}

double Ms(const std::function<void()>& f, int rounds) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];  // the median
}

double FirstSlotOnce(int* found) {
    const auto t0 = std::chrono::steady_clock::now();
    *found = static_cast<int>(vl::rooms::FirstFreeSlots("P1", kIntake, 30, kDay, 0).size());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vl::ui::SetClock([] { return QDateTime(kDay, QTime(10, 0)); });
    // Both sizes at once, each in a database of its own, vacuumed as well: a maintained
    // database has its hint bits and visibility map set, and no autovacuum of the rows just
    // loaded then runs during the measurement.
    vl::test::TestDatabase smallDb(QStringLiteral("vl_current")), db(QStringLiteral("vl_current"));
    for (vl::test::TestDatabase* d : {&smallDb, &db}) {
        Prepare(d->Conn());
        // A year back and a year ahead.
        AddAppointments(d->Conn(), 1, 100000 - 1000, kDay.addDays(-365), 730);
    }
    // The larger database holds nine more years of history.
    AddAppointments(db.Conn(), 100000 - 1000 + 1, 1000000 - 1000, kDay.addDays(-365 * 10), 365 * 9);
    for (vl::test::TestDatabase* d : {&smallDb, &db}) d->Conn().Execute(QStringLiteral("VACUUM (ANALYZE)"));
    vl::core::OpenMainConnection(db.ConnectionString());
    auto& s = vl::core::State();
    std::unique_ptr<vl::db::Connection> largeMain = std::move(s.MainConnection);
    vl::core::OpenMainConnection(smallDb.ConnectionString());
    std::unique_ptr<vl::db::Connection> smallMain = std::move(s.MainConnection);
    s.UserId = s.ProviderId = QStringLiteral("P1");
    s.SchedulerAccess = 3;
    s.AllProvidersAccess = 1;

    bool ok = true;
    std::vector<double> smallTimes, largeTimes;
    int slots100k = 0, slots1m = 0;
    for (int round = -1; round < 41; ++round) {  // round -1 warms the caches
        for (int side = 0; side < 2; ++side) {
            const bool isSmall = (side == 0) == (round % 2 == 0);
            std::unique_ptr<vl::db::Connection>& conn = isSmall ? smallMain : largeMain;
            std::swap(s.MainConnection, conn);
            const double ms = FirstSlotOnce(isSmall ? &slots100k : &slots1m);
            std::swap(s.MainConnection, conn);
            if (round >= 0) (isSmall ? smallTimes : largeTimes).push_back(ms);
        }
    }
    const double small = Median(smallTimes), large = Median(largeTimes);
    std::printf("first free slot, 90 days of blocks, 100,000 appointments: %.2f ms, %d slots (target < 100 ms) %s\n", small,
                slots100k, small < 100 ? "OK" : "OVER TARGET");
    ok = ok && small < 100;
    const double ratio = large / small;
    std::printf("first free slot at 1,000,000 appointments: %.2f ms, %d slots, ratio %.2f over 41 interleaved rounds "
                "(target <= 1.30) %s\n",
                large, slots1m, ratio, ratio <= 1.3 && slots1m == slots100k ? "OK" : "OVER TARGET");
    ok = ok && ratio <= 1.3 && slots1m == slots100k;
    s.MainConnection = std::move(largeMain);
    smallMain.reset();

    {
        vl::rooms::frmsavail d;
        d.ctdate->SetDateValue(vl::controls::DateToSerial(kDay.addDays(1)));
        d.ctstart->SetTimeValue(600);
        d.ctend->SetTimeValue(660);
        const double ms = Ms([&] { d.cmdsearch_Click(); }, 15);
        std::printf("free providers among %d providers at 1,000,000 appointments: %.2f ms, %d free (target < 50 ms) %s\n",
                    kProviders, ms, d.List1->count(), ms < 50 ? "OK" : "OVER TARGET");
        ok = ok && ms < 50;
    }
    {
        vl::controls::ctDEdit box(vl::controls::ctDEdit::Kind::Date);
        vl::rooms::frmfinda f(&box);
        f.txtfind->setText(QStringLiteral("Q"));
        const double ms = Ms([&] { f.cmdfind_Click(); }, 9);
        std::printf("find by a name prefix at 1,000,000 appointments: %.2f ms, %d rows (target < 100 ms) %s\n", ms,
                    f.ctList1->ListCount(), ms < 100 ? "OK" : "OVER TARGET");
        ok = ok && ms < 100;
        f.txtfind->setText(QStringLiteral("Quinn, Pat 1"));
        const double contains = Ms([&] { f.cmdfind_Click(); }, 9);
        std::printf("find by a longer text at 1,000,000 appointments: %.2f ms, %d rows (for information)\n", contains,
                    f.ctList1->ListCount());
    }
    {
        vl::rooms::frmCheckedInList list;
        const double ms = Ms([&] { list.loadcheckedin(); }, 15);
        std::printf("checked-in list, one statement, at 1,000,000 appointments: %.2f ms, %d rows\n", ms,
                    list.ctList1->ListCount());
    }
    vl::core::CloseMainConnection();
    return ok ? 0 : 1;
}
