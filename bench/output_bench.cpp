// The schedule report of one month for ten providers (3,000 entries) read, laid out and
// written to PDF, and the iCalendar export of 10,000 entries read and written; each is
// timed end to end and prints its verdict (target: within 1 s each).
#include "core/dezazida.h"
#include "output/ICalExport.h"
#include "output/Reports.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// Must match the insert in Prepare: 10 providers x 30 days x 10 start times = 3000, so each
// provider, day and time comes up once. For g = 1234 the row goes to P5 (1 + 1234 % 10), on March
// 4 (123 % 30 = 3 days after the 1st), from 660 to 705 (slot 123 / 30 = 4). A larger count would
// wrap round and double up entries.
constexpr int kReportEntries = 3000;
constexpr int kProviders = 10;
// At eight entries a day this fills 1,250 consecutive days from 2022-01-03. ICalExport also checks
// the exported count against it.
constexpr int kICalEntries = 10000;
// Set in main before anything is timed. Each round writes the same file names here again, so files
// don't pile up.
QString g_folder;

void Prepare(vl::db::Connection& c) {
    c.Execute("INSERT INTO provider_info (id, prov_lastname) SELECT 'P' || g, 'Provider ' || g FROM generate_series(1, ?) g",
              {kProviders});
    // 2,000 patients, PT1 to PT2000, because both appointment inserts below pick their patient as
    // 1 + g % 2000.
    c.Execute("INSERT INTO patient_info (id, last_name, first_name, telephone_h, telephone_b) "
              "SELECT 'PT' || g, 'Last' || g, 'First' || g, '555' || lpad(g::text, 7, '0'), '556' || lpad(g::text, 7, '0') "
              "FROM generate_series(1, 2000) g");
    // One month: ten entries a day for each of ten providers over thirty days.
    c.Execute("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, patientid, "
              "CapptNote, CLOCATION) SELECT 'P' || (1 + g % ?), DATE '2024-03-01' + ((g / ?) % 30), "
              "480 + ((g / ?) / 30 % 10) * 45, 525 + ((g / ?) / 30 % 10) * 45, 'Last' || (1 + g % 2000) || ', First', "
              "CASE g % 7 WHEN 0 THEN 192 WHEN 1 THEN 49152 ELSE 16711681 END, 'PT' || (1 + g % 2000), '90834|note ' || g, "
              "'Main Office' FROM generate_series(0, ? - 1) g",
              {kProviders, kProviders, kProviders, kProviders, kReportEntries});
    // The iCalendar export's provider: 10,000 entries over several years.
    c.Execute("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, patientid, "
              "CapptNote, CLOCATION) SELECT 'IC', DATE '2022-01-03' + (g / 8), 480 + (g % 8) * 60, 530 + (g % 8) * 60, "
              "'Patient ' || g || ', with a longer text; so that lines fold', 16711681, 'PT' || (1 + g % 2000), "
              "'90837|Bring the intake forms, and the insurance card ' || g, 'Room ' || (g % 5) "
              "FROM generate_series(0, ? - 1) g",
              {kICalEntries});
    // Gives the planner statistics for the rows just inserted, so that the timed queries aren't
    // planned on those of empty tables.
    c.Execute("ANALYZE");
}

// Returns seconds, as SetIterationTime expects. The clock covers creating the printer, building
// the report and saving the PDF, but not the printer's destruction, which comes after the return
// value is computed.
double ScheduleReport() {
    const auto t0 = std::chrono::steady_clock::now();
    vl::print::VSPrinter vp;
    const bool built = vl::output::BuildScheduleReport(vp, {QDate(2024, 3, 1), QDate(2024, 3, 31), QString()});
    const bool saved = vp.SavePdf(QDir(g_folder).filePath("month.pdf"));
    if (!built || !saved) std::fprintf(stderr, "schedule report failed\n");
    benchmark::DoNotOptimize(vp.PageCount());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Only IC's appointments are exported, so the count must equal kICalEntries exactly; the rows of
// P1 to P10 don't enter into it.
double ICalExport() {
    const auto t0 = std::chrono::steady_clock::now();
    vl::output::ICalRequest r;
    r.range = vl::output::ICalRange::All;
    r.providerId = QStringLiteral("IC");
    const int n = vl::output::ExportICalendarFile(r, QDir(g_folder).filePath("all.ics"));
    if (n != kICalEntries) std::fprintf(stderr, "iCalendar export wrote %d entries\n", n);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times the reading of IC's schedule alone, with no file written, as a figure to set beside the
// full export. It has no part in the verdict.
void BM_ReadOnly(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        vl::output::ScheduleRange range;
        range.providerId = QStringLiteral("IC");
        benchmark::DoNotOptimize(vl::output::ReadSchedule(range).value.size());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
// With manual time the library reports what SetIterationTime was given. The fixed count keeps it
// from choosing its own number of iterations.
BENCHMARK(BM_ReadOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScheduleReportToPdf(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(ScheduleReport());
}
void BM_ICalExport(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(ICalExport());
}
BENCHMARK(BM_ScheduleReportToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ICalExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    g_folder = folder.path();
    vl::test::TestDatabase db(QStringLiteral("vl_current"));
    Prepare(db.Conn());
    vl::core::OpenMainConnection(db.ConnectionString());
    auto& s = vl::core::State();
    s.UserId = s.ProviderId = QStringLiteral("P1");
    s.DataFolder = g_folder;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The verdict rests on these rounds, not on the library's results above. It takes the slowest
    // round, so a single one of 1,000 ms or more misses the target.
    constexpr int kRounds = 5;
    double report = 0, ical = 0;
    for (int i = 0; i < kRounds; ++i) {
        report = std::max(report, ScheduleReport());
        ical = std::max(ical, ICalExport());
    }
    const bool ok = report < 1.0 && ical < 1.0;
    std::printf("schedule report, %d entries of %d providers to PDF: slowest of %d %.0f ms (target < 1000 ms); "
                "iCalendar export of %d entries: slowest %.0f ms, %lld bytes (target < 1000 ms) %s\n",
                kReportEntries, kProviders, kRounds, report * 1000.0, kICalEntries, ical * 1000.0,
                static_cast<long long>(QFileInfo(QDir(g_folder).filePath("all.ics")).size()), ok ? "OK" : "OVER TARGET");
    benchmark::Shutdown();
    // Closed here, while the test database object still exists; db is destroyed only when main
    // returns.
    vl::core::CloseMainConnection();
    return ok ? 0 : 1;
}
