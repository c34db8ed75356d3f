// A weekly series of 260 dates (five years) written by the series writer, with its conflict
// tests and a room booking per copy, against the best raw form of the same rows: one
// statement that inserts every copy and its booking. Target: the writer at most 1.5 x the
// raw statement (medians of interleaved rounds). The conflict tests of all dates are one
// query, each date a range of the provider's date index; target: faster than one query per
// date.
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
    std::vector<vl::db::Params> rows;
    const QDate first(2024, 1, 1);
    for (int g = 0; g <= 8 * 1830; ++g) {
        const QDate day = first.addDays(g / 8);
        if (g % 8 == 2 && kStart.daysTo(day) % 70 != 0) continue;
        for (const char* p : {"P1", "P2"})
            rows.push_back({QString::fromLatin1(p), day, 480 + (g % 8) * 60, 530 + (g % 8) * 60, QStringLiteral("Busy"), 16711681});
    }
    c.CopyRows(QStringLiteral("appointments"), {"clinicianid", "dapptdate", "nStartTime", "nEndTime", "cappttext", "ncolor"},
               rows);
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

// The same rows in one statement: every copy and its room booking.
double RawRun(vl::db::Connection& c) {
    const std::int32_t head = NewHead(c);
    QStringList days;
    const std::vector<QDate> dates = Dates();
    for (std::size_t i = 1; i < dates.size(); ++i) days << dates[i].toString(Qt::ISODate);
    const QString array = QLatin1Char('{') + days.join(QLatin1Char(',')) + QLatin1Char('}');
    const auto t0 = std::chrono::steady_clock::now();
    c.Execute(QStringLiteral(
                  "WITH copies AS (INSERT INTO appointments (nStartTime, nEndTime, dapptdate, cappttext, CLOCATION, "
                  "BLOCATEICO, BTentIco, ncolor, repeating, repeating_ref, clinicianid, CapptNote, patientid, PatientAcct, "
                  "BremindIco, BPrivateIco, appttype, appointment_type, allday) "
                  "SELECT 600, 650, d, 'Smith, Ann', '', 0, 0, 16711681, 1, CAST(? AS integer), 'P1', '90834|', 'PT1', "
                  "'A1', 0, 0, NULL, NULL, 0 FROM unnest(CAST(? AS date[])) AS d RETURNING nkeyid, dapptdate) "
                  "INSERT INTO roomschedule (nStartTime, nEndTime, nApptDate, croomtext, croomid, apptid) "
                  "SELECT 600, 650, dapptdate, 'Blue', 1, nkeyid FROM copies"),
              {head, array});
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
    vl::core::State().SchedulerAccess = 3;  // a user who may write
    AnswerYes ui;
    vl::ui::SetUiScript(&ui);
    g_ui = &ui;
    g_conn = &vl::core::MainDb();

    int copies = 0;
    WriterRun(*g_conn, ui, &copies);  // warm the caches
    RawRun(*g_conn);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Medians of interleaved rounds, so that a busy moment of the machine hits both sides.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> writers, raws, ones, perDates;
    ui.questions = 0;
    constexpr int kRounds = 21;
    int found = 0;
    for (int round = 0; round < kRounds; ++round) {
        writers.push_back(WriterRun(*g_conn, ui, &copies));
        raws.push_back(RawRun(*g_conn));
        ones.push_back(OneQueryConflicts(&found));
        perDates.push_back(PerDateConflicts(*g_conn));
    }
    const int questionsPerRun = ui.questions / kRounds;
    const double writer = median(writers), raw = median(raws), one = median(ones), perDate = median(perDates);
    const double ratio = writer / raw;
    // A writer that wrote fewer copies than the raw statement would be measured doing less.
    const bool writerOk = ratio <= 1.5 && copies == kDates - 1, conflictsOk = one < perDate;
    std::printf("weekly series of %d dates: %d copies with room bookings, %d questions (conflicts and room)\n", kDates,
                copies, questionsPerRun);
    std::printf("series writer %.1f ms, one raw statement of the same rows %.1f ms: %.2fx (target <= 1.5x) %s\n",
                writer * 1000, raw * 1000, ratio, writerOk ? "OK" : "OVER TARGET");
    std::printf("conflict tests of %d dates: 1 query %.2f ms (%d conflicting dates), one query per date %.2f ms "
                "(target: the one query faster) %s\n",
                kDates, one * 1000, found, perDate * 1000, conflictsOk ? "OK" : "OVER TARGET");
    // What the writer cannot do without: its conflict query before the questions, and again under
    // the day locks for the dates not added anyway.
    const double retested = static_cast<double>(kDates - 1 - found) / kDates;
    std::printf("the raw statement with the writer's two conflict queries alone (all dates, then %d): %.2fx\n",
                kDates - 1 - found, (raw + one + one * retested) / raw);
    vl::ui::SetUiScript(nullptr);
    vl::core::CloseMainConnection();
    benchmark::Shutdown();
    return writerOk && conflictsOk ? 0 : 1;
}
