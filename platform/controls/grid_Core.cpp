/*
 * Draws a grid of timed items in day, week or resource columns and turns mouse and key input into
 * selections, moves, resizes and in-place edits, which it reports by signals. Setters store a
 * value and ask for a new layout or a repaint; painting, hit tests and ItemRect first run
 * EnsureLayout, which files the items by column and lane for ItemRectOf. Callers count items and
 * columns from 1, the drawing code counts columns (vcol) from 0. Signal handlers may change or
 * remove items, so an item is looked up again after a signal. The wanted top minute is kept apart
 * from the scroll bar's value and survives resizing.
 */
#include "platform/controls/grid_Core.h"

#include "platform/controls/grid_Colors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vl::controls {

namespace {

// Indexed by interval_, 0 to 4. Each length divides 60, so full hours fall on slot boundaries and
// the tests for m % 60 == 0 find the hour lines.
constexpr int kSlotMinutes[] = {5, 10, 15, 30, 60};
constexpr int kEdgeGrip = 4;     // pixels at an item's top and bottom that start a resize
constexpr int kStatusStripe = 8; // width of the stripe in the item's colour
constexpr int kCategoryStripe = 4;

// 1440 is let through because it is the end of the day, a valid end for an item or range. Values
// that must name a minute within the day, such as the top time, are clamped to 1439 instead.
int ClampMinute(int m) { return std::clamp(m, 0, 1440); }

// Weekday counted 1 (Sunday) to 7 (Saturday).
int Weekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

// True when the painter maps whole pixels to whole device pixels and draws opaque: then a
// shape drawn once into an image, or a one-pixel outline drawn as four fills, gives the
// same pixels as drawing it in place.
bool WholePixels(const QPainter& p) {
    const QTransform& t = p.deviceTransform();
    // TxTranslate is the simplest type after the identity, so the comparison admits no transform
    // or a pure shift and turns down scaling and rotation. A shift by a fraction of a pixel is
    // ruled out by the floor tests.
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           p.device() && p.device()->devicePixelRatioF() == 1.0 && p.opacity() == 1.0 &&
           !(p.renderHints() & QPainter::Antialiasing) && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The outline drawRect(r.adjusted(0, 0, -1, -1)) draws with a one-pixel pen: r's edge pixels.
void OutlineRect(QPainter& p, const QRect& r, const QColor& color) {
    // Below two pixels in either direction the opposite edges would fall on each other, so such
    // slivers go the plain way with a pen.
    if (!WholePixels(p) || r.width() < 2 || r.height() < 2) {
        p.setPen(QPen(color, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    // The top and bottom rows take the full width and the sides leave out the corners, so no pixel
    // is painted twice. A rectangle of 10 by 6 gets 10 + 10 + 4 + 4 = 28 pixels, its whole rim. At
    // a height of 2 the side fills are empty.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), color);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), color);
}

}  // namespace

GridCore::GridCore(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Move events must arrive without a button held, or mouseMoveEvent could not show the resize
    // cursor over an item's edge.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    hbar_->hide();
    // A value set by the user's scrolling becomes the new top minute. While syncingBars_ is set
    // the grid itself is moving the bar, and the value may have been cut to the bar's range;
    // taking it over would lose the minute that was asked for.
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncingBars_) {
            topMinute_ = std::clamp(
                GridFirstMinute() + static_cast<int>(std::lround(v / PixelsPerMinute())), 0, 1439);
        }
        // The editor is a child widget placed over the item when the edit began and does not
        // scroll with the grid, so the edit is ended, not moved.
        if (editIndex_ > 0) EndEdit(false);
        RequestRepaint();
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int) {
        if (editIndex_ > 0) EndEdit(false);
        RequestRepaint();
    });
    editTimer_.setSingleShot(true);
    // The timer runs out only when no second press came to stop it. By then the selection or the
    // read-only state may have changed, so both are tested again before the edit starts.
    connect(&editTimer_, &QTimer::timeout, this, [this] {
        if (editTimerIndex_ == selItem_ && !readOnly_) BeginEdit(editTimerIndex_, QString(), false);
        editTimerIndex_ = 0;
    });
    resize(480, 400);
}

GridCore::~GridCore() {
    editIndex_ = 0;  // no events while the widget goes away
}

// ---------------------------------------------------------------- set-up

void GridCore::SetNotice(const QString& text) {
    if (notice_ == text) return;
    notice_ = text;
    RequestRepaint();
}

// The argument is a position in kSlotMinutes, not a number of minutes: 2 gives 15-minute slots. A
// value out of range leaves the present interval as it is.
void GridCore::SetTimeInterval(int v) {
    if (v < 0 || v > 4) return;
    interval_ = v;
    Invalidate();
    UpdateScrollBars();
}

int GridCore::SlotMinutes() const { return kSlotMinutes[std::clamp(interval_, 0, 4)]; }

// The axis is measured on "00:00" or "12 AM", so its width depends on this flag. The measures are
// dropped before UpdateScrollBars, which places the horizontal bar from the axis width.
void GridCore::SetUse24Hour(bool v) {
    use24_ = v;
    metricsValid_ = false;
    UpdateScrollBars();
    RequestRepaint();
}

// The work times affect painting alone. If the end does not come after the start, paintEvent draws
// no working band and the columns show the off-time colour throughout.
void GridCore::SetWorkStart(int v) {
    workStart_ = ClampMinute(v);
    RequestRepaint();
}

void GridCore::SetWorkEnd(int v) {
    workEnd_ = ClampMinute(v);
    RequestRepaint();
}

// The two view bounds may be set in either order, and for a while the start may lie past the end:
// GridFirstMinute takes the smaller and GridLastMinute the larger of the two.
void GridCore::SetViewStart(int v) {
    viewStart_ = std::clamp(v, 0, 1439);
    UpdateScrollBars();
    Invalidate();
}

void GridCore::SetViewEnd(int v) {
    viewEnd_ = std::clamp(v, 0, 1439);
    UpdateScrollBars();
    Invalidate();
}

// topMinute_ keeps the wanted time even if the bar cannot scroll that far at the moment;
// ApplyTopMinute derives the bar's value from it.
void GridCore::SetTopTime(int minute) {
    topMinute_ = std::clamp(minute, 0, 1439);
    ApplyTopMinute();
    RequestRepaint();
}

void GridCore::SetReadOnly(bool v) {
    readOnly_ = v;
    // The edit is dropped without TextEditDone. Text typed so far stays in the item, since each
    // keystroke is stored there at once.
    if (v) {
        AbortEdit();
        drag_ = Drag{};
    }
}

// Gives the date of the first column. Without a valid date, outside week mode or with weekStart_ 0
// that is the date as it was set.
QDate GridCore::ShownDate() const {
    if (!shown_.isValid() || !WeekMode() || weekStart_ < 1) return shown_;
    // Steps back to the last week start on or before the date. With a week starting on Sunday (1)
    // and a Wednesday (4) shown, (4 - 1 + 7) % 7 = 3 days back is the Sunday.
    QDate first = shown_.addDays(-((Weekday(shown_) - weekStart_ + 7) % 7));
    if (columns_ == 5) {
        // A five-day week shows the working days: start on its Monday.
        const int toMonday = (2 - weekStart_ + 7) % 7;
        // A week start of Saturday (7) gives 2 and Sunday (1) gives 1, so those weeks move on to
        // their Monday. A start on Tuesday (3) gives 6 and is left alone, since the jump would
        // reach almost the next week.
        if (toMonday <= 2) first = first.addDays(toMonday);
    }
    return first;
}

// Day numbers count from 30 December 1899, so 2 is 1 January 1900. Smaller numbers mean no date
// and give an invalid QDate, which the other methods test for.
QDate GridCore::DateOfSerial(int dateSerial) {
    if (dateSerial < 2) return QDate();
    return QDate(1899, 12, 30).addDays(dateSerial);
}

void GridCore::SetShownDate(const QDate& d) {
    shown_ = d;
    Invalidate();
}

// A number that is no weekday is stored as 0, which switches the alignment to the week off in
// ShownDate.
void GridCore::SetWeekStart(int weekday) {
    weekStart_ = (weekday >= 1 && weekday <= 7) ? weekday : 0;
    Invalidate();
}

// In week mode this is the number of days shown. In resource mode the captions make the columns
// and a value above 1 limits how many are in view at once.
void GridCore::SetColumns(int n) {
    columns_ = std::max(1, n);
    Invalidate();
    UpdateScrollBars();
}

void GridCore::AddColumn(const QString& caption) {
    captions_.append(caption);
    Invalidate();
    UpdateScrollBars();
}

// Inserts before the column given, or appends if it is below 1. With 2 captions and column 5,
// empty captions fill places 3 and 4 and the new one becomes the fifth. Items keep their column
// number, so an insertion in the middle puts later captions over other items.
void GridCore::AddColumn(int column, const QString& caption) {
    if (column < 1) column = captions_.size() + 1;
    while (captions_.size() < column - 1) captions_.append(QString());
    if (column <= captions_.size())
        captions_.insert(column - 1, caption);
    else
        captions_.append(caption);
    Invalidate();
    UpdateScrollBars();
}

void GridCore::ClearColumns() {
    captions_.clear();
    if (selColumn_ > 1) selColumn_ = 1;
    Invalidate();
    UpdateScrollBars();
}

// Turns the callers' column, counted from 1, into the index from 0 that CaptionOfColumn takes.
QString GridCore::ColumnCaption(int column) const {
    if (column < 1 || column > ColumnCount()) return QString();
    return CaptionOfColumn(column - 1);
}

// In resource mode this is 0 until a caption is added; the layout then files no items.
int GridCore::ColumnCount() const {
    if (ResourceMode()) return captions_.size();
    return WeekMode() ? columns_ : 1;
}

void GridCore::SetDayHeaderFormat(const QString& f) {
    dayHeaderFormat_ = f;
    RequestRepaint();
}

// Day heading pattern: D weekday name, M month name, m month number, n day number,
// y year; anything else is copied.
QString GridCore::FormatDayHeader(const QDate& d, const QString& pattern) const {
    if (!d.isValid()) return QString();
    const QLocale loc;
    QString out;
    // The pattern is case-sensitive and has no escape: "D, M n" gives "Mon, Jan 5" in an English
    // locale, and the five letters cannot stand for themselves.
    for (const QChar c : pattern) {
        switch (c.unicode()) {
        case 'D': out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
        case 'M': out += loc.monthName(d.month(), QLocale::ShortFormat); break;
        case 'm': out += QString::number(d.month()); break;
        case 'n': out += QString::number(d.day()); break;
        case 'y': out += QString::number(d.year()); break;
        default: out += c;
        }
    }
    return out;
}

void GridCore::SetDayColor(qint64 v) {
    dayColor_ = v;
    RequestRepaint();
}

void GridCore::SetDayHeaderColor(qint64 v) {
    dayHeaderColor_ = v;
    RequestRepaint();
}

void GridCore::SetForeColor(qint64 v) {
    foreColor_ = v;
    RequestRepaint();
}

void GridCore::SetHolidayFlag(bool v) {
    holiday_ = v;
    RequestRepaint();
}

// ---------------------------------------------------------------- items

GridItem* GridCore::Item(int index) {
    // Gives null for a removed item just as for an index out of range, so callers need one test
    // for both. The pointer should not be kept across a signal, as a handler may clear the items.
    if (index < 1 || index > static_cast<int>(items_.size())) return nullptr;
    GridItem& it = items_[index - 1];
    return it.removed ? nullptr : &it;
}

const GridItem* GridCore::Item(int index) const {
    // Lets both forms share one lookup; the non-const one changes nothing itself.
    return const_cast<GridCore*>(this)->Item(index);
}

bool GridCore::ItemExists(int index) const { return Item(index) != nullptr; }

// The new size is the new item's index, counted from 1. As removal keeps the entry, an index is
// not given out again until ClearItems. An end before the start is stored as it comes; layout and
// drawing treat it as an item without length.
int GridCore::AddItemImpl(int start, int end, const QDate& date, const QString& text,
                          const QString& key) {
    GridItem it;
    it.start = ClampMinute(start);
    it.end = ClampMinute(end);
    it.date = date;
    it.text = text;
    it.key = key;
    items_.push_back(std::move(it));
    Invalidate();
    return static_cast<int>(items_.size());
}

// The edit and the drag hold indexes into the list, so they are dropped before it is emptied. New
// items count from 1 again and could otherwise be taken for the old ones.
void GridCore::ClearItems() {
    AbortEdit();
    drag_ = Drag{};
    items_.clear();
    // A range that belonged to a selected item goes with it: what is highlighted is
    // what is selected.
    if (selItem_ > 0) ClearSelection(false);
    selItem_ = 0;
    Invalidate();
}

// The entry is only marked, not erased, so the indexes held by callers for the items after it stay
// right. Item returns null for it and EnsureLayout leaves it out of the columns.
void GridCore::RemoveItem(int index) {
    GridItem* it = Item(index);
    if (!it) return;
    if (editIndex_ == index) AbortEdit();
    if (drag_.index == index) drag_ = Drag{};
    it->removed = true;
    if (selItem_ == index) ClearSelection(false);
    Invalidate();
}

// Getters answer an unknown index with the fallback instead of failing. For the category and text
// colour this is -1, which PaintItem reads as none given; 0 would be black.
#define VL_ITEM_GET(Type, Name, field, fallback)   \
    Type GridCore::Name(int i) const {              \
        const GridItem* it = Item(i);               \
        return it ? it->field : fallback;           \
    }
// The last argument tells whether the change can move items. Of the fields set this way the date
// alone picks a column; the others change what is drawn inside the rectangle, so a repaint is
// enough.
#define VL_ITEM_SET(Type, Name, field, relayout)    \
    void GridCore::Set##Name(int i, Type v) {       \
        GridItem* it = Item(i);                     \
        if (!it) return;                            \
        it->field = v;                              \
        if (relayout) Invalidate(); else RequestRepaint();  \
    }

VL_ITEM_GET(int, ItemStart, start, 0)
VL_ITEM_GET(int, ItemEnd, end, 0)
VL_ITEM_GET(QDate, ItemDate, date, QDate())
VL_ITEM_GET(QString, ItemText, text, QString())
VL_ITEM_GET(QString, ItemKey, key, QString())
VL_ITEM_GET(QString, ItemData, data, QString())
VL_ITEM_GET(qint64, ItemColor, color, 0)
VL_ITEM_GET(qint64, ItemCategory, category, -1)
VL_ITEM_GET(qint64, ItemTextColor, textColor, -1)
VL_ITEM_GET(QString, ItemLocation, location, QString())
VL_ITEM_GET(bool, ItemLocationIcon, locationIcon, false)
VL_ITEM_GET(bool, ItemTentativeIcon, tentativeIcon, false)
VL_ITEM_GET(bool, ItemReminderIcon, reminderIcon, false)
VL_ITEM_GET(int, ItemNoteIcon, noteIcon, 0)
VL_ITEM_GET(int, ItemSessionIcon, sessionIcon, 0)
VL_ITEM_GET(int, ItemStatusIcon, statusIcon, 0)
VL_ITEM_GET(bool, ItemLocked, locked, false)
VL_ITEM_GET(bool, ItemNoResize, noResize, false)
VL_ITEM_GET(bool, ItemNoMove, noMove, false)
VL_ITEM_GET(bool, ItemNoEdit, noEdit, false)

VL_ITEM_SET(const QDate&, ItemDate, date, true)
VL_ITEM_SET(const QString&, ItemKey, key, false)
VL_ITEM_SET(const QString&, ItemData, data, false)
VL_ITEM_SET(qint64, ItemColor, color, false)
VL_ITEM_SET(qint64, ItemCategory, category, false)
VL_ITEM_SET(qint64, ItemTextColor, textColor, false)
VL_ITEM_SET(const QString&, ItemLocation, location, false)
VL_ITEM_SET(bool, ItemLocationIcon, locationIcon, false)
VL_ITEM_SET(bool, ItemTentativeIcon, tentativeIcon, false)
VL_ITEM_SET(bool, ItemReminderIcon, reminderIcon, false)
VL_ITEM_SET(int, ItemNoteIcon, noteIcon, false)
VL_ITEM_SET(int, ItemSessionIcon, sessionIcon, false)
VL_ITEM_SET(bool, ItemLocked, locked, false)
VL_ITEM_SET(bool, ItemNoResize, noResize, false)
VL_ITEM_SET(bool, ItemNoMove, noMove, false)
VL_ITEM_SET(bool, ItemNoEdit, noEdit, false)

#undef VL_ITEM_GET
#undef VL_ITEM_SET

void GridCore::SetItemStart(int i, int v) {
    if (GridItem* it = Item(i)) {
        // Start and end decide the sort order and the lanes, so these two setters clamp the value
        // and ask for a new layout.
        it->start = ClampMinute(v);
        Invalidate();
    }
}

void GridCore::SetItemEnd(int i, int v) {
    if (GridItem* it = Item(i)) {
        it->end = ClampMinute(v);
        Invalidate();
    }
}

void GridCore::SetItemText(int i, const QString& t) {
    GridItem* it = Item(i);
    if (!it) return;
    it->text = t;
    // Setting the text moves the editor's cursor to the end. The comparison keeps the cursor where
    // the user types when a TextChanged handler writes the same text back.
    if (editIndex_ == i && editor_ && editor_->text() != t) {
        const QSignalBlocker block(editor_);
        editor_->setText(t);
    }
    RequestRepaint();
}

void GridCore::SetItemStatusIcon(int i, int image) {
    if (GridItem* it = Item(i)) {
        it->statusIcon = image;
        // Written by hand because two fields change: PaintMarks draws a status mark when the icon
        // was set and is not 0.
        it->statusIconSet = true;
        RequestRepaint();
    }
}

// In week mode the column comes from the date and is not limited to the shown days: with a Monday
// first, the Sunday before it gives 0 and the Monday after gives 8. 0 also stands for an unknown
// item or a missing date.
int GridCore::ItemColumn(int i) const {
    const GridItem* it = Item(i);
    if (!it) return 0;
    if (WeekMode()) {
        const QDate first = ShownDate();
        if (!first.isValid() || !it->date.isValid()) return 0;
        return static_cast<int>(first.daysTo(it->date)) + 1;
    }
    if (ResourceMode()) return it->column >= 1 && it->column <= captions_.size() ? it->column : 1;
    return it->column > 0 ? it->column : 1;
}

void GridCore::SetItemColumn(int i, int column) {
    GridItem* it = Item(i);
    if (!it) return;
    // In week mode the date is what places an item, so moving it to column 3 sets the date two
    // days after the first column's.
    if (WeekMode() && ShownDate().isValid())
        it->date = ShownDate().addDays(column - 1);
    else
        it->column = column;
    Invalidate();
}

// ---------------------------------------------------------------- selection and shading

void GridCore::SetSelectedItem(int index) {
    // An unknown index leaves the selection as it is, while 0 or less deselects the item. A
    // selected item lends its times and column to the range fields; selTime_ at -1 marks that no
    // free time is selected.
    if (index >= 1 && !Item(index)) return;
    selItem_ = std::max(0, index);
    if (selItem_ > 0) {
        const GridItem* it = Item(selItem_);
        selTime_ = -1;
        selStart_ = it->start;
        selEnd_ = it->end;
        selColumn_ = ItemColumn(selItem_);
    }
    RequestRepaint();
}

void GridCore::SetSelectedTime(int minute) {
    if (minute < 0) {
        selTime_ = -1;
        selStart_ = selEnd_ = -1;
    } else {
        selTime_ = std::clamp(minute, 0, 1439);
        // A range that already starts at this minute keeps its end: 540 to 600 stays when 540 is
        // set. Another minute starts a range of one slot, so 555 with 15-minute slots gives 555 to
        // 570.
        if (selStart_ < 0 || selStart_ != selTime_) {
            selStart_ = selTime_;
            selEnd_ = std::min(1440, selTime_ + SlotMinutes());
        }
        selItem_ = 0;
    }
    RequestRepaint();
}

void GridCore::SetSelStart(int v) {
    selStart_ = ClampMinute(v);
    selTime_ = selStart_;
    // The end moves only if it would lie before the start: setting 600 on a range ending at 540
    // gives 600 to 630 with 30-minute slots.
    if (selEnd_ < selStart_) selEnd_ = std::min(1440, selStart_ + SlotMinutes());
    RequestRepaint();
}

void GridCore::SetSelEnd(int v) {
    selEnd_ = ClampMinute(v);
    RequestRepaint();
}

void GridCore::SetSelColumn(int column) {
    selColumn_ = std::clamp(column, 1, std::max(1, ColumnCount()));
    RequestRepaint();
}

// Callers that ask for a new layout right afterwards pass false, as that brings a repaint with it.
void GridCore::ClearSelection(bool repaint) {
    selItem_ = 0;
    selTime_ = -1;
    selStart_ = selEnd_ = -1;
    if (repaint) RequestRepaint();
}

// The bounds may come in either order and both belong to the range. Shades are painted in the
// order they were added and let what lies below show through, so overlapping ones mix.
void GridCore::ShadeRange(int from, int to, const QDate& date, int column, qint64 color) {
    GridShade s;
    s.from = ClampMinute(std::min(from, to));
    s.to = ClampMinute(std::max(from, to));
    s.date = date;
    s.column = column;
    s.color = color;
    shades_.push_back(s);
    RequestRepaint();
}

void GridCore::ClearShading() {
    shades_.clear();
    RequestRepaint();
}

// Meant to be called from a BeforeDrag or BeforeMove handler: StartDrag and FinishDrag clear the
// flag before their signal and test it after. A call at another time drops a running or pending
// drag and has no effect on the next one.
void GridCore::CancelDrag() {
    cancelRequested_ = true;
    if (drag_.active || drag_.pending) {
        drag_ = Drag{};
        RequestRepaint();
    }
}

// ---------------------------------------------------------------- columns and layout

int GridCore::VisibleColumnCount() const {
    // Resource mode can show part of its columns: 12 captions with columns_ 4 show 4 at a time,
    // with columns_ 1 all 12. The day and week views show their columns in full.
    const int n = ColumnCount();
    if (ResourceMode()) return columns_ > 1 ? std::min(columns_, n) : std::max(1, n);
    return std::max(1, n);
}

// The bar's value counts columns, not pixels. Without the bar the view starts at the first column.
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

// In resource mode an item with a column out of range goes into the first one, so it stays
// visible. In week mode a date outside the shown days gives -1, which hides the item; in the day
// view an item without a date shows on whatever day is set.
int GridCore::VisualColumnOf(const GridItem& it) const {
    if (ResourceMode()) {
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

// A shade without a column in resource mode, or without a date in the other modes, applies to
// every column.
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
    if (repaintRequested_) return;
    repaintRequested_ = true;
    update();
}

// Layout is only marked as stale here and rebuilt when next needed, so a load that changes
// hundreds of items costs one sort.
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
        // -1 marks an item that has no place in the columns; ItemRectOf gives it an empty
        // rectangle.
        it.vcol = -1;
        if (it.removed) continue;
        const int c = VisualColumnOf(it);
        if (c < 0 || c >= ncol) continue;
        it.vcol = c;
        byColumn_[static_cast<size_t>(c)].push_back(static_cast<int>(i) + 1);
    }
    std::vector<int> laneEnds;
    for (auto& list : byColumn_) {
        std::stable_sort(list.begin(), list.end(), [this](int a, int b) {
            const GridItem& x = items_[static_cast<size_t>(a - 1)];
            const GridItem& y = items_[static_cast<size_t>(b - 1)];
            // Of items starting together the longer comes first and so takes the lane further
            // left. The stable sort leaves equal items in the order they were added, so they do
            // not swap places between layouts.
            if (x.start != y.start) return x.start < y.start;
            return x.end > y.end;
        });
        // A cluster is a run of items linked by overlaps, and its items share one lane count. Take
        // 540-660, 570-600, 600-630 and 660-690: the first gets lane 0, the next two share lane 1,
        // and the last starts where the cluster ends, so it opens a new one and has the full
        // width.
        size_t clusterBegin = 0;
        int clusterEnd = -1;
        laneEnds.clear();
        // The lane count is known once the cluster is complete, so it is written back to its items
        // then. For the first item of a column the loop has nothing to do.
        auto closeCluster = [&](size_t upTo) {
            const int lanes = std::max<int>(1, static_cast<int>(laneEnds.size()));
            for (size_t k = clusterBegin; k < upTo; ++k)
                items_[static_cast<size_t>(list[k] - 1)].lanes = lanes;
        };
        for (size_t k = 0; k < list.size(); ++k) {
            GridItem& it = items_[static_cast<size_t>(list[k] - 1)];
            // An item without length counts as one minute long. Otherwise two of them at the same
            // minute would land in the same lane and cover each other.
            const int end = std::max(it.end, it.start + 1);
            if (it.start >= clusterEnd) {
                closeCluster(k);
                clusterBegin = k;
                laneEnds.clear();
                clusterEnd = -1;
            }
            // Takes the first lane whose last item has ended. An end equal to the new start counts
            // as free, so back-to-back items reuse the lane.
            size_t lane = 0;
            while (lane < laneEnds.size() && laneEnds[lane] > it.start) ++lane;
            if (lane == laneEnds.size())
                laneEnds.push_back(end);
            else
                laneEnds[lane] = end;
            it.lane = static_cast<int>(lane);
            clusterEnd = std::max(clusterEnd, end);
        }
        // The last cluster has no following item to close it.
        closeCluster(list.size());
    }
}

// ---------------------------------------------------------------- geometry

int GridCore::GridFirstMinute() const {
    const int slot = SlotMinutes();
    // Rounds down to a slot boundary: a view from 490 with 30-minute slots starts at 480.
    return (std::min(viewStart_, viewEnd_) / slot) * slot;
}

int GridCore::GridLastMinute() const {
    const int slot = SlotMinutes();
    // The view end is the last minute included, so one is added before rounding up: 1019 gives
    // 1020 with 30-minute slots, while 1020 gives 1050.
    const int last = ((std::max(viewStart_, viewEnd_) + 1 + slot - 1) / slot) * slot;
    // Keeps the grid at least one slot high, even when both bounds fall into the same slot.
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
    // PaintItem reads this field directly. That works because its call to BodyRect comes first and
    // brings the measures up to date.
    lineHeight_ = fm.height();
    metricsValid_ = true;
}

int GridCore::SlotHeight() const {
    EnsureMetrics();
    return slotHeight_;
}

// A slot has the same height whatever its length, so a finer interval makes the grid taller. With
// 24 pixels a slot, 15 minutes give 1.6 pixels a minute and a full day of 2304 pixels; 60 minutes
// give 0.4 and 576.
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
    // Width and height are at least 1 even in a window too small for axis and headings, so the
    // column width does not become zero or negative.
    return QRect(AxisWidth(), top, std::max(1, width() - AxisWidth() - vw),
                 std::max(1, height() - top - hh));
}

int GridCore::ContentHeight() const {
    return static_cast<int>(std::ceil((GridLastMinute() - GridFirstMinute()) * PixelsPerMinute()));
}

// Maps a minute to a widget row, scrolling included, and is not limited to the visible part. With
// the body at 30, a grid from 480 and 1.6 pixels a minute, 540 lies at 126, and at 30 once
// scrolled by 96. MinuteAt is the reverse and must change together with it.
double GridCore::YOf(double minute) const {
    return BodyRect().top() + (minute - GridFirstMinute()) * PixelsPerMinute() - vbar_->value();
}

double GridCore::MinuteAt(int y) const {
    return GridFirstMinute() + (y - BodyRect().top() + vbar_->value()) / PixelsPerMinute();
}

double GridCore::ColumnWidth() const { return double(BodyRect().width()) / VisibleColumnCount(); }

// Both sides of a column come from this one rounding, so neighbours meet without gaps. Three
// columns in 400 pixels from 100 on have their edges at 100, 233, 367 and 500.
int GridCore::ColumnX(int vcol) const {
    return BodyRect().left() + static_cast<int>(std::lround((vcol - FirstVisibleColumn()) * ColumnWidth()));
}

QRect GridCore::ItemRectOf(const GridItem& it) const {
    if (it.vcol < 0) return QRect();
    const int x0 = ColumnX(it.vcol);
    const int x1 = ColumnX(it.vcol + 1);
    // Six pixels of the column stay free, one on the left and five on the right, so free time can
    // still be clicked beside an item. For a column from 100 to 226 with two lanes, each lane is
    // 60 wide: 101 to 160 and 161 to 220.
    const double laneW = double(x1 - x0 - 6) / std::max(1, it.lanes);
    const int left = x0 + 1 + static_cast<int>(std::lround(it.lane * laneW));
    const int right = x0 + 1 + static_cast<int>(std::lround((it.lane + 1) * laneW)) - 1;
    const int top = static_cast<int>(std::lround(YOf(it.start)));
    int bottom = static_cast<int>(std::lround(YOf(std::max(it.end, it.start)))) - 1;
    // At least about half a slot high, so a very short item can still be seen and hit. The
    // rectangle may therefore reach past the item's end time, which paintEvent allows for.
    bottom = std::max(bottom, top + SlotHeight() / 2);
    return QRect(QPoint(left, top), QPoint(std::max(left + 2, right), bottom));
}

// Empty when the item's column is not in view. An item scrolled out above or below still gets its
// rectangle, which then lies outside the body.
QRect GridCore::ItemRect(int index) {
    EnsureLayout();
    const GridItem* it = Item(index);
    if (!it || it->vcol < 0) return QRect();
    const int first = FirstVisibleColumn();
    if (it->vcol < first || it->vcol >= first + VisibleColumnCount()) return QRect();
    return ItemRectOf(*it);
}

QPoint GridCore::PointAt(int column, int minute) {
    const int vcol = column - 1;
    const int x = (ColumnX(vcol) + ColumnX(vcol + 1)) / 2;
    // Half a minute is added to aim at the middle of the minute, not at its upper edge, where
    // rounding could give the minute before.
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
        // The division can land one column too far at the right edge, so the result is held to the
        // columns in view.
        h.vcol = std::clamp(c, first, std::min(first + nvis, ColumnCount()) - 1);
    }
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
        for (int idx : byColumn_[static_cast<size_t>(h.vcol)]) {
            const GridItem& it = items_[static_cast<size_t>(idx - 1)];
            const QRect r = ItemRectOf(it);
            if (!r.contains(p)) continue;
            // The search goes on after a hit: where minimum heights make rectangles overlap, the
            // later item wins, and that is the one painted on top.
            h.item = idx;
            // Items under 12 pixels have no grips, as these would leave too little of the middle
            // for moving the item. At 12 pixels there are 4 rows each for top, middle and bottom.
            if (r.height() >= 3 * kEdgeGrip) {
                if (p.y() - r.top() < kEdgeGrip) h.edge = Edge::Top;
                else if (r.bottom() - p.y() < kEdgeGrip) h.edge = Edge::Bottom;
            }
        }
    }
    return h;
}

// Must run after a change of size, font, column count, interval or view bounds, as the ranges and
// places of both bars depend on them.
void GridCore::UpdateScrollBars() {
    if (!vbar_) return;
    barWidth_ = barHeight_ = -1;
    const int total = ColumnCount();
    const int nvis = VisibleColumnCount();
    const bool needH = ResourceMode() && total > nvis;
    hbar_->setVisible(needH);
    if (needH) {
        hbar_->setRange(0, total - nvis);
        hbar_->setPageStep(nvis);
    }
    const int header = HeaderHeight();
    // The horizontal bar is settled first because it takes height from the view. The vertical bar
    // takes width alone, which does not change the number of columns, so one pass is enough.
    const int hh = needH ? hbar_->sizeHint().height() : 0;
    const int viewH = std::max(1, height() - header - hh);
    const int content = ContentHeight();
    const bool needV = content > viewH;
    vbar_->setVisible(needV);
    const int vw = vbar_->sizeHint().width();
    vbar_->setGeometry(width() - vw, header, vw, viewH);
    hbar_->setGeometry(AxisWidth(), height() - hh, width() - AxisWidth() - (needV ? vw : 0), hh);
    // A smaller range can cut the bar's value and raise valueChanged. The flag keeps that cut
    // value out of topMinute_, so a top time that a tall window could not reach is restored below
    // when the window shrinks.
    syncingBars_ = true;
    vbar_->setRange(0, std::max(0, content - viewH));
    vbar_->setPageStep(viewH);
    vbar_->setSingleStep(SlotHeight());
    syncingBars_ = false;
    ApplyTopMinute();
}

void GridCore::ApplyTopMinute() {
    if (!vbar_) return;
    // For a top time of 540 in a grid from 480 at 1.6 pixels a minute the value is 96. A time
    // before the grid's first minute gives a negative value and is held at 0.
    const int v = static_cast<int>(std::lround((topMinute_ - GridFirstMinute()) * PixelsPerMinute()));
    syncingBars_ = true;
    vbar_->setValue(std::clamp(v, 0, vbar_->maximum()));
    syncingBars_ = false;
}

void GridCore::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    UpdateScrollBars();
    // The item under the editor has changed its place or size, so the edit is finished, with its
    // text kept.
    if (editIndex_ > 0) EndEdit(false);
}

void GridCore::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    barWidth_ = barHeight_ = -1;  // a style, font or screen of other measures
    if (e->type() == QEvent::FontChange) {
        metricsValid_ = false;
        // Cached texts and mark fonts were made with the old font and would go on showing it.
        text_.Clear();
        markFrames_.clear();
        markFonts_.clear();
        UpdateScrollBars();
    }
}

// ---------------------------------------------------------------- painting

QString GridCore::TimeText(int minute, bool shortForm) const {
    // Minute 1440 comes out as hour 0. In the 12-hour form hours 0 and 12 are both written 12, so
    // 780 gives "1:00 PM", or "1 PM" in the short form.
    const int h = (minute / 60) % 24, m = minute % 60;
    if (use24_) return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    const QString ap = h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    if (shortForm && m == 0) return QStringLiteral("%1 %2").arg(h12).arg(ap);
    return QStringLiteral("%1:%2 %3").arg(h12).arg(m, 2, 10, QLatin1Char('0')).arg(ap);
}

void GridCore::paintEvent(QPaintEvent* e) {
    // Cleared before the drawing starts, so a request made from here on schedules another paint
    // instead of being swallowed.
    repaintRequested_ = false;
    EnsureLayout();
    QPainter p(this);
    text_.Prepare(p);
    const QPalette& pal = palette();
    const QRect body = BodyRect();
    const QRect clip = e->rect();
    const int first = FirstVisibleColumn();
    // One past the last visible column, so the column loops below stop before it.
    const int last = std::min(ColumnCount(), first + VisibleColumnCount());
    const int slot = SlotMinutes();
    const int gFirst = GridFirstMinute(), gLast = GridLastMinute();
    const QColor dayColor = PaintColor(dayColor_, pal);
    const QColor offColor = dayColor.darker(112);
    const QColor lineColor = pal.color(QPalette::Mid);
    const QColor hourLine = pal.color(QPalette::Dark);

    // The order from here is back to front. The body is drawn under a clip that keeps scrolled
    // content off the headings and the axis; these follow after the clip is lifted.
    p.fillRect(rect(), pal.color(QPalette::Window));

    // Day area: working time apart from the rest, then the shaded ranges.
    p.save();
    p.setClipRect(body.intersected(clip));
    // Work times outside the shown range are pulled to its ends, so the working band does not run
    // past the first or last slot.
    const int yWorkTop = static_cast<int>(std::lround(YOf(std::clamp(workStart_, gFirst, gLast))));
    const int yWorkBottom = static_cast<int>(std::lround(YOf(std::clamp(workEnd_, gFirst, gLast))));
    // Only the shown time range is painted as day; below the last slot the window shows.
    const int yLast = std::min(body.bottom() + 1, static_cast<int>(std::lround(YOf(gLast))));
    for (int c = first; c < last; ++c) {
        const int x0 = ColumnX(c), x1 = ColumnX(c + 1);
        p.fillRect(QRect(x0, body.top(), x1 - x0, std::max(0, yLast - body.top())), offColor);
        if (yWorkBottom > yWorkTop) p.fillRect(QRect(x0, yWorkTop, x1 - x0, yWorkBottom - yWorkTop), dayColor);
        for (const GridShade& s : shades_) {
            if (!ShadeApplies(s, c)) continue;
            const int y0 = static_cast<int>(std::lround(YOf(s.from)));
            // The last minute of a shade belongs to it, so it is painted up to the following one:
            // 720 to 779 fills the space up to 780.
            const int y1 = std::min(yLast, static_cast<int>(std::lround(YOf(s.to + 1))));
            QColor sc = PaintColor(s.color, pal);
            sc.setAlpha(150);
            p.fillRect(QRect(x0, y0, x1 - x0, std::max(1, y1 - y0)), sc);
        }
    }
    // Time selection.
    if (selItem_ < 1 && selTime_ >= 0 && selStart_ >= 0 && selEnd_ > selStart_) {
        const int c = selColumn_ - 1;
        if (c >= first && c < last) {
            QColor hl = pal.color(QPalette::Highlight);
            hl.setAlpha(110);
            const int y0 = static_cast<int>(std::lround(YOf(selStart_)));
            const int y1 = static_cast<int>(std::lround(YOf(selEnd_)));
            p.fillRect(QRect(ColumnX(c), y0, ColumnX(c + 1) - ColumnX(c), y1 - y0), hl);
        }
    }
    // Slot lines.
    const int firstRow = std::max(gFirst, gFirst + static_cast<int>(MinuteAt(clip.top()) - gFirst) / slot * slot);
    for (int m = firstRow; m <= gLast; m += slot) {
        const int y = static_cast<int>(std::lround(YOf(m)));
        if (y > clip.bottom()) break;
        p.setPen(m % 60 == 0 ? hourLine : lineColor);
        p.drawLine(body.left(), y, body.right(), y);
    }
    p.setPen(hourLine);
    // Runs up to and including last to draw the closing line on the right of the last column.
    for (int c = first; c <= last; ++c) p.drawLine(ColumnX(c), body.top(), ColumnX(c), std::min(body.bottom(), yLast));

    // Items of the visible columns whose rectangles meet the exposed area.
    const QRect area = body.intersected(clip);
    for (int c = first; c < last && c < static_cast<int>(byColumn_.size()); ++c) {
        for (int idx : byColumn_[static_cast<size_t>(c)]) {
            const GridItem& it = items_[static_cast<size_t>(idx - 1)];
            if (YOf(it.start) > area.bottom()) break;  // sorted by start
            // A short item is drawn taller than its times, so an end just above the area is not
            // enough to skip it. The margin of one slot covers this, and the exact test on the
            // rectangle follows.
            if (YOf(std::max(it.end, it.start)) < area.top() - SlotHeight()) continue;
            const QRect r = ItemRectOf(it);
            if (!r.intersects(area)) continue;
            PaintItem(p, it, r, idx == selItem_);
        }
    }
    // Where a drag would put the item.
    if (drag_.active) {
        if (const GridItem* it = Item(drag_.index)) {
            const int c = drag_.newCol - 1;
            if (c >= first && c < last) {
                // Uses the times and column worked out by UpdateDrag. The item keeps its own
                // values and its old place until FinishDrag takes them over.
                const QRect r(QPoint(ColumnX(c) + 2, static_cast<int>(std::lround(YOf(drag_.newStart)))),
                              QPoint(ColumnX(c + 1) - 3, static_cast<int>(std::lround(YOf(drag_.newEnd))) - 1));
                QColor fill = PaintColor(it->color, pal);
                fill.setAlpha(90);
                p.fillRect(r, fill);
                p.setPen(QPen(pal.color(QPalette::Highlight), 2, Qt::DashLine));
                p.drawRect(r);
            }
        }
    }
    if (!notice_.isEmpty()) PaintNotice(p, font(), body, notice_);
    p.restore();

    // Column headings.
    const QColor headColor = PaintColor(dayHeaderColor_, pal);
    for (int c = first; c < last; ++c) {
        const QRect hr(ColumnX(c), 0, ColumnX(c + 1) - ColumnX(c), body.top());
        if (!hr.intersects(clip)) continue;
        p.fillRect(hr, headColor);
        p.setPen(hourLine);
        p.drawRect(hr.adjusted(0, 0, -1, -1));
        if (ColumnCount() > 1 && c == selColumn_ - 1) {
            p.fillRect(QRect(hr.left() + 1, hr.bottom() - 2, hr.width() - 2, 3), pal.color(QPalette::Highlight));
        }
        p.setPen(PaintColor(foreColor_, pal));
        const QFontMetrics fm = fontMetrics();
        text_.Draw(p, hr.adjusted(3, 0, -3, 0), Qt::AlignCenter, CaptionOfColumn(c), &fm);
    }
    // Time axis.
    const QRect axis(0, body.top(), body.left(), body.height());
    if (axis.intersects(clip)) {
        p.save();
        p.setClipRect(axis);
        p.fillRect(axis, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::ButtonText));
        QFont small = font();
        // A font set in pixels reports a point size of -1; the lower limit of 6 covers that as
        // well as very small fonts.
        small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));
        for (int m = gFirst; m < gLast; m += slot) {
            const int y = static_cast<int>(std::lround(YOf(m)));
            if (y > clip.bottom()) break;
            if (y + SlotHeight() < clip.top()) continue;
            p.setPen(hourLine);
            p.drawLine(m % 60 == 0 ? 2 : axis.width() - 8, y, axis.width() - 1, y);
            p.setPen(pal.color(QPalette::ButtonText));
            if (m % 60 == 0) {
                p.setFont(font());
                text_.Draw(p, QRect(2, y + 1, axis.width() - 6, SlotHeight()), Qt::AlignRight | Qt::AlignTop,
                           TimeText(m, true));
            } else if (slot >= 15 || m % 15 == 0) {
                // With 5-minute slots the quarter hours are labelled, with 10-minute slots just
                // :30, the one multiple of 15 among them. Longer slots get a label on each line.
                p.setFont(small);
                text_.Draw(p, QRect(2, y + 1, axis.width() - 6, SlotHeight()), Qt::AlignRight | Qt::AlignTop,
                           QStringLiteral(":%1").arg(m % 60, 2, 10, QLatin1Char('0')));
            }
        }
        p.restore();
    }
    p.fillRect(QRect(0, 0, body.left(), body.top()), pal.color(QPalette::Button));
}

// Draws the marks against the right edge and narrows textRect to what is left, so it must run
// before the text is drawn.
void GridCore::PaintMarks(QPainter& p, const GridItem& it, QRect& textRect) {
    struct Mark {
        QString glyph;
        QColor color;
    };
    QVarLengthArray<Mark, 8> marks;
    if (it.tentativeIcon) marks.append({QStringLiteral("?"), QColor(200, 120, 0)});
    if (it.reminderIcon) marks.append({QStringLiteral("R"), QColor(160, 0, 160)});
    if (it.locationIcon) marks.append({QStringLiteral("L"), QColor(0, 110, 0)});
    if (it.noteIcon > 0) marks.append({QStringLiteral("N"), QColor(0, 70, 160)});
    if (it.sessionIcon > 0) marks.append({QStringLiteral("S"), QColor(120, 60, 0)});
    if (it.statusIconSet && it.statusIcon != 0) {
        switch (it.statusIcon) {
        case 3: marks.append({QString(QChar(0x2713)), QColor(0, 140, 0)}); break;  // checked in
        case 4: marks.append({QStringLiteral("C"), QColor(0, 140, 0)}); break;     // call results by category
        case 5: marks.append({QStringLiteral("C"), QColor(200, 150, 0)}); break;
        case 6: marks.append({QStringLiteral("C"), QColor(200, 0, 0)}); break;
        case 7: marks.append({QStringLiteral("C"), QColor(0, 90, 200)}); break;
        default: marks.append({QStringLiteral("C"), QColor(120, 120, 120)}); break;
        }
    }
    if (marks.isEmpty()) return;
    const int sz = std::min(12, std::max(8, textRect.height() - 2));
    int x = textRect.right() - sz;
    const QFont oldFont = p.font();
    const QPen oldPen = p.pen();
    p.setFont(MarkFont(sz));
    // Goes from the last mark to the first, moving left, so they read in list order. When the room
    // runs out, the marks at the front of the list are the ones left out.
    for (int k = marks.size() - 1; k >= 0 && x > textRect.left() + sz; --k) {
        const QRect box(x, textRect.top() + 1, sz, sz);
        DrawMarkFrame(p, box, marks[k].color);
        p.setPen(marks[k].color);
        text_.Draw(p, box, Qt::AlignCenter, marks[k].glyph);
        x -= sz + 2;
    }
    p.setFont(oldFont);
    p.setPen(oldPen);
    // Undoes the last step to find the leftmost mark and leaves a small gap. With the right edge
    // at 200 and size 12, one mark sits at 188, x becomes 174 and the text may run to 184.
    textRect.setRight(std::min(textRect.right(), x + sz - 2));
}

// The marks' bold face at a pixel size, made once.
const QFont& GridCore::MarkFont(int pixels) {
    for (const auto& [size, f] : markFonts_)
        if (size == pixels) return f;
    // Built from the widget's font, so changeEvent empties this cache. The reference returned
    // points into it and is meant for immediate use.
    QFont f = font();
    f.setPixelSize(pixels - 2);
    f.setBold(true);
    markFonts_.emplace_back(pixels, f);
    return markFonts_.back().second;
}

// A mark's white rounded box in its colour: a path to fill and stroke, the dearest thing an
// item draws, so it is drawn once per size and colour and copied after.
void GridCore::DrawMarkFrame(QPainter& p, const QRect& box, const QColor& color) {
    if (!WholePixels(p)) {
        p.save();
        p.setPen(color);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 2, 2);
        p.restore();
        return;
    }
    constexpr int kMargin = 2;  // the outline reaches a pixel past the box
    // Width, height and colour fill separate bits, 16, 16 and 32, so two different frames of these
    // sizes cannot share a key.
    const quint64 key = (quint64(quint16(box.width())) << 48) | (quint64(quint16(box.height())) << 32) | color.rgba();
    auto found = markFrames_.constFind(key);
    if (found == markFrames_.constEnd()) {
        QImage img(box.width() + 2 * kMargin, box.height() + 2 * kMargin, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setPen(color);
        q.setBrush(Qt::white);
        q.drawRoundedRect(QRect(QPoint(kMargin, kMargin), box.size()), 2, 2);
        q.end();
        found = markFrames_.insert(key, img);
    }
    // The image is larger than the box by the margin on each side, 16 by 16 for a box of 12, so it
    // is placed that much up and to the left.
    p.drawImage(box.topLeft() - QPoint(kMargin, kMargin), *found);
}

void GridCore::PaintItem(QPainter& p, const GridItem& it, const QRect& r, bool selected) {
    const QPalette& pal = palette();
    const QColor statusColor = PaintColor(it.color, pal);
    const QColor back = PaintColor(itemBackColor_, pal);
    // The body carries a light tint of the status colour, so statuses tell apart at a
    // glance; the bar on the left carries the full colour.
    const double tint = selected ? 0.38 : 0.24;
    // Moves each channel from the background towards the status colour by the tint: a channel of
    // 1.0 with a status value of 0.0 becomes 0.76, or 0.62 when selected.
    const QColor body = QColor::fromRgbF(back.redF() + (statusColor.redF() - back.redF()) * tint,
                                         back.greenF() + (statusColor.greenF() - back.greenF()) * tint,
                                         back.blueF() + (statusColor.blueF() - back.blueF()) * tint);
    p.fillRect(r, body);
    QRect stripe(r.left(), r.top(), std::min(kStatusStripe, r.width()), r.height());
    p.fillRect(stripe, statusColor);
    int textLeft = stripe.right() + 2;
    // -1 means no category. 0 cannot serve for that because it is black, a valid colour.
    if (it.category != -1) {
        const QRect cat(stripe.right() + 1, r.top(), kCategoryStripe, r.height());
        p.fillRect(cat, PaintColor(it.category, pal));
        textLeft = cat.right() + 2;
    }
    // A light colour (white: Checked-In) still gets a border that shows on the day's colour.
    const QColor border = statusColor.lightness() > 200 ? QColor(110, 110, 110) : statusColor.darker(150);
    p.setBrush(Qt::NoBrush);
    if (stripe.width() > 0 && statusColor.lightness() > 200) {
        p.setPen(QPen(border, 1));
        p.drawLine(stripe.topRight(), stripe.bottomRight());
    }
    if (selected) {
        // Clearly marked: a thick frame in the selection colour with a light inner line.
        p.setPen(QPen(pal.color(QPalette::Highlight), 3));
        // A three-pixel pen reaches one pixel to both sides of its line, so the inset of 1 keeps
        // the frame within r. The white line inset by 3 follows directly inside it.
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(r.adjusted(3, 3, -4, -4));
    } else {
        OutlineRect(p, r, border);
    }
    if (it.locked) {
        p.setPen(QPen(statusColor.darker(170), 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
    // Text starts where the item comes into view, so a long item scrolled up still shows it.
    QRect textRect(QPoint(textLeft, std::max(r.top(), BodyRect().top()) + 1), QPoint(r.right() - 2, r.bottom() - 1));
    // Items too small for text still show their colours and border, drawn above.
    if (textRect.width() < 8 || textRect.height() < 6) return;
    PaintMarks(p, it, textRect);
    QString text = it.text;
    if (!it.location.isEmpty()) text += QStringLiteral(" (") + it.location + QLatin1Char(')');
    // Text in the item background colour is text hidden on purpose (patient names): it is
    // not drawn, as it would show on the tinted body.
    if (it.textColor == itemBackColor_) return;
    p.setPen(PaintColor(it.textColor == -1 ? foreColor_ : it.textColor, pal));
    if (textRect.height() < 2 * lineHeight_) {
        const QFontMetrics fm = fontMetrics();
        text_.Draw(p, textRect, Qt::AlignLeft | Qt::AlignTop, text, &fm);
    } else {
        text_.Draw(p, textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}

// ---------------------------------------------------------------- mouse and keys

int GridCore::ShiftState(Qt::KeyboardModifiers m) {
    // The values are bits and add up: Shift with Alt gives 5.
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

static int ButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Leaves selColumn_ alone, so the mouse handlers set the column before they call this.
void GridCore::SelectItem(int index) {
    const GridItem* it = Item(index);
    if (!it) return;
    selItem_ = index;
    selTime_ = -1;
    selStart_ = it->start;
    selEnd_ = it->end;
    RequestRepaint();
}

// Takes a column counted from 0 and stores it counted from 1. Deselecting the item here keeps an
// item and a free range from being selected together.
void GridCore::SelectRange(int vcol, int from, int to) {
    selItem_ = 0;
    selStart_ = std::min(from, to);
    selEnd_ = std::max(from, to);
    selTime_ = selStart_;
    selColumn_ = vcol + 1;
    RequestRepaint();
}

void GridCore::mousePressEvent(QMouseEvent* e) {
    // A new press ends the wait for a double-click, so a text edit announced by the last release
    // does not open in the middle of the next action.
    editTimer_.stop();
    const Hit h = HitTest(e->position().toPoint());
    pressed_ = true;
    pressButton_ = e->button();
    const int shift = ShiftState(e->modifiers());
    const int oldColumn = selColumn_;
    drag_ = Drag{};
    rangeDragging_ = false;
    keepRangeOnRelease_ = false;
    if (h.area == Hit::Area::Header) {
        selColumn_ = h.vcol + 1;
        RequestRepaint();
        emit ColumnClick(ButtonCode(e->button()), shift, selColumn_);
        return;
    }
    // Presses on the axis or outside the columns select nothing, but pressed_ stays set, so their
    // release is still reported by MouseUp.
    if (h.area != Hit::Area::Body) return;
    const int slot = SlotMinutes();
    if (h.item > 0) {
        // Must be read before SelectItem changes it: only a click on an item that was already
        // selected may start a text edit on release.
        const bool wasSelected = selItem_ == h.item;
        selColumn_ = h.vcol + 1;
        SelectItem(h.item);
        if (selColumn_ != oldColumn && ColumnCount() > 1) emit ColumnClick(ButtonCode(e->button()), shift, selColumn_);
        if (e->button() == Qt::LeftButton) {
            emit ItemClick(h.item);
            emit Click();
            // The click handlers may have removed the item or made the grid read-only. What is set
            // here is only a pending drag; it becomes real once the mouse has moved far enough.
            if (!readOnly_ && Item(h.item)) {
                drag_.pending = true;
                drag_.index = h.item;
                drag_.mode = h.edge;
                drag_.pressPos = e->position().toPoint();
                drag_.origStart = Item(h.item)->start;
                drag_.origEnd = Item(h.item)->end;
                drag_.origCol = h.vcol + 1;
                drag_.editOnRelease = wasSelected;
            }
        }
        return;
    }
    // Free time: a slot, or a range extended with Shift or by dragging.
    const int slotStart = h.minute / slot * slot;
    const bool inRange = selItem_ < 1 && selColumn_ == h.vcol + 1 && selStart_ >= 0 &&
                         h.minute >= selStart_ && h.minute < selEnd_;
    if ((e->modifiers() & Qt::ShiftModifier) && selItem_ < 1 && selStart_ >= 0 && selColumn_ == h.vcol + 1) {
        const int anchor = selStart_;
        // The range keeps its start and grows downwards: from 540 to 570, a Shift click at 640
        // with 30-minute slots gives 540 to 660. A click above the start leaves one slot from the
        // start on.
        SelectRange(h.vcol, anchor, std::max(slotStart + slot, anchor + slot));
    } else if (inRange && e->button() != Qt::LeftButton) {
        // keep the range the user made: the menu acts on it
    } else if (inRange) {
        // A plain click inside the range keeps it. mouseMoveEvent clears this flag when the
        // pointer reaches another slot and then starts a new range from the anchor.
        keepRangeOnRelease_ = true;
    } else {
        SelectRange(h.vcol, slotStart, std::min(1440, slotStart + slot));
    }
    if (e->button() == Qt::LeftButton) {
        rangeAnchor_ = slotStart;
        rangeDragging_ = true;
        emit Click();
    }
    if (selColumn_ != oldColumn && ColumnCount() > 1) emit ColumnClick(ButtonCode(e->button()), shift, selColumn_);
}

void GridCore::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (!pressed_) {
        if (!readOnly_) {
            const Hit h = HitTest(pos);
            setCursor(h.item > 0 && h.edge != Edge::None ? Qt::SizeVerCursor : Qt::ArrowCursor);
        }
        return;
    }
    if (drag_.pending && !drag_.active &&
        (pos - drag_.pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        StartDrag();
    }
    // Tested afresh because StartDrag may either have made the drag active or dropped it.
    if (drag_.active) {
        UpdateDrag(pos, e->modifiers());
        return;
    }
    if (rangeDragging_ && !drag_.pending) {
        const Hit h = HitTest(pos);
        // The area below the body or beside the columns is allowed, so a range can be pulled past
        // the edge; the minute is then held to the shown time. Over the headings and the axis the
        // range stays as it was.
        if (h.area != Hit::Area::Body && h.area != Hit::Area::None) return;
        const int slot = SlotMinutes();
        const int m = std::clamp(static_cast<int>(std::floor(MinuteAt(pos.y()))), GridFirstMinute(),
                                 GridLastMinute() - 1);
        const int s = m / slot * slot;
        if (keepRangeOnRelease_ && s >= selStart_ && s < selEnd_ && s == rangeAnchor_) return;
        keepRangeOnRelease_ = false;
        // The slot under the anchor belongs to the range in both directions: anchor 600 pulled up
        // to 540 with 30-minute slots gives 540 to 630.
        const int from = std::min(rangeAnchor_, s);
        const int to = std::max(rangeAnchor_, s) + slot;
        SelectRange(selColumn_ - 1, from, std::min(1440, to));
    }
}

void GridCore::StartDrag() {
    int index = drag_.index;
    cancelRequested_ = false;
    emit BeforeDrag(index);
    // Looked up after the signal, as the handler may have removed or locked the item.
    const GridItem* it = Item(index);
    if (cancelRequested_ || !it || readOnly_ || it->locked) {
        drag_ = Drag{};
        return;
    }
    drag_.index = index;
    // An edge grabbed on an item that keeps its length does nothing (it never turns into
    // a move); a grab in the middle of an item that keeps its place neither.
    if ((drag_.mode != Edge::None && it->noResize) || (drag_.mode == Edge::None && it->noMove)) {
        drag_ = Drag{};
        return;
    }
    drag_.active = true;
    // The times are read again because the BeforeDrag handler may have changed them since the
    // press.
    drag_.newStart = drag_.origStart = it->start;
    drag_.newEnd = drag_.origEnd = it->end;
    drag_.newCol = drag_.origCol = ItemColumn(index);
    setCursor(drag_.mode == Edge::None ? Qt::SizeAllCursor : Qt::SizeVerCursor);
}

void GridCore::UpdateDrag(const QPoint& pos, Qt::KeyboardModifiers) {
    const int slot = SlotMinutes();
    const double dy = (pos.y() - drag_.pressPos.y()) / PixelsPerMinute();
    // The distance is counted from the press and rounded to whole slots, so errors do not add up
    // and an item off the slot lines keeps its offset. At 0.8 pixels a minute, 40 pixels are 50
    // minutes, which 30-minute slots round to 60; a start of 550 becomes 610.
    const int delta = static_cast<int>(std::lround(dy / slot)) * slot;
    const int len = drag_.origEnd - drag_.origStart;
    switch (drag_.mode) {
    case Edge::None: {
        int s = drag_.origStart + delta;
        // Keeps the length and the whole item within the day: one of 60 minutes can start at 1380
        // at the latest.
        s = std::clamp(s, 0, std::max(0, 1440 - len));
        drag_.newStart = s;
        drag_.newEnd = s + len;
        if (ColumnCount() > 1) {
            const Hit h = HitTest(pos);
            // Outside the columns the last column reached stays in force.
            if (h.vcol >= 0) drag_.newCol = h.vcol + 1;
        }
        break;
    }
    case Edge::Top:
        // Resizing from either edge leaves at least one slot where the day has room for it, so an
        // item cannot be turned upside down.
        drag_.newStart = std::clamp(drag_.origStart + delta, 0, std::max(0, drag_.origEnd - slot));
        break;
    case Edge::Bottom:
        drag_.newEnd = std::clamp(drag_.origEnd + delta, std::min(1440, drag_.origStart + slot), 1440);
        break;
    }
    RequestRepaint();
}

void GridCore::FinishDrag(Qt::KeyboardModifiers mods) {
    // The drag is copied and cleared before the signals, so a handler that repaints or opens a
    // dialog finds no drag still running.
    const Drag d = drag_;
    drag_ = Drag{};
    unsetCursor();
    RequestRepaint();
    if (d.newStart == d.origStart && d.newEnd == d.origEnd && d.newCol == d.origCol) return;
    // A copy gesture is reported with the flag; the callers refuse it.
    const int flag = (mods & Qt::ControlModifier) ? 1 : 0;
    cancelRequested_ = false;
    // The item still has its old times while this signal runs, so a handler can compare them with
    // the new ones and refuse with CancelDrag.
    emit BeforeMove(d.index, d.newStart, d.newEnd, d.newCol, flag);
    GridItem* it = Item(d.index);
    if (cancelRequested_ || !it || it->locked || readOnly_) return;
    // The locks may have changed in the handler; they hold for this move.
    if (d.mode == Edge::None && it->noMove) return;
    if (d.mode != Edge::None && it->noResize) return;
    it->start = d.newStart;
    it->end = d.newEnd;
    if (d.newCol != d.origCol) {
        if (WeekMode() && ShownDate().isValid())
            it->date = ShownDate().addDays(d.newCol - 1);
        else
            it->column = d.newCol;
    }
    Invalidate();
    // The selection keeps its own copy of the times and column and has to follow the move.
    if (selItem_ == d.index) {
        selStart_ = it->start;
        selEnd_ = it->end;
        selColumn_ = d.newCol;
    }
    // Copied because the ItemMoved handler gets it even if the item is removed while the signal
    // runs.
    const QString text = it->text;
    emit ItemMoved(d.index, text, d.newStart, d.newEnd, d.newCol);
}

void GridCore::mouseReleaseEvent(QMouseEvent* e) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    rangeDragging_ = false;
    if (drag_.active && e->button() == Qt::LeftButton) {
        FinishDrag(e->modifiers());
    } else if (drag_.pending && drag_.editOnRelease && e->button() == Qt::LeftButton && !readOnly_) {
        // A click on the item already selected edits its text, unless it turns out to be
        // the first half of a double-click.
        editTimerIndex_ = drag_.index;
        editTimer_.start(QApplication::doubleClickInterval());
        drag_ = Drag{};
    } else {
        drag_ = Drag{};
    }
    keepRangeOnRelease_ = false;
    // A release whose press did not reach the grid is not reported. MouseUp comes after
    // FinishDrag, so its handlers see the item in its new place.
    if (!wasPressed) return;
    const QPoint pos = e->position().toPoint();
    int button = ButtonCode(e->button());
    emit MouseUp(button, ShiftState(e->modifiers()), pos.x(), pos.y());
}

void GridCore::mouseDoubleClickEvent(QMouseEvent* e) {
    // The first click of the pair may have started the timer; without this the text editor would
    // open on top of what the double-click does.
    editTimer_.stop();
    editTimerIndex_ = 0;
    drag_ = Drag{};
    pressed_ = true;  // the release that follows still reports MouseUp
    pressButton_ = e->button();
    if (e->button() != Qt::LeftButton) return;
    const Hit h = HitTest(e->position().toPoint());
    if (h.area != Hit::Area::Body) return;
    if (h.item > 0) {
        if (selItem_ != h.item) {
            selColumn_ = h.vcol + 1;
            SelectItem(h.item);
        }
        emit ItemDblClick(h.item);
    } else if (selItem_ > 0 || selColumn_ != h.vcol + 1 || h.minute < selStart_ || h.minute >= selEnd_) {
        // Free time outside the present range selects the slot under the pointer. Inside the range
        // the user's selection stays, so DblClick can act on the whole of it.
        const int slot = SlotMinutes();
        const int s = h.minute / slot * slot;
        SelectRange(h.vcol, s, std::min(1440, s + slot));
    }
    emit DblClick();
}

void GridCore::wheelEvent(QWheelEvent* e) {
    if (vbar_->isVisible()) {
        // The bar does the scrolling, and its valueChanged then moves the grid and the top minute.
        QApplication::sendEvent(vbar_, e);
        return;
    }
    QWidget::wheelEvent(e);
}

// Answering false lets keyPressEvent pass the key on to QWidget; true would mean the text was
// used.
bool GridCore::TypedIntoFreeRange(const QString&) { return false; }

void GridCore::keyPressEvent(QKeyEvent* e) {
    int code = e->key();
    emit KeyDown(code, ShiftState(e->modifiers()));
    if (code == 0) return;  // the handler took the key
    const QString text = e->text();
    // Arrow and function keys carry no printable text, and combinations with Ctrl or Alt are
    // commands, so neither starts an edit.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable) {
        int ascii = text.at(0).unicode();
        emit KeyPress(ascii);
        if (ascii == 0) return;
    }
    if (code == Qt::Key_Menu || (code == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier))) {
        if (selItem_ > 0) emit ItemContextMenu();
        return;
    }
    // Placed after the signals and the menu key, so a read-only grid still reports keys and opens
    // the menu and just refuses to edit.
    if (readOnly_) return;
    if (code == Qt::Key_F2 && selItem_ > 0) {
        BeginEdit(selItem_, QString(), false);
        return;
    }
    if (printable) {
        if (selItem_ > 0) {
            // The typed character would otherwise be lost, as the editor does not have the focus
            // yet; it is added at the end of the text.
            BeginEdit(selItem_, text, false);
            return;
        }
        if (selStart_ >= 0 && TypedIntoFreeRange(text)) return;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- in-place editing

bool GridCore::BeginEdit(int index, const QString& initialText, bool replace) {
    GridItem* it = Item(index);
    if (!it || readOnly_ || it->locked || it->noEdit) return false;
    const QRect r = ItemRect(index);
    // An item in a column out of view offers no place for the editor, so no edit starts.
    if (r.isEmpty()) return false;
    // The earlier edit is finished first, so its TextEditDone comes before this one begins.
    if (editIndex_ > 0) EndEdit(false);
    if (!editor_) {
        editor_ = new QLineEdit(this);
        editor_->setObjectName(QStringLiteral("InPlaceEdit"));
        editor_->setFrame(true);
        editor_->installEventFilter(this);
        // The editor is made once and used again for other items, so the handler goes by
        // editIndex_ and not by the index of the first edit. The text goes into the item with each
        // keystroke.
        connect(editor_, &QLineEdit::textEdited, this, [this](const QString& t) {
            GridItem* item = Item(editIndex_);
            if (!item) return;
            item->text = t;
            RequestRepaint();
            emit TextChanged(editIndex_);
        });
        // Return just moves the focus to the grid; the editor's FocusOut then ends the edit in
        // eventFilter, the same way as a click elsewhere.
        connect(editor_, &QLineEdit::returnPressed, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    editIndex_ = index;
    editOldText_ = it->text;
    {
        const QSignalBlocker block(editor_);
        editor_->setText(it->text);
    }
    const int h = std::min(r.height(), fontMetrics().height() + 8);
    editor_->setGeometry(r.left() + kStatusStripe, r.top(), std::max(40, r.width() - kStatusStripe), std::max(h, 16));
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    if (!initialText.isEmpty()) {
        if (replace) editor_->clear();
        editor_->end(false);
        editor_->insert(initialText);  // raises textEdited, as typing would
        if (GridItem* item = Item(index)) {
            // Normally the handler above has stored the text by now and the two are equal, so
            // TextChanged is not raised a second time.
            if (item->text != editor_->text()) {
                item->text = editor_->text();
                emit TextChanged(index);
            }
        }
    } else {
        editor_->end(false);
    }
    return true;
}

// Ends the edit: the event is raised while the focus is still on its way, so the
// owner's save runs before the next control gets the focus.
void GridCore::EndEdit(bool restore) {
    const int index = editIndex_;
    if (index <= 0) return;
    // Cleared first because hiding the editor takes its focus away, and the FocusOut would
    // otherwise end the same edit again.
    editIndex_ = 0;
    if (restore) {
        if (GridItem* it = Item(index)) {
            if (it->text != editOldText_) {
                it->text = editOldText_;
                emit TextChanged(index);
            }
        }
    }
    if (editor_) editor_->hide();
    RequestRepaint();
    int i = index;
    emit TextEditDone(i);
}

// Ends the edit without raising a signal. Text already typed stays in the item, unlike after
// Escape.
void GridCore::AbortEdit() {
    if (editIndex_ <= 0) return;
    editIndex_ = 0;
    if (editor_) editor_->hide();
}

bool GridCore::eventFilter(QObject* watched, QEvent* e) {
    if (watched == editor_) {
        if (e->type() == QEvent::FocusOut && editIndex_ > 0) {
            // The event is not consumed, so the editor still handles its own loss of focus.
            EndEdit(false);
        } else if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() == Qt::Key_Escape) {
                // Restoring comes before the change of focus; the other way round, FocusOut would
                // end the edit with the typed text kept. Returning true keeps Escape from the
                // editor.
                EndEdit(true);
                setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace vl::controls
