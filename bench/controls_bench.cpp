// Loading a week of items into the calendar grid and painting it once, as the week view
// does on every reload. Reports the time per item; the growth over 500..4000 items
// should be linear.

#include "platform/controls/ctMDay.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void LoadAndPaintWeek(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QImage canvas(1400, 900, QImage::Format_ARGB32_Premultiplied);
    const QDate monday(2026, 12, 14);
    for (auto _ : state) {
        vl::controls::ctMDay grid;
        grid.resize(canvas.size());
        grid.SetTimeInterval(2);
        grid.SetColumns(7);
        grid.SetShownDate(monday);
        grid.SetWeekStart(2);
        grid.SetViewStart(480);
        grid.SetViewEnd(1079);
        for (int i = 0; i < n; ++i) {
            const int day = i % 7;
            const int start = 480 + (i * 37) % 540;  // spread over the working day, many overlaps
            const int idx = grid.AddItem(start, start + 30 + (i % 4) * 15, monday.addDays(day),
                                         QStringLiteral("Patient %1, follow-up").arg(i), QString::number(i));
            grid.SetItemColor(idx, (i % 3) ? 16711680 : 49152);
            grid.SetItemData(idx, QStringLiteral("90834|note|%1|A%1").arg(i));
        }
        grid.SetTopTime(480);
        QPainter p(&canvas);
        grid.render(&p);
        p.end();
        benchmark::DoNotOptimize(canvas.bits());
    }
    // Seconds per item (printed with its unit), over load and first paint together.
    state.counters["time_per_item"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}

BENCHMARK(LoadAndPaintWeek)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
