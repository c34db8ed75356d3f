// Where the grid puts things: the columns shown, the items' lanes, the pixel geometry of
// minutes and columns, hit tests, and the scroll bars.
#include "platform/controls/grid_Core.h"

#include <QEvent>
#include <QLocale>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vl::controls {

namespace {

// Turns minutes and columns into pixels and back, for painting, hit tests and scrolling. A change
// marks the layout dirty. The next paint, hit test or item rectangle request then sorts the items
// into columns and lanes, and the geometry functions combine these with the font measures, the
// body rectangle and the scroll bar values. Items and columns are numbered from 1 in selections
// and hits, but columns count from 0 in the geometry, where -1 means not shown. A resize or a new
// font recomputes the bars, and the top minute is then applied again.
constexpr int kEdgeGrip = 4;  // pixels at an item's top and bottom that start a resize

}  // namespace

// ---------------------------------------------------------------- columns and layout

int GridCore::VisibleColumnCount() const {
    const int n = ColumnCount();
    // With resources, columns_ above 1 is a limit on how many show at once and the rest are
    // scrolled to: 8 resources with columns_ 3 show 3. With columns_ at 1 or less all of them
    // share the width.
    if (ResourceMode()) return columns_ > 1 ? std::min(columns_, n) : std::max(1, n);
    return std::max(1, n);
}

// A hidden bar may still hold an old value, so it counts as 0.
int GridCore::FirstVisibleColumn() const { return hbar_->isVisible() ? hbar_->value() : 0; }

QDate GridCore::DateOfColumn(int vcol) const {
    if (WeekMode()) {
        const QDate first = ShownDate();
        return first.isValid() ? first.addDays(vcol) : QDate();
    }
    return shown_;
}

QString GridCore::CaptionOfColumn(int vcol) const {
    if (ResourceMode()) return vcol >= 0 && vcol < captions_.size() ? captions_[vcol] : QString();
    const QDate d = DateOfColumn(vcol);
    if (WeekMode()) return FormatDayHeader(d, dayHeaderFormat_);
    return d.isValid() ? QLocale().toString(d, QStringLiteral("dddd, MMMM d")) : QString();
}

int GridCore::VisualColumnOf(const GridItem& it) const {
    if (ResourceMode()) {
        // An item with a column outside the captions goes to the first column, so it stays
        // reachable; by date, a misfit gets -1 and is not shown.
        return (it.column >= 1 && it.column <= captions_.size()) ? it.column - 1 : 0;
    }
    if (WeekMode()) {
        const QDate first = ShownDate();
        if (!first.isValid() || !it.date.isValid()) return -1;
        const qint64 off = first.daysTo(it.date);
        return (off >= 0 && off < columns_) ? static_cast<int>(off) : -1;
    }
    if (it.date.isValid() && shown_.isValid() && it.date != shown_) return -1;
    return 0;
}

// A shade without a column (0 or less) or without a valid date covers every column. Resource mode
// looks only at the column, the other modes only at the date.
bool GridCore::ShadeApplies(const GridShade& s, int vcol) const {
    if (ResourceMode()) return s.column <= 0 || s.column - 1 == vcol;
    if (WeekMode()) {
        if (!s.date.isValid()) return true;
        return DateOfColumn(vcol) == s.date;
    }
    return !s.date.isValid() || !shown_.isValid() || s.date == shown_;
}

// One request until the next paint: a load sets a dozen members of each of hundreds of items
// in a row, and each plain request costs a look at the window's dirty region.
void GridCore::RequestRepaint() {
    // paintEvent clears the flag before it draws, so the next change after that asks again.
    if (repaintRequested_) return;
    repaintRequested_ = true;
    update();
}

// For changes that can move items; vcol, lane and lanes stay stale until EnsureLayout runs.
void GridCore::Invalidate() {
    layoutDirty_ = true;
    RequestRepaint();
}

// Per column, items by start; overlapping items share the width in lanes. Done once
// per change, not per paint.
void GridCore::EnsureLayout() {
    if (!layoutDirty_) return;
    layoutDirty_ = false;
    const int ncol = ColumnCount();
    byColumn_.assign(static_cast<size_t>(std::max(0, ncol)), {});
    for (size_t i = 0; i < items_.size(); ++i) {
        GridItem& it = items_[i];
        // Removed items keep their place in items_, so the indices of the others do not shift; -1
        // keeps them out of every rectangle.
        it.vcol = -1;
        if (it.removed) continue;
        const int c = VisualColumnOf(it);
        if (c < 0 || c >= ncol) continue;
        it.vcol = c;
        byColumn_[static_cast<size_t>(c)].push_back(static_cast<int>(i) + 1);
    }
    std::vector<int> laneEnds;
    for (auto& list : byColumn_) {
        // At equal starts the longer item comes first and takes the lane further left. paintEvent
        // relies on the order by start to stop early.
        std::stable_sort(list.begin(), list.end(), [this](int a, int b) {
            const GridItem& x = items_[static_cast<size_t>(a - 1)];
            const GridItem& y = items_[static_cast<size_t>(b - 1)];
            if (x.start != y.start) return x.start < y.start;
            return x.end > y.end;
        });
        size_t clusterBegin = 0;
        int clusterEnd = -1;
        laneEnds.clear();
        // The lane count is known only when a cluster ends, so it is written back to all its items
        // then. The first call covers no items.
        auto closeCluster = [&](size_t upTo) {
            const int lanes = std::max<int>(1, static_cast<int>(laneEnds.size()));
            for (size_t k = clusterBegin; k < upTo; ++k)
                items_[static_cast<size_t>(list[k] - 1)].lanes = lanes;
        };
        for (size_t k = 0; k < list.size(); ++k) {
            GridItem& it = items_[static_cast<size_t>(list[k] - 1)];
            // An item of no length, or with its end before its start, still holds its lane for one
            // minute.
            const int end = std::max(it.end, it.start + 1);
            // Ends are exclusive: 540-600 and 600-660 only touch, so each gets the full width.
            // Items linked through a third one stay in one cluster, even if they do not overlap
            // each other.
            if (it.start >= clusterEnd) {
                closeCluster(k);
                clusterBegin = k;
                laneEnds.clear();
                clusterEnd = -1;
            }
            // Takes the first lane that is free again. For 540-600, 540-570 and 570-630 the lanes
            // are 0, 1 and 1, as lane 1 ends at 570; all three get lanes = 2.
            size_t lane = 0;
            while (lane < laneEnds.size() && laneEnds[lane] > it.start) ++lane;
            if (lane == laneEnds.size())
                laneEnds.push_back(end);
            else
                laneEnds[lane] = end;
            it.lane = static_cast<int>(lane);
            clusterEnd = std::max(clusterEnd, end);
        }
        closeCluster(list.size());
    }
}

// ---------------------------------------------------------------- geometry

int GridCore::GridFirstMinute() const {
    // Rounds down to a slot boundary: with 30-minute slots a view from 500 starts at 480. The
    // view's two ends may come in either order.
    const int slot = SlotMinutes();
    return (std::min(viewStart_, viewEnd_) / slot) * slot;
}

int GridCore::GridLastMinute() const {
    const int slot = SlotMinutes();
    // The view's end is its last minute, inclusive, and is rounded up to a whole slot: with
    // 30-minute slots 1079 gives 1080, but 1080 gives 1110. The result stays within the day and at
    // least one slot past the first minute.
    const int last = ((std::max(viewStart_, viewEnd_) + 1 + slot - 1) / slot) * slot;
    return std::max(GridFirstMinute() + slot, std::min(1440, last));
}

// Font measures are asked for on every coordinate; they change only with the font and
// the 12/24-hour form, so they are measured once.
void GridCore::EnsureMetrics() const {
    if (metricsValid_) return;
    const QFontMetrics fm = fontMetrics();
    slotHeight_ = std::max(18, fm.height() + 6);
    headerHeight_ = fm.height() + 10;
    axisWidth_ = fm.horizontalAdvance(use24_ ? QStringLiteral("00:00") : QStringLiteral("12 AM")) + 18;
    lineHeight_ = fm.height();
    metricsValid_ = true;
}

int GridCore::SlotHeight() const {
    EnsureMetrics();
    return slotHeight_;
}

double GridCore::PixelsPerMinute() const { return double(SlotHeight()) / SlotMinutes(); }

int GridCore::HeaderHeight() const {
    EnsureMetrics();
    return headerHeight_;
}

int GridCore::AxisWidth() const {
    EnsureMetrics();
    return axisWidth_;
}

QRect GridCore::BodyRect() const {
    // Every coordinate goes through here: the bars' size (a style query) is asked for once.
    if (barWidth_ < 0) {
        barWidth_ = vbar_->sizeHint().width();
        barHeight_ = hbar_->sizeHint().height();
    }
    const int vw = vbar_->isVisible() ? barWidth_ : 0;
    const int hh = hbar_->isVisible() ? barHeight_ : 0;
    const int top = HeaderHeight();
    return QRect(AxisWidth(), top, std::max(1, width() - AxisWidth() - vw),
                 std::max(1, height() - top - hh));
}

int GridCore::ContentHeight() const {
    return static_cast<int>(std::ceil((GridLastMinute() - GridFirstMinute()) * PixelsPerMinute()));
}

// Inverse of MinuteAt. At 24 pixels per 30-minute slot a minute is 0.8 pixels, so 60 minutes past
// the first lie 48 pixels below the body's top, less the scroll value.
double GridCore::YOf(double minute) const {
    return BodyRect().top() + (minute - GridFirstMinute()) * PixelsPerMinute() - vbar_->value();
}

double GridCore::MinuteAt(int y) const {
    return GridFirstMinute() + (y - BodyRect().top() + vbar_->value()) / PixelsPerMinute();
}

double GridCore::ColumnWidth() const { return double(BodyRect().width()) / VisibleColumnCount(); }

int GridCore::ColumnX(int vcol) const {
    // Rounds the edge, not the width, so neighbours meet without gaps and errors do not add up: a
    // width of 100 in three columns has edges at 0, 33, 67 and 100.
    return BodyRect().left() + static_cast<int>(std::lround((vcol - FirstVisibleColumn()) * ColumnWidth()));
}

// Needs vcol, lane and lanes from EnsureLayout. The result may lie outside the body.
QRect GridCore::ItemRectOf(const GridItem& it) const {
    if (it.vcol < 0) return QRect();
    const int x0 = ColumnX(it.vcol);
    const int x1 = ColumnX(it.vcol + 1);
    // Six pixels of the column stay free of items. A column from 100 to 206 with two lanes gives
    // 50 each: 101-150 and 151-200, both ends inclusive.
    const double laneW = double(x1 - x0 - 6) / std::max(1, it.lanes);
    const int left = x0 + 1 + static_cast<int>(std::lround(it.lane * laneW));
    const int right = x0 + 1 + static_cast<int>(std::lround((it.lane + 1) * laneW)) - 1;
    const int top = static_cast<int>(std::lround(YOf(it.start)));
    int bottom = static_cast<int>(std::lround(YOf(std::max(it.end, it.start)))) - 1;
    // A short item is drawn at least about half a slot high, so it can reach over the item below
    // it.
    bottom = std::max(bottom, top + SlotHeight() / 2);
    return QRect(QPoint(left, top), QPoint(std::max(left + 2, right), bottom));
}

QRect GridCore::ItemRect(int index) {
    EnsureLayout();
    const GridItem* it = Item(index);
    // Empty for an unknown, removed or sideways scrolled item; vertical scrolling is not checked.
    if (!it || it->vcol < 0) return QRect();
    const int first = FirstVisibleColumn();
    if (it->vcol < first || it->vcol >= first + VisibleColumnCount()) return QRect();
    return ItemRectOf(*it);
}

QPoint GridCore::PointAt(int column, int minute) {
    const int vcol = column - 1;
    const int x = (ColumnX(vcol) + ColumnX(vcol + 1)) / 2;
    // Aims at the middle of the minute, since a point on its upper edge could round into the
    // minute before.
    return QPoint(x, static_cast<int>(std::lround(YOf(minute + 0.5))));
}

GridCore::Hit GridCore::HitTest(const QPoint& p) {
    EnsureLayout();
    Hit h;
    const QRect body = BodyRect();
    const int first = FirstVisibleColumn();
    const int nvis = VisibleColumnCount();
    if (p.x() >= body.left() && p.x() <= body.right()) {
        const int c = first + static_cast<int>((p.x() - body.left()) / ColumnWidth());
        h.vcol = std::clamp(c, first, std::min(first + nvis, ColumnCount()) - 1);
    }
    // Tested before the axis, so the corner above the axis is neither header nor axis.
    if (p.y() < body.top()) {
        h.area = h.vcol >= 0 ? Hit::Area::Header : Hit::Area::None;
        return h;
    }
    if (p.x() < body.left()) {
        h.area = Hit::Area::Axis;
        return h;
    }
    if (h.vcol < 0 || p.y() > body.bottom()) return h;
    h.area = Hit::Area::Body;
    h.minute = std::clamp(static_cast<int>(std::floor(MinuteAt(p.y()))), 0, 1439);
    if (h.vcol < static_cast<int>(byColumn_.size())) {
        // There is no break: where rectangles overlap, the last match becomes the item, which is
        // also the one paintEvent draws on top.
        for (int idx : byColumn_[static_cast<size_t>(h.vcol)]) {
            const GridItem& it = items_[static_cast<size_t>(idx - 1)];
            const QRect r = ItemRectOf(it);
            if (!r.contains(p)) continue;
            h.item = idx;
            // Below 12 pixels the two grips of 4 would leave less than 4 between them, so such an
            // item sets no edge.
            if (r.height() >= 3 * kEdgeGrip) {
                if (p.y() - r.top() < kEdgeGrip) h.edge = Edge::Top;
                else if (r.bottom() - p.y() < kEdgeGrip) h.edge = Edge::Bottom;
            }
        }
    }
    return h;
}

void GridCore::UpdateScrollBars() {
    if (!vbar_) return;
    barWidth_ = barHeight_ = -1;
    const int total = ColumnCount();
    const int nvis = VisibleColumnCount();
    // The horizontal bar is settled first, because its height reduces the room that decides on the
    // vertical one.
    const bool needH = ResourceMode() && total > nvis;
    hbar_->setVisible(needH);
    if (needH) {
        hbar_->setRange(0, total - nvis);
        hbar_->setPageStep(nvis);
    }
    const int header = HeaderHeight();
    const int hh = needH ? hbar_->sizeHint().height() : 0;
    const int viewH = std::max(1, height() - header - hh);
    const int content = ContentHeight();
    const bool needV = content > viewH;
    vbar_->setVisible(needV);
    const int vw = vbar_->sizeHint().width();
    vbar_->setGeometry(width() - vw, header, vw, viewH);
    hbar_->setGeometry(AxisWidth(), height() - hh, width() - AxisWidth() - (needV ? vw : 0), hh);
    // setRange can move the value and emit valueChanged; the flag marks this as the grid's own
    // doing, not a scroll by the user.
    syncingBars_ = true;
    vbar_->setRange(0, std::max(0, content - viewH));
    vbar_->setPageStep(viewH);
    vbar_->setSingleStep(SlotHeight());
    syncingBars_ = false;
    ApplyTopMinute();
}

void GridCore::ApplyTopMinute() {
    if (!vbar_) return;
    // The scroll value is derived from the top minute, so the same time stays on top when the slot
    // height changes. Clamping touches only the bar and leaves topMinute_ as it was.
    const int v = static_cast<int>(std::lround((topMinute_ - GridFirstMinute()) * PixelsPerMinute()));
    syncingBars_ = true;
    vbar_->setValue(std::clamp(v, 0, vbar_->maximum()));
    syncingBars_ = false;
}

void GridCore::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    UpdateScrollBars();
    // Column widths follow the widget's size, so an edit in progress is ended instead of being
    // moved along.
    if (editIndex_ > 0) EndEdit(false);
}

void GridCore::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    barWidth_ = barHeight_ = -1;  // a style, font or screen of other measures
    if (e->type() == QEvent::FontChange) {
        // Must come before UpdateScrollBars, which would otherwise reuse the old font's slot and
        // header heights.
        metricsValid_ = false;
        text_.Clear();
        markFrames_.clear();
        markFonts_.clear();
        UpdateScrollBars();
    }
}

}  // namespace vl::controls
