// A week of items loaded into the calendar grid and painted once, as the week view does on
// every reload: 75, 150 and 300 items that stay readable (one quarter-hour item to a slot
// or so, their text drawn) and 2,000 items. Prints the time per item at each size (the
// median of 101 interleaved rounds); the verdict: the time per item grows no more than 1.5
// times from 75 to 300 items (linear growth where the text is drawn), nor from 300 to 2,000,
// in wall time or in the program's processor time (which the machine's load does not blur).
#include "bench/bench_support.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 101;
constexpr double kGrowth = 1.5;

// Microseconds per item, in wall time and in processor time.
struct PerItem {
    double wall, cpu;
};

PerItem LoadAndPaint(int n) {
    QImage canvas(1400, 1000, QImage::Format_ARGB32_Premultiplied);
    const QDate monday(2026, 12, 14);
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = vl::bench::CpuSeconds();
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
        const int slot = (i / 7) % 40;  // one item to a quarter hour of the day, then overlaps
        const int start = 480 + slot * 15;
        const int idx = grid.AddItem(start, start + 15, monday.addDays(day), QStringLiteral("Patient %1, follow-up").arg(i),
                                     QString::number(i));
        grid.SetItemColor(idx, (i % 3) ? 16711680 : 49152);
        grid.SetItemData(idx, QStringLiteral("90834|note|%1|A%1").arg(i));
    }
    grid.SetTopTime(480);
    QPainter p(&canvas);
    grid.render(&p);
    p.end();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e3 / n, (vl::bench::CpuSeconds() - cpu0) * 1e6 / n};
}

}  // namespace

int main(int argc, char** argv) {
    vl::ui::MapWindowsFontFamilies();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sizes[] = {75, 150, 300, 2000};
    std::vector<std::vector<double>> walls(std::size(sizes)), cpus(std::size(sizes));
    LoadAndPaint(300);  // warm the fonts and caches
    for (int round = 0; round < kRounds; ++round)
        for (size_t s = 0; s < std::size(sizes); ++s) {
            const PerItem t = LoadAndPaint(sizes[s]);
            walls[s].push_back(t.wall);
            cpus[s].push_back(t.cpu);
        }
    std::vector<double> wall, cpu;
    for (size_t s = 0; s < std::size(sizes); ++s) {
        wall.push_back(vl::bench::Median(walls[s]));
        cpu.push_back(vl::bench::Median(cpus[s]));
        std::printf("week grid, %4d items: %.1f us per item, processor time %.1f us (medians of %d rounds)\n", sizes[s],
                    wall.back(), cpu.back(), kRounds);
    }
    auto holds = [&](size_t big, size_t small) { return wall[big] / wall[small] <= kGrowth || cpu[big] / cpu[small] <= kGrowth; };
    const bool ok = holds(2, 0) && holds(3, 2);
    std::printf("time per item 300/75: %.2f (processor time %.2f), 2000/300: %.2f (processor time %.2f) "
                "(target <= %.2f each) %s\n",
                wall[2] / wall[0], cpu[2] / cpu[0], wall[3] / wall[2], cpu[3] / cpu[2], kGrowth, ok ? "OK" : "OVER TARGET");
    return ok ? 0 : 1;
}
