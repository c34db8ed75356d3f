// The grid's construction and its set-up: the view and time members, the shown dates
// and the columns, and the colours.
#include "platform/controls/grid_Core.h"

#include <QLocale>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vl::controls {

namespace {

// Builds the grid widget with its scroll bars and edit timer, and takes in its settings. Setters
// store a value, many after bringing it into range; those for colours and work hours only ask for
// a repaint, while those for slots, viewed hours, dates and columns call Invalidate. Callers count
// columns from 1, whereas captions_ counts from 0. Times are minutes of the day, 0 to 1439.
constexpr int kSlotMinutes[] = {5, 10, 15, 30, 60};

// Weekday counted 1 (Sunday) to 7 (Saturday).
int Weekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

}  // namespace

GridCore::GridCore(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt no longer clears the background, so painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    hbar_->hide();
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        // While syncingBars_ is set, a new bar value does not change topMinute_. Otherwise pixels
        // are turned into minutes: at half a pixel a minute, value 120 is 240 minutes after the
        // grid's first.
        if (!syncingBars_) {
            topMinute_ = std::clamp(
                GridFirstMinute() + static_cast<int>(std::lround(v / PixelsPerMinute())), 0, 1439);
        }
        if (editIndex_ > 0) EndEdit(false);
        RequestRepaint();
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int) {
        if (editIndex_ > 0) EndEdit(false);
        RequestRepaint();
    });
    editTimer_.setSingleShot(true);
    connect(&editTimer_, &QTimer::timeout, this, [this] {
        // The selection may have changed or the grid been locked while the timer ran, so both are
        // checked before editing starts. The waiting index is cleared either way.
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

void GridCore::SetTimeInterval(int v) {
    // A value out of range is ignored and the previous interval stays; it is not clamped.
    if (v < 0 || v > 4) return;
    interval_ = v;
    Invalidate();
    UpdateScrollBars();
}

int GridCore::SlotMinutes() const { return kSlotMinutes[std::clamp(interval_, 0, 4)]; }

void GridCore::SetUse24Hour(bool v) {
    use24_ = v;
    // Time labels differ in width between the two clocks, so the kept metrics are dropped before
    // the scroll bars are updated.
    metricsValid_ = false;
    UpdateScrollBars();
    RequestRepaint();
}

void GridCore::SetWorkStart(int v) {
    workStart_ = ClampMinute(v);
    RequestRepaint();
}

void GridCore::SetWorkEnd(int v) {
    workEnd_ = ClampMinute(v);
    RequestRepaint();
}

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

void GridCore::SetTopTime(int minute) {
    topMinute_ = std::clamp(minute, 0, 1439);
    ApplyTopMinute();
    RequestRepaint();
}

void GridCore::SetReadOnly(bool v) {
    readOnly_ = v;
    // Locking the grid also drops an edit or a drag already under way.
    if (v) {
        AbortEdit();
        drag_ = Drag{};
    }
}

QDate GridCore::ShownDate() const {
    if (!shown_.isValid() || !WeekMode() || weekStart_ < 1) return shown_;
    // Steps back to the start of the week. With weeks from Sunday (1), a Wednesday (4) goes back
    // (4 - 1 + 7) % 7 = 3 days.
    QDate first = shown_.addDays(-((Weekday(shown_) - weekStart_ + 7) % 7));
    if (columns_ == 5) {
        // A five-day week shows the working days: start on its Monday.
        const int toMonday = (2 - weekStart_ + 7) % 7;
        // Weeks starting on Saturday, Sunday or Monday move on 2, 1 or 0 days; with another start
        // the first day is kept.
        if (toMonday <= 2) first = first.addDays(toMonday);
    }
    return first;
}

QDate GridCore::DateOfSerial(int dateSerial) {
    // Day 0 is 30 December 1899, so 2 is 1 January 1900 and 45292 is 1 January 2024. Smaller
    // numbers give an invalid date.
    if (dateSerial < 2) return QDate();
    return QDate(1899, 12, 30).addDays(dateSerial);
}

void GridCore::SetShownDate(const QDate& d) {
    shown_ = d;
    Invalidate();
}

void GridCore::SetWeekStart(int weekday) {
    // Anything but 1 to 7 becomes 0, which makes ShownDate return the shown date itself as first
    // day.
    weekStart_ = (weekday >= 1 && weekday <= 7) ? weekday : 0;
    Invalidate();
}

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

void GridCore::AddColumn(int column, const QString& caption) {
    // A position below 1 appends. One beyond the end is reached by filling up with empty captions:
    // position 5 with two captions adds two empty ones first. A position in use moves the later
    // captions along.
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

QString GridCore::ColumnCaption(int column) const {
    if (column < 1 || column > ColumnCount()) return QString();
    return CaptionOfColumn(column - 1);
}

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
    // In an English locale "D, M n" gives "Mon, Jan 1" for 1 January 2024. The five letters cannot
    // be written as plain text.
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

}  // namespace vl::controls
