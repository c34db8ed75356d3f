// A weekly series of 260 dates (five years) written by the series writer, with its conflict
// tests and a room booking per copy, against a raw transaction of the same inserts, one
// statement per row. Target: the writer takes at most twice the raw transaction. The
// conflict tests of all dates are one query; the per-date form is timed beside it.
#include "core/dezazida.h"
#include "platform/ui/UiScript.h"
#include "platform/win/InstallSettings.h"
#include "series/serieswriter.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kDates = 260;

// Answers Yes to every question (each conflict and the room), and counts them.
class AnswerYes : public vl::ui::UiScript {
public:
    int questions = 0;
    int OnMessage(const vl::ui::MessageCall&) override {
        ++questions;
        return vl::ui::vbYes;
    }
    int OnModal(QDialog*) override { return 0; }
    void OnModalWidget(QWidget*) override {}
    QAction* OnPopupMenu(QMenu*) override { return nullptr; }
};

const QDate kStart(2024, 1, 2);  // a Tuesday

std::vector<QDate> Dates() {
    std::vector<QDate> d;
    for (int i = 0; i < kDates; ++i) d.push_back(kStart.addDays(7 * i));
    return d;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Prepare(vl::db::Connection& c) {
    c.Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive) VALUES ('P1', 'Jones', 0), "
                             "('P2', 'Brown', 0)"));
    c.Execute(QStringLiteral("INSERT INTO rooms (room) VALUES ('Blue')"));
    // A busy practice: five years of two providers' days, and an overlap on every tenth Tuesday.
    c.Execute(QStringLiteral(
        "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor) "
        "SELECT p, DATE '2024-01-01' + (g / 8), 480 + (g % 8) * 60, 530 + (g % 8) * 60, 'Busy', 16711681 "
        "FROM generate_series(0, 8 * 1830) g CROSS JOIN (VALUES ('P1'), ('P2')) v(p) "
        "WHERE (g % 8) <> 2 OR ((DATE '2024-01-01' + (g / 8)) - DATE '2024-01-02') % 70 = 0"));
    c.Execute(QStringLiteral("ANALYZE"));
}

// One head entry at 10:00-10:50 with its room, for each run.
std::int32_t NewHead(vl::db::Connection& c) {
    const auto key = static_cast<std::int32_t>(
        c.Query(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, "
                               "ncolor, CapptNote, patientid, PatientAcct) VALUES ('P1', ?, 600, 650, 'Smith, Ann', "
                               "16711681, '90834|', 'PT1', 'A1') RETURNING nkeyid"),
                {kStart})
            .Int("nkeyid"));
    c.Execute(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, apptid) "
                             "SELECT roomid, ?, 600, 650, 'Blue', ? FROM rooms"),
              {kStart, key});
    return key;
}

void Clean(vl::db::Connection& c) {
    c.Execute(QStringLiteral("DELETE FROM roomschedule WHERE apptid IN (SELECT nkeyid FROM appointments WHERE "
                             "cappttext = 'Smith, Ann')"));
    c.Execute(QStringLiteral("DELETE FROM appointments WHERE cappttext = 'Smith, Ann'"));
}

double WriterRun(vl::db::Connection& c, AnswerYes& ui, int* copies) {
    vl::series::SeriesSource s;
    s.headKey = NewHead(c);
    s.headColor = 16711681;
    s.text = QStringLiteral("Smith, Ann");
    s.itemData = QStringLiteral("90834||PT1|A1");
    s.start = 600;
    s.end = 650;
    const auto t0 = std::chrono::steady_clock::now();
    const vl::series::SeriesResult r = vl::series::SaveProviderApt(s, Dates());
    const double t = Seconds(t0);
    *copies = r.copies;
    (void)ui;
    Clean(c);
    return t;
}

// The same rows, one INSERT per copy and one per booking, in one transaction.
double RawRun(vl::db::Connection& c) {
    const std::int32_t head = NewHead(c);
    const std::vector<QDate> dates = Dates();
    const auto t0 = std::chrono::steady_clock::now();
    {
        vl::db::Transaction tx(c);
        for (std::size_t i = 1; i < dates.size(); ++i) {
            const auto key = c.Query(QStringLiteral(
                                         "INSERT INTO appointments (nStartTime, nEndTime, dapptdate, cappttext, CLOCATION, "
                                         "BLOCATEICO, BTentIco, ncolor, repeating, repeating_ref, clinicianid, CapptNote, "
                                         "patientid, PatientAcct, BremindIco, BPrivateIco, appttype, appointment_type, allday) "
                                         "VALUES (600, 650, ?, 'Smith, Ann', '', 0, 0, 16711681, 1, ?, 'P1', '90834|', 'PT1', "
                                         "'A1', 0, 0, NULL, NULL, 0) RETURNING nkeyid"),
                                     {dates[i], head})
                                 .Int("nkeyid");
            c.Execute(QStringLiteral("INSERT INTO roomschedule (nStartTime, nEndTime, nApptDate, croomtext, croomid, "
                                     "apptid) VALUES (600, 650, ?, 'Blue', 1, ?)"),
                      {dates[i], key});
        }
        tx.Commit();
    }
    const double t = Seconds(t0);
    Clean(c);
    return t;
}

// The conflict tests one date at a time, as a query per date would do them.
double PerDateConflicts(vl::db::Connection& c) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const QDate& d : Dates()) {
        auto rs = c.Query(QStringLiteral(
            "SELECT nkeyid FROM appointments WHERE lower(clinicianid) = lower(?) AND dapptdate = ? AND "
            "(? BETWEEN nstarttime AND nendtime OR ? BETWEEN nstarttime AND nendtime OR nstarttime BETWEEN ? AND ?)"),
            {QStringLiteral("P1"), d, 600, 650, 600, 650});
        benchmark::DoNotOptimize(rs);
    }
    return Seconds(t0);
}

double OneQueryConflicts(int* found) {
    const auto t0 = std::chrono::steady_clock::now();
    *found = static_cast<int>(vl::series::ConflictingDates(QStringLiteral("P1"), Dates(), 600, 650).size());
    return Seconds(t0);
}

AnswerYes* g_ui = nullptr;
vl::db::Connection* g_conn = nullptr;

void BM_SeriesWriter(benchmark::State& state) {
    int copies = 0;
    for (auto _ : state) state.SetIterationTime(WriterRun(*g_conn, *g_ui, &copies));
}
void BM_RawInserts(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RawRun(*g_conn));
}
BENCHMARK(BM_SeriesWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawInserts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vl::test::TestDatabase db(QStringLiteral("vl_current"));
    Prepare(db.Conn());
    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    vl::core::OpenMainConnection(db.ConnectionString());
    vl::core::State().ProviderId = QStringLiteral("P1");
    AnswerYes ui;
    vl::ui::SetUiScript(&ui);
    g_ui = &ui;
    g_conn = &vl::core::MainDb();

    int copies = 0;
    WriterRun(*g_conn, ui, &copies);  // warm the caches
    RawRun(*g_conn);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    double writer = 1e9, raw = 1e9;
    ui.questions = 0;
    for (int round = 0; round < 5; ++round) {
        writer = std::min(writer, WriterRun(*g_conn, ui, &copies));
        raw = std::min(raw, RawRun(*g_conn));
    }
    const int questionsPerRun = ui.questions / 5;
    int found = 0;
    double one = 1e9, perDate = 1e9;
    for (int round = 0; round < 5; ++round) {
        one = std::min(one, OneQueryConflicts(&found));
        perDate = std::min(perDate, PerDateConflicts(*g_conn));
    }
    const double ratio = writer / raw;
    std::printf("weekly series of %d dates: %d copies with room bookings, %d questions (conflicts and room)\n", kDates,
                copies, questionsPerRun);
    std::printf("series writer %.1f ms, raw transaction of the same inserts %.1f ms: %.2fx (target <= 2x) %s\n",
                writer * 1000, raw * 1000, ratio, ratio <= 2.0 ? "OK" : "OVER TARGET");
    std::printf("conflict tests of %d dates: 1 query %.1f ms (%d conflicting dates), one query per date %.1f ms\n", kDates,
                one * 1000, found, perDate * 1000);
    vl::ui::SetUiScript(nullptr);
    vl::core::CloseMainConnection();
    benchmark::Shutdown();
    return ratio <= 2.0 ? 0 : 1;
}
