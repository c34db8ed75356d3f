// The grid's own printout: the title lines, the column headings, a time axis from
// PrintStart to PrintEnd in PrintTimeUnits slots, and the items, page by page through
// the print engine. Each page is drawn as one picture in tenths of a point, so the
// fonts keep their point sizes on paper.

#include "platform/controls/grid_Colors.h"
#include "platform/controls/grid_Core.h"
#include "platform/print/VSPrinter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>

namespace vl::controls {

namespace {

// Turns the grid's content into pages in four steps: choose the columns, fix the time range on
// slot borders, collect the items that fall into both and give overlapping ones lanes, then paint
// one picture for each column group and row range. The collected items point into items_, so that
// list must stay unchanged until the last page is drawn. The print engine is addressed in twips,
// 1440 to the inch, while everything inside a picture is in units of two twips. PrintSchedule owns
// the engine for one call and shows the result in its preview.
constexpr double kTwipsPerUnit = 2.0;  // one drawing unit is a tenth of a point
constexpr double kPageMargin = 720;    // half an inch all round
// Minutes per slot, indexed by printTimeUnits_ after clamping to 0..4; the value 2 gives 15
// minutes.
constexpr int kPrintSlots[] = {5, 10, 15, 30, 60};

// A print font sized in drawing units, whatever the resolution of the picture.
QFont UnitFont(const QFont& f) {
    QFont out(f);
    // A font set in pixels reports no positive point size, so it is converted at 0.75 point a
    // pixel: 12 pixels become 9 points and, on the next line, 90 units. With neither size known,
    // 10 points are taken.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : (f.pixelSize() > 0 ? f.pixelSize() * 0.75 : 10.0);
    out.setPixelSize(std::max(10, static_cast<int>(std::lround(points * 10))));
    return out;
}

// One column of the printout. Items find their column by date in week mode and by vcol otherwise.
struct PrintColumn {
    QString caption;
    QDate date;    // week columns
    int vcol = 0;  // provider and room columns, day grid
};

// An item placed for printing, with its times in minutes of the day. It takes the lane-th of lanes
// equal strips of its column.
struct PrintItem {
    int start = 0, end = 0;
    int column = 0;  // index into the printed columns
    int lane = 0, lanes = 1;
    const GridItem* item = nullptr;
};

// Overlapping items of one column share its width, as on screen.
void AssignLanes(std::vector<PrintItem>& list) {
    // Sorting by column and start makes each group of overlapping items one unbroken run. At equal
    // starts the longer item comes first and so gets the lane further left.
    std::stable_sort(list.begin(), list.end(), [](const PrintItem& a, const PrintItem& b) {
        if (a.column != b.column) return a.column < b.column;
        if (a.start != b.start) return a.start < b.start;
        return a.end > b.end;
    });
    size_t begin = 0;
    while (begin < list.size()) {
        size_t end = begin;
        // Holds the end of the last item in each lane; an item takes the first lane already free
        // at its start. Items 540-600, 570-630 and 600-660 get lanes 0, 1 and 0 in one cluster of
        // two lanes. An item starting at 660 would open a new cluster.
        std::vector<int> laneEnds;
        int clusterEnd = -1;
        const int column = list[begin].column;
        while (end < list.size() && list[end].column == column && (end == begin || list[end].start < clusterEnd)) {
            PrintItem& it = list[end];
            size_t lane = 0;
            while (lane < laneEnds.size() && laneEnds[lane] > it.start) ++lane;
            // An item without length still takes up one minute; otherwise two of them at the same
            // time would land in one lane on top of each other.
            const int e = std::max(it.end, it.start + 1);
            if (lane == laneEnds.size()) laneEnds.push_back(e); else laneEnds[lane] = e;
            it.lane = static_cast<int>(lane);
            clusterEnd = std::max(clusterEnd, e);
            ++end;
        }
        // The lane count is known only when the cluster is complete, so it is written back to all
        // its items afterwards.
        for (size_t k = begin; k < end; ++k) list[k].lanes = static_cast<int>(laneEnds.size());
        begin = end;
    }
}

}  // namespace

// Runs the engine from StartDoc to EndDoc and leaves showing the pages to the caller. All row
// ranges of one column group come out before the next group starts.
void GridCore::BuildPrintout(vl::print::VSPrinter& vp) {
    const QPalette& pal = palette();
    // Columns to print.
    std::vector<PrintColumn> columns;
    int perPage = 1;
    if (ResourceMode()) {
        // printStartIndex_ counts from 1, so 3 skips the first two captions; 0 and below print
        // from the first.
        for (int c = std::max(1, printStartIndex_) - 1; c < captions_.size(); ++c)
            columns.push_back({captions_[c], shown_, c});
        perPage = std::max(1, printColumnsPerPage_);
    } else if (WeekMode()) {
        const QDate first = ShownDate();
        // Without a day count of its own the printout takes as many days as the grid shows. All
        // the days go side by side on one page.
        const int days = printDays_ > 0 ? std::min(printDays_, 7) : columns_;
        const QString pattern = printDayFormat_.isEmpty() ? dayHeaderFormat_ : printDayFormat_;
        for (int d = 0; d < days; ++d) columns.push_back({FormatDayHeader(first.addDays(d), pattern), first.addDays(d), d});
        perPage = std::max(1, days);
    } else {
        columns.push_back({QString(), shown_, 0});
    }

    // Time range and slot of the printout.
    const int slot = kPrintSlots[std::clamp(printTimeUnits_, 0, 4)];
    int from = printStart_, to = printEnd_;
    // An empty or reversed print range stands for the hours in view. viewEnd_ is the last minute
    // shown, hence the extra one: 480 to 1079 prints 480 to 1080.
    if (to <= from) {
        from = viewStart_;
        to = viewEnd_ + 1;
    }
    // The start is rounded down and the end up to whole slots: with 30 minutes, 500 to 1010
    // becomes 480 to 1020. At least one slot remains.
    from = from / slot * slot;
    to = std::max(from + slot, (to + slot - 1) / slot * slot);

    // Items that fall into the printed columns and hours.
    std::vector<PrintItem> printed;
    for (const GridItem& it : items_) {
        if (it.removed || it.end <= from || it.start >= to) continue;
        int column = -1;
        for (size_t c = 0; c < columns.size(); ++c) {
            const bool match = WeekMode() ? (it.date.isValid() && it.date == columns[c].date)
                                          : VisualColumnOf(it) == columns[c].vcol;
            if (match) {
                column = static_cast<int>(c);
                break;
            }
        }
        if (column < 0) continue;
        printed.push_back({it.start, it.end, column, 0, 1, &it});
    }
    AssignLanes(printed);

    // Page geometry in drawing units.
    vp.SetOrientation(0);
    vp.SetMarginLeft(kPageMargin);
    vp.SetMarginRight(kPageMargin);
    vp.SetMarginTop(kPageMargin);
    vp.SetMarginBottom(kPageMargin);
    vp.SetPageFooter(QStringLiteral("||Page %d"));
    vp.StartDoc();
    const double boxW = vp.PageWidth() - 2 * kPageMargin;
    const double boxH = vp.PageHeight() - 2 * kPageMargin - 360;  // room for the footer
    // A page 12240 twips wide keeps 10800 between the margins, which makes 5400 units.
    const double w = boxW / kTwipsPerUnit, h = boxH / kTwipsPerUnit;
    const QFont titleFont = UnitFont(printTitleFont_);
    QFont subFont = titleFont;
    subFont.setBold(false);
    const QFont timeFont = UnitFont(printTimeFont_);
    const QFont textFont = UnitFont(printTextFont_);
    const QFontMetricsF titleFm(titleFont), subFm(subFont), timeFm(timeFont), textFm(textFont);
    const double titleH = titleFm.height() * 1.2 + (printSubtitle_.isEmpty() ? 0 : subFm.height() * 1.2) + 40;
    const bool headings = columns.size() > 1 || ResourceMode() || WeekMode();
    const double headH = headings ? textFm.height() * 1.6 : 0;
    const double rowH = std::max(timeFm.height(), textFm.height()) * 1.25;
    const double axisW = timeFm.horizontalAdvance(use24_ ? QStringLiteral("00:00") : QStringLiteral("12:00 PM")) + 60;
    const int rowsTotal = (to - from) / slot;
    // One row at the least, even when the headings fill the page, because the page loop below
    // advances by this number.
    const int rowsPerPage = std::max(1, static_cast<int>((h - titleH - headH) / rowH));
    const int titleAlign = printTitleAlign_ == 1 ? Qt::AlignRight : (printTitleAlign_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft);

    bool firstPage = true;
    for (size_t c0 = 0; c0 < columns.size(); c0 += static_cast<size_t>(perPage)) {
        const size_t c1 = std::min(columns.size(), c0 + static_cast<size_t>(perPage));
        // The width is shared by the columns really on this page, so a shorter last group gets
        // wider columns.
        const double colW = (w - axisW) / double(c1 - c0);
        for (int r0 = 0; r0 < rowsTotal; r0 += rowsPerPage) {
            const int r1 = std::min(rowsTotal, r0 + rowsPerPage);
            // First minute on the page and the minute after its last: rows 40 to 60 of 15 minutes,
            // counted from 480, cover 1080 to 1380.
            const int m0 = from + r0 * slot, m1 = from + r1 * slot;
            const double top = titleH + headH;
            auto yOf = [&](int minute) { return top + (minute - m0) * rowH / slot; };
            auto xOf = [&](size_t c) { return axisW + double(c - c0) * colW; };

            QPicture pic;
            QPainter p(&pic);
            p.setPen(QPen(Qt::black, 0));
            p.drawRect(QRectF(0, 0, w, h));  // the picture's extent is the whole box
            // Title lines.
            p.setFont(titleFont);
            p.drawText(QRectF(20, 10, w - 40, titleFm.height() * 1.2), titleAlign | Qt::AlignVCenter, printTitle_);
            if (!printSubtitle_.isEmpty()) {
                p.setFont(subFont);
                p.drawText(QRectF(20, 10 + titleFm.height() * 1.2, w - 40, subFm.height() * 1.2),
                           titleAlign | Qt::AlignVCenter, printSubtitle_);
            }
            // Working time, shading and the slot lines.
            for (size_t c = c0; c < c1; ++c) {
                const QRectF col(xOf(c), top, colW, yOf(m1) - top);
                p.fillRect(col, QColor(235, 235, 235));
                // Working hours are cut to the page: 480 to 1080 on a page of 840 to 1200 leaves
                // 840 to 1080. When they lie wholly outside, both ends clamp to the same border
                // and the column stays grey.
                const int ws = std::clamp(workStart_, m0, m1), we = std::clamp(workEnd_, m0, m1);
                if (we > ws) p.fillRect(QRectF(col.left(), yOf(ws), colW, yOf(we) - yOf(ws)), Qt::white);
                for (const GridShade& s : shades_) {
                    const bool applies = WeekMode() ? (!s.date.isValid() || s.date == columns[c].date)
                                                    : ShadeApplies(s, columns[c].vcol);
                    // The end of a shade is its last minute, inclusive, unlike the end of an item.
                    // That is why one is added to it below: 720 to 779 fills up to 780.
                    if (!applies || s.to < m0 || s.from >= m1) continue;
                    QColor sc = PaintColor(s.color, pal);
                    sc.setAlpha(90);
                    const double y0 = yOf(std::max(s.from, m0)), y1 = yOf(std::min(s.to + 1, m1));
                    p.fillRect(QRectF(col.left(), y0, colW, y1 - y0), sc);
                }
            }
            p.setFont(timeFont);
            // The line at m1 closes the table but gets no label, since that minute begins the next
            // page.
            for (int m = m0; m <= m1; m += slot) {
                const double y = yOf(m);
                p.setPen(QPen(m % 60 == 0 ? QColor(90, 90, 90) : QColor(190, 190, 190), 0));
                p.drawLine(QPointF(m % 60 == 0 ? 0 : axisW - 60, y), QPointF(w, y));
                if (m < m1) {
                    p.setPen(Qt::black);
                    p.drawText(QRectF(10, y, axisW - 40, rowH), Qt::AlignRight | Qt::AlignVCenter, TimeText(m, false));
                }
            }
            p.setPen(QPen(QColor(90, 90, 90), 0));
            // Runs to c1 inclusive, so that the last column gets its right border.
            for (size_t c = c0; c <= c1; ++c) p.drawLine(QPointF(xOf(c), titleH), QPointF(xOf(c), yOf(m1)));
            // Column headings.
            if (headings) {
                p.setFont(textFont);
                p.setPen(Qt::black);
                for (size_t c = c0; c < c1; ++c) {
                    const QRectF hr(xOf(c), titleH, colW, headH);
                    p.drawRect(hr);
                    p.drawText(hr.adjusted(20, 0, -20, 0), Qt::AlignCenter,
                               textFm.elidedText(columns[c].caption, Qt::ElideRight, colW - 40));
                }
            }
            // Items.
            p.setFont(textFont);
            for (const PrintItem& pi : printed) {
                if (pi.column < static_cast<int>(c0) || pi.column >= static_cast<int>(c1)) continue;
                // An item that crosses a page break is drawn on both pages, cut to each: 540 to
                // 900 with a break at 840 gives 540 to 840, then 840 to 900.
                if (pi.end <= m0 || pi.start >= m1) continue;
                const GridItem& it = *pi.item;
                // Twenty units stay free at each side of the column, and each box ends ten short
                // of its lane: a column of 1040 with two lanes gives lanes of 500 and boxes of
                // 490.
                const double laneW = (colW - 40) / pi.lanes;
                const QRectF r(xOf(static_cast<size_t>(pi.column)) + 20 + pi.lane * laneW,
                               yOf(std::max(pi.start, m0)), laneW - 10,
                               std::max(rowH * 0.5, yOf(std::min(std::max(pi.end, pi.start + 1), m1)) - yOf(std::max(pi.start, m0))));
                // Covers the shading and slot lines, which were painted first, so the text stands
                // on white.
                p.fillRect(r, Qt::white);
                double textLeft = r.left() + 20;
                if (printTaskbar_) {
                    p.fillRect(QRectF(r.left(), r.top(), 50, r.height()), PaintColor(it.color, pal));
                    textLeft = r.left() + 70;
                }
                p.setPen(QPen(Qt::black, 0));
                p.drawRect(r);
                // Shows the item's own times, not those cut to the page, so a continued item reads
                // the same on both pages.
                QString text = TimeText(it.start, false) + QStringLiteral(" - ") + TimeText(it.end, false) +
                               QLatin1Char(' ') + it.text;
                if (!it.location.isEmpty()) text += QStringLiteral(" (") + it.location + QLatin1Char(')');
                const QRectF tr(textLeft, r.top() + 10, r.right() - textLeft - 10, r.height() - 20);
                // Boxes too small for legible text stay empty.
                if (tr.width() > 40 && tr.height() > 20)
                    p.drawText(tr, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            }
            // The painter must finish recording before the picture can be replayed.
            p.end();
            // Pages are parted before each picture but the first; breaking after each one would
            // leave a blank page at the end.
            if (!firstPage) vp.NewPage();
            firstPage = false;
            // The target is w by h units expressed in twips, so both directions scale by the same
            // factor and the letters keep their shape.
            vp.DrawPicture(pic, kPageMargin, kPageMargin, kPageMargin + boxW, kPageMargin + boxH);
        }
    }
    vp.EndDoc();
}

// The engine is a child of the grid, so it is hidden to keep it from appearing on top of it. The
// result is whatever the preview returns.
bool GridCore::PrintSchedule() {
    vl::print::VSPrinter vp(this);
    vp.hide();
    BuildPrintout(vp);
    // The user sees the pages first and prints from the preview.
    return vp.Preview();
}

}  // namespace vl::controls
