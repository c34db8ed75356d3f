// The date or time edit: its text forms (typed and shown), its values as the entry ends,
// and its look.
#include "platform/controls/ctDEdit.h"

#include "platform/controls/WindowHelpers.h"

#include "platform/controls/ctDateSerial.h"
#include "platform/controls/grid_Colors.h"
#include "platform/win/Environment.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vl::controls {

namespace {

// Keeps one whole number, a date serial or the minutes since midnight, behind a line edit. Typed
// text goes through ParseDate or ParseTime, Commit stores the result in value_, and Show writes
// value_ back in its standard form. Spin, drop-down and end of entry commit first and emit their
// signal only if the text was valid, so a listener finds the value up to date; otherwise
// InvalidEntry carries the reason. Spinning does not change the value here: that is left to
// whoever receives the signal.
constexpr int kEmptyTime = -1;
constexpr int kLastMinute = 1440;

// Reason codes: 0 for a good or empty entry, 1 for text of the wrong form, 2 for the right form
// with an impossible date or time.
void SetReason(int* reason, int value) {
    if (reason) *reason = value;
}

// The digit groups of a text made only of digits, blanks and the separators "/", "-", ".".
bool DigitGroups(const QString& text, QStringList& groups) {
    static const QRegularExpression allowed(QStringLiteral("^[0-9/\\-. ]*$"));
    if (!allowed.match(text).hasMatch()) return false;
    // A run of separators counts as one, so "1 / 2 / 24" gives three groups.
    static const QRegularExpression separators(QStringLiteral("[/\\-. ]+"));
    groups = text.split(separators, Qt::SkipEmptyParts);
    return true;
}

// Two-digit years turn at 30: "29" becomes 2029 and "30" becomes 1930. Longer texts are taken as
// written.
int FullYear(const QString& digits) {
    const int y = digits.toInt();
    if (digits.size() <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

}  // namespace

ctDEdit::ctDEdit(Kind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), value_(kind == Kind::Date ? kEmptyDateSerial : kEmptyTime) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    edit_->setPlaceholderText(kind == Kind::Date ? QStringLiteral("__/__/____")
                                                 : QStringLiteral("__:__"));
    row->addWidget(edit_, 1);

    auto* spin = new QVBoxLayout();
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("spinUp"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("spinDown"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // Without focus of their own, the buttons leave it in the edit. Otherwise each click would
        // first end the entry and emit EntryDone before the spin.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(14, 10);
        spin->addWidget(b);
    }
    row->addLayout(spin);
    if (kind == Kind::Date) {
        drop_ = new QToolButton(this);
        drop_->setObjectName(QStringLiteral("dropDown"));
        drop_->setText(QStringLiteral("\u25BE"));
        drop_->setFocusPolicy(Qt::NoFocus);
        drop_->setFixedWidth(16);
        row->addWidget(drop_);
        connect(drop_, &QToolButton::clicked, this, [this] {
            if (Commit()) emit DropDown();
        });
    }
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    edit_->installEventFilter(this);
    // Ends in Show, so edit_ must exist by now. It runs before textChanged is connected, so
    // building the control emits no Change.
    SetEntryDateOrder(vl::win::GetSystemDateOrder());

    connect(up_, &QToolButton::clicked, this, [this] {
        if (Commit()) emit Spin(0);
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        if (Commit()) emit Spin(1);
    });
    // Fires on Enter and on loss of focus, also when nothing was typed, so EntryDone does not mean
    // that the value changed.
    connect(edit_, &QLineEdit::editingFinished, this, [this] {
        if (Commit()) emit EntryDone();
    });
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit Change(); });
    ApplyLook();
}

// The focus leaving the inner edit as it is destroyed would end the entry on a control
// that is already half gone.
ctDEdit::~ctDEdit() { DetachChildren(this); }

// ---- text forms

QString ctDEdit::FormatDate(int serial, int dateOrder) {
    const QDate d = SerialToDate(serial);
    if (!d.isValid()) return QString();
    switch (dateOrder) {
    case 1: return d.toString(QStringLiteral("dd/MM/yyyy"));
    case 2: return d.toString(QStringLiteral("yyyy/MM/dd"));
    default: return d.toString(QStringLiteral("MM/dd/yyyy"));
    }
}

int ctDEdit::ParseDate(const QString& text, int dateOrder, int* reason) {
    SetReason(reason, 0);
    const QString t = text.trimmed();
    // Empty text is a valid entry with reason 0; this is how a user clears the date.
    if (t.isEmpty()) return kEmptyDateSerial;
    QStringList g;
    if (!DigitGroups(t, g)) {
        SetReason(reason, 1);
        return kEmptyDateSerial;
    }
    // Digits typed without separators: ddmmyy(yy) in the entry order.
    if (g.size() == 1 && (g[0].size() == 6 || g[0].size() == 8)) {
        const QString s = g[0];
        if (dateOrder == 2)
            g = {s.left(s.size() - 4), s.mid(s.size() - 4, 2), s.right(2)};
        else
            g = {s.left(2), s.mid(2, 2), s.mid(4)};
    }
    if (g.size() != 3) {
        SetReason(reason, 1);
        return kEmptyDateSerial;
    }
    QString ys, ms, ds;
    switch (dateOrder) {
    case 1: ds = g[0]; ms = g[1]; ys = g[2]; break;
    case 2: ys = g[0]; ms = g[1]; ds = g[2]; break;
    default: ms = g[0]; ds = g[1]; ys = g[2]; break;
    }
    // Checked before conversion: a three-digit year is ambiguous and is refused as bad form, not
    // as an impossible date.
    if (ys.size() == 3 || ys.size() > 4 || ms.size() > 2 || ds.size() > 2) {
        SetReason(reason, 1);
        return kEmptyDateSerial;
    }
    const QDate d(FullYear(ys), ms.toInt(), ds.toInt());
    // QDate refuses days such as 31 April; IsDateSerial then refuses dates outside the range the
    // serials allow.
    if (!d.isValid() || !IsDateSerial(DateToSerial(d))) {
        SetReason(reason, 2);
        return kEmptyDateSerial;
    }
    return DateToSerial(d);
}

// 810 gives "13:30" or "01:30 PM". The last minute value, 1440, is the end of the day and reads
// "24:00" in 24-hour form and "12:00 AM" in 12-hour form.
QString ctDEdit::FormatTime(int minutes, bool use24Hour) {
    if (minutes < 0 || minutes > kLastMinute) return QString();
    const int h = minutes / 60;
    const int m = minutes % 60;
    if (use24Hour)
        return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    const int h24 = h % 24;
    const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h12, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(h24 < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

int ctDEdit::ParseTime(const QString& text, int* reason) {
    SetReason(reason, 0);
    QString t = text.trimmed().toUpper();
    if (t.isEmpty()) return kEmptyTime;
    // The colon is optional and the hour gives back a digit when needed: "930" matches as 9 and
    // 30, "1330" as 13 and 30, and "7p" as 7 with a PM mark.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2})(?::?(\\d{2}))?\\s*(AM|PM|A|P)?$"));
    const QRegularExpressionMatch mt = form.match(t);
    if (!mt.hasMatch()) {
        SetReason(reason, 1);
        return kEmptyTime;
    }
    int h = mt.captured(1).toInt();
    const int m = mt.captured(2).isEmpty() ? 0 : mt.captured(2).toInt();
    const QString mark = mt.captured(3);
    bool ok = m <= 59;
    if (!mark.isEmpty()) {
        // The hour is tested before it is converted, because 12 AM becomes 0 and PM hours go above
        // 12.
        ok = ok && h >= 1 && h <= 12;
        if (mark.startsWith(QLatin1Char('A')))
            h = h == 12 ? 0 : h;
        else
            h = h == 12 ? 12 : h + 12;
    } else {
        // 24 is accepted with no minutes only, so "24:00" gives 1440 and "24:01" is refused with
        // reason 2.
        ok = ok && (h <= 23 || (h == 24 && m == 0));
    }
    if (!ok) {
        SetReason(reason, 2);
        return kEmptyTime;
    }
    return h * 60 + m;
}

// ---- values

QString ctDEdit::Text() const { return edit_->text(); }

// Text that cannot be read sets the empty value and clears the edit, without an InvalidEntry
// signal.
void ctDEdit::SetText(const QString& text) {
    value_ = kind_ == Kind::Date ? ParseDate(text, dateOrder_) : ParseTime(text);
    Show();
}

// Typing not yet ended (a menu command does not take the focus) already counts when it
// reads as a date or time; otherwise the last value holds until the entry ends.
int ctDEdit::Current() const {
    // The modified flag tells typing from text written by Show. The typed value is returned but
    // not stored; that is left to Commit.
    if (!edit_->isModified()) return value_;
    int reason = 0;
    const int v = kind_ == Kind::Date ? ParseDate(edit_->text(), dateOrder_, &reason)
                                      : ParseTime(edit_->text(), &reason);
    return reason == 0 ? v : value_;
}

double ctDEdit::Value() const { return Current(); }

void ctDEdit::SetValue(double value) {
    if (kind_ == Kind::Date) {
        // A date drops its fraction, while a time below rounds to the nearest minute: 89.5 becomes
        // 90.
        value_ = IsDateSerial(value) ? static_cast<int>(std::floor(value)) : kEmptyDateSerial;
    } else if (!std::isfinite(value) || value < 0) {
        value_ = kEmptyTime;
    } else {
        // Limited to 1440 while still a double, as converting a huge value to int would be
        // undefined.
        value_ = static_cast<int>(std::min<double>(std::floor(value + 0.5), kLastMinute));
    }
    Show();
}

// The getters return 0 for the other kind and the setters ignore it, so a time edit does not take
// a date serial for minutes.
int ctDEdit::DateValue() const { return kind_ == Kind::Date ? Current() : 0; }

void ctDEdit::SetDateValue(int serial) {
    if (kind_ == Kind::Date) SetValue(serial);
}

int ctDEdit::TimeValue() const { return kind_ == Kind::Time ? Current() : 0; }

void ctDEdit::SetTimeValue(int minutes) {
    if (kind_ == Kind::Time) SetValue(minutes);
}

// Orders other than 1 and 2 become 0, month first. The value stays and is written anew in the new
// order, which discards typing not yet ended.
void ctDEdit::SetEntryDateOrder(int order) {
    dateOrder_ = order == 1 || order == 2 ? order : 0;
    if (kind_ == Kind::Date)
        edit_->setPlaceholderText(dateOrder_ == 2 ? QStringLiteral("____/__/__")
                                                  : QStringLiteral("__/__/____"));
    Show();
}

void ctDEdit::SetShowAmPm(bool on) {
    showAmPm_ = on;
    Show();
}

void ctDEdit::SetUse24Hour(bool on) {
    use24Hour_ = on;
    Show();
}

void ctDEdit::SelectText(int start, int length, bool) {
    const int size = edit_->text().size();
    start = std::clamp(start, 0, size);
    // A negative length, or one that runs past the end, selects up to the end: in "12/31/2024",
    // start 6 and length -1 select "2024".
    if (length < 0 || start + length > size) length = size - start;
    edit_->setSelection(start, length);
}

void ctDEdit::Show() {
    const QString text = kind_ == Kind::Date ? FormatDate(value_, dateOrder_)
                                             : FormatTime(value_, use24Hour_);
    // Writing the same text again is avoided, so Change is emitted only when the shown text
    // differs.
    if (text != edit_->text()) edit_->setText(text);
    // Needed even if the text was not rewritten, since a user may have typed exactly the standard
    // form and Current would go on parsing it.
    edit_->setModified(false);
}

bool ctDEdit::Commit() {
    int reason = 0;
    const int v = kind_ == Kind::Date ? ParseDate(edit_->text(), dateOrder_, &reason)
                                      : ParseTime(edit_->text(), &reason);
    // The wrong text stays in the edit for correction and value_ keeps the last good value.
    if (reason != 0) {
        emit InvalidEntry(reason);
        return false;
    }
    value_ = v;
    Show();
    return true;
}

bool ctDEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        if (kind_ == Kind::Date && (key->key() == Qt::Key_F4 || (alt && key->key() == Qt::Key_Down))) {
            if (Commit()) emit DropDown();
            // The key is consumed even when Commit fails, so the edit does not act on it as well.
            // In a time edit F4 and Alt+Down pass through.
            return true;
        }
        if (!alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            if (Commit()) emit Spin(key->key() == Qt::Key_Up ? 0 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- look

void ctDEdit::SetBorderColor(qint64 value) { borderColor_ = value; ApplyLook(); }
void ctDEdit::SetBorderType(int value) { borderType_ = value; ApplyLook(); }
void ctDEdit::SetSpinBackColor(qint64 value) { spinBackColor_ = value; ApplyLook(); }
void ctDEdit::SetDropBackColor(qint64 value) { dropBackColor_ = value; ApplyLook(); }
void ctDEdit::SetButtonBevel(int value) { buttonBevel_ = value; ApplyLook(); }

// The border colour also frames the buttons, so it still shows there when BorderType is 0 and the
// edit itself has no border.
void ctDEdit::ApplyLook() {
    const QPalette pal = palette();
    const QString border = PaintColor(borderColor_, pal).name();
    edit_->setStyleSheet(borderType_ ? QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(border)
                                     : QStringLiteral("QLineEdit { border: none; }"));
    const QString bevel = buttonBevel_ ? QStringLiteral("1px outset %1").arg(border)
                                       : QStringLiteral("1px solid %1").arg(border);
    const QString spin = QStringLiteral("QToolButton { background: %1; border: %2; }")
                             .arg(PaintColor(spinBackColor_, pal).name(), bevel);
    up_->setStyleSheet(spin);
    down_->setStyleSheet(spin);
    if (drop_)
        drop_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: %2; }")
                                 .arg(PaintColor(dropBackColor_, pal).name(), bevel));
}

}  // namespace vl::controls
