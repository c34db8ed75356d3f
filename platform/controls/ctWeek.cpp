// The month grid: the shown month's cells, its items laid out by day and start, painting,
// and the item under a resting mouse pointer.
#include "platform/controls/ctWeek.h"

#include "platform/controls/grid_Colors.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace vl::controls {

namespace {
// Six rows of seven days, enough for a 31-day month that starts on a Saturday (6 + 31 = 37 cells).
constexpr int kCells = 42;
constexpr int kMaxSpanDays = 42;  // an item spanning days is listed on each of them
}  // namespace

ctWeek::ctWeek(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // Qt then doesn't erase the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(560, 420);
}

// Recomputes the day count, overwriting a value from SetMonthDays, so that one has to be set after
// the month and year. The layout is marked stale because the first cell's date moves.
void ctWeek::SetShownMonth(int m) {
    if (m < 1 || m > 12) return;
    month_ = m;
    monthDays_ = QDate(year_, month_, 1).daysInMonth();
    layoutDirty_ = true;
    update();
}

void ctWeek::SetShownYear(int y) {
    if (y < 1 || y > 9999) return;
    year_ = y;
    monthDays_ = QDate(year_, month_, 1).daysInMonth();
    layoutDirty_ = true;
    update();
}

// Changes only which cells are shaded as outside the month, so the item layout stays valid.
void ctWeek::SetMonthDays(int n) {
    monthDays_ = std::clamp(n, 28, 31);
    update();
}

QDate ctWeek::FirstCellDate() const {
    const QDate first(year_, month_, 1);
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0. A month starting on
    // a Wednesday (3) goes back three days; one starting on a Sunday goes back none.
    return first.addDays(-(first.dayOfWeek() % 7));
}

void ctWeek::SetUse24Hour(bool v) {
    use24_ = v;
    update();
}

void ctWeek::SetWeekdayHeadings(const QString& h) {
    headings_ = h;
    update();
}

// Minutes are clamped to 0..1440, and a missing or earlier end date makes it a one-day item. An
// item with an invalid start date is still stored and counted but is placed in no cell.
int ctWeek::AddItem(int startMinute, const QDate& startDate, int endMinute, const QDate& endDate,
                    const QString& key) {
    Item it;
    it.start = std::clamp(startMinute, 0, 1440);
    it.end = std::clamp(endMinute, 0, 1440);
    it.date = startDate;
    it.endDate = endDate.isValid() && endDate >= startDate ? endDate : startDate;
    it.key = key;
    items_.push_back(it);
    layoutDirty_ = true;
    update();
    return static_cast<int>(items_.size());
}

void ctWeek::ClearItems() {
    items_.clear();
    layoutDirty_ = true;
    update();
}

void ctWeek::RemoveItem(int index) {
    if (index < 1 || index > ItemCount()) return;
    // The entry is only marked, because erasing it would shift the indexes callers hold. ItemCount
    // therefore still includes it.
    items_[static_cast<size_t>(index - 1)].removed = true;
    layoutDirty_ = true;
    update();
}

// Turns the 1-based index into an entry. The getters below share it, so a removed or out-of-range
// index reads as 0 or empty.
const ctWeek::Item* ctWeek::Find(int i) const {
    if (i < 1 || i > ItemCount()) return nullptr;
    const Item& it = items_[static_cast<size_t>(i - 1)];
    return it.removed ? nullptr : &it;
}

int ctWeek::ItemStart(int i) const { const Item* it = Find(i); return it ? it->start : 0; }
int ctWeek::ItemEnd(int i) const { const Item* it = Find(i); return it ? it->end : 0; }
QDate ctWeek::ItemDate(int i) const { const Item* it = Find(i); return it ? it->date : QDate(); }
QDate ctWeek::ItemEndDate(int i) const { const Item* it = Find(i); return it ? it->endDate : QDate(); }
QString ctWeek::ItemKey(int i) const { const Item* it = Find(i); return it ? it->key : QString(); }
qint64 ctWeek::ItemColor(int i) const { const Item* it = Find(i); return it ? it->color : 0; }

void ctWeek::SetItemColor(int i, qint64 c) {
    if (Find(i)) {
        items_[static_cast<size_t>(i - 1)].color = c;
        update();
    }
}

// Rebuilds the cell lists only when something marked them stale, so several changes in a row cost
// one rebuild. Callers that read byCell_ must call this first.
void ctWeek::EnsureLayout() {
    if (!layoutDirty_) return;
    layoutDirty_ = false;
    byCell_.assign(kCells, {});
    const QDate first = FirstCellDate();
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.removed || !it.date.isValid()) continue;
        // Clips the item to the grid. One that began three days before the first cell and ends on
        // the second gets cells 0 and 1; one wholly outside gives from > to and is listed nowhere.
        const qint64 from = std::max<qint64>(0, first.daysTo(it.date));
        const qint64 to = std::min<qint64>({kCells - 1, first.daysTo(it.endDate), from + kMaxSpanDays});
        for (qint64 c = from; c <= to; ++c) byCell_[static_cast<size_t>(c)].push_back(static_cast<int>(i) + 1);
    }
    for (auto& cell : byCell_) {
        // Items with the same start keep the order they were added in. A spanning item sorts by
        // its start minute on its later days too.
        std::stable_sort(cell.begin(), cell.end(), [this](int a, int b) {
            return items_[static_cast<size_t>(a - 1)].start < items_[static_cast<size_t>(b - 1)].start;
        });
    }
}

int ctWeek::HeaderHeight() const { return fontMetrics().height() + 6; }
int ctWeek::LineHeight() const { return fontMetrics().height() + 1; }

QRect ctWeek::CellRect(const QDate& d) const {
    const qint64 c = FirstCellDate().daysTo(d);
    if (c < 0 || c >= kCells) return QRect();
    const int top = HeaderHeight();
    // Fractional sizes spread the leftover pixels. Each cell ends one pixel before the next one's
    // computed start, so there are no gaps: at width 100 the first column covers 0 to 13 and the
    // second starts at 14.
    const double cw = width() / 7.0, ch = (height() - top) / 6.0;
    const int col = static_cast<int>(c % 7), row = static_cast<int>(c / 7);
    return QRect(QPoint(int(col * cw), top + int(row * ch)), QPoint(int((col + 1) * cw) - 1, top + int((row + 1) * ch) - 1));
}

// Minute 1440 wraps to midnight. On the 12-hour clock 0 and 1440 give "12:00a" and 780 gives
// "1:00p".
QString ctWeek::TimeText(int minute) const {
    const int h = (minute / 60) % 24, m = minute % 60;
    if (use24_) return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2%3").arg(h % 12 == 0 ? 12 : h % 12).arg(m, 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QLatin1Char('a') : QLatin1Char('p'));
}

// Repeats the line arithmetic of paintEvent, so a change to the drawing has to be made here as
// well. With a line height of 16, a point 40 below the cell's top gives (40 - 16) / 16 = 1, the
// second item.
int ctWeek::ItemAt(const QPoint& p) {
    EnsureLayout();
    const QDate first = FirstCellDate();
    for (int c = 0; c < kCells; ++c) {
        const QRect r = CellRect(first.addDays(c));
        if (!r.contains(p)) continue;
        const int line = (p.y() - r.top() - LineHeight()) / LineHeight();
        if (p.y() - r.top() < LineHeight() || line < 0) return 0;
        const auto& cell = byCell_[static_cast<size_t>(c)];
        const int fit = std::max(0, (r.height() - LineHeight()) / LineHeight());
        if (line >= static_cast<int>(cell.size()) || line >= fit) return 0;
        if (static_cast<int>(cell.size()) > fit && line == fit - 1) return 0;  // the "more" line
        return cell[static_cast<size_t>(line)];
    }
    return 0;
}

void ctWeek::paintEvent(QPaintEvent* e) {
    EnsureLayout();
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    const QStringList heads = headings_.split(QLatin1Char(','));
    const double cw = width() / 7.0;
    const int top = HeaderHeight();
    p.fillRect(QRect(0, 0, width(), top), pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::ButtonText));
    // A heading list with fewer than seven entries leaves the remaining columns blank, as value()
    // returns an empty string past the end.
    for (int c = 0; c < 7; ++c)
        p.drawText(QRect(int(c * cw), 0, int(cw), top), Qt::AlignCenter, heads.value(c));
    const QDate first = FirstCellDate();
    const QColor day = PaintColor(dayColor_, pal);
    const QColor other = day.darker(110);
    const QColor fore = PaintColor(foreColor_, pal);
    const int lh = LineHeight();
    for (int c = 0; c < kCells; ++c) {
        const QDate d = first.addDays(c);
        const QRect r = CellRect(d);
        if (!r.intersects(e->rect())) continue;
        const bool inMonth = d.month() == month_ && d.year() == year_ && d.day() <= monthDays_;
        p.fillRect(r, inMonth ? day : other);
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r);
        p.setPen(inMonth ? fore : pal.color(QPalette::Disabled, QPalette::Text));
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(d.day()));
        const auto& cell = byCell_[static_cast<size_t>(c)];
        // Lines left under the day number: a cell 70 high with lines of 16 has room for (70 - 16)
        // / 16 = 3.
        const int fit = std::max(0, (r.height() - lh) / lh);
        for (int k = 0; k < static_cast<int>(cell.size()) && k < fit; ++k) {
            const QRect line(r.left() + 2, r.top() + lh * (k + 1), r.width() - 4, lh - 1);
            // When the items don't all fit, the last line gives the number left out. Five items on
            // three lines show two items and "+3 more".
            if (static_cast<int>(cell.size()) > fit && k == fit - 1) {
                p.setPen(fore);
                p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                           tr("+%1 more").arg(static_cast<int>(cell.size()) - k));
                break;
            }
            const Item& it = items_[static_cast<size_t>(cell[static_cast<size_t>(k)] - 1)];
            const QColor col = PaintColor(it.color, pal);
            p.fillRect(QRect(line.left(), line.top() + 1, 6, line.height() - 2), col);
            p.setPen(fore);
            p.drawText(line.adjusted(9, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(TimeText(it.start) + QLatin1Char('-') + TimeText(it.end),
                                                Qt::ElideRight, line.width() - 9));
        }
    }
    // Drawn last so that it lies over the cells; the weekday headings stay visible.
    if (!notice_.isEmpty()) PaintNotice(p, font(), QRect(0, top, width(), height() - top), notice_);
}

void ctWeek::SetNotice(const QString& text) {
    if (notice_ == text) return;
    notice_ = text;
    update();
}

void ctWeek::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    // A press that is dragged out of the grid before release raises no click.
    if (rect().contains(e->position().toPoint())) emit Click();
}

bool ctWeek::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        // Raised before the tool tip is read, so a directly connected handler can set the text for
        // this item through SetToolTipText and have it shown at once.
        emit ItemHover(ItemAt(he->pos()));
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), toolTip(), this);
        // Ends the handling here, so QWidget doesn't process the tool tip a second time.
        return true;
    }
    return QWidget::event(e);
}

}  // namespace vl::controls
