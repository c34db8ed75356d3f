#pragma once
// The date or time edit of the windows. A date edit holds a day number (see ctDateSerial.h)
// and shows it as two-digit day and month and four-digit year joined by "/" in the entry
// order; every number below 2 means "no date", and an empty date edit reads back 1. A time
// edit holds whole minutes after midnight, 0 to 1440, and -1 when empty.
//
// What the user types is read when the entry ends (Enter, the focus leaving, a spin or the
// drop-down); the values read it already while it is typed, as far as it is a date or
// time. A text that is no date or time keeps the old value and raises InvalidEntry when
// the entry ends; the windows then put a value back themselves. Stepping (Spin) and the calendar (DropDown) are left to the
// handlers, which is why the edit only reports them.

#include <QString>
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

namespace vl::controls {

class ctDEdit : public QWidget {
    Q_OBJECT
    // Display settings that the window restyling writes by name.
    Q_PROPERTY(qint64 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int BorderType READ BorderType WRITE SetBorderType)
    Q_PROPERTY(qint64 SpinBackColor READ SpinBackColor WRITE SetSpinBackColor)
    Q_PROPERTY(qint64 DropBackColor READ DropBackColor WRITE SetDropBackColor)
    Q_PROPERTY(int ButtonBevel READ ButtonBevel WRITE SetButtonBevel)

public:
    enum class Kind { Date, Time };

    explicit ctDEdit(QWidget* parent = nullptr) : ctDEdit(Kind::Date, parent) {}
    explicit ctDEdit(Kind kind, QWidget* parent = nullptr);
    ~ctDEdit() override;

    Kind EditKind() const { return kind_; }

    // The shown text: "" when empty. Writing reads the text as if typed, without the
    // invalid-entry event; a text that is no date or time empties the edit.
    QString Text() const;
    void SetText(const QString& text);

    // Date edit: the day number (1 when empty; writing anything below 2 empties it, a time
    // part is dropped). Time edit: the minutes (-1 when empty; below 0 empties it, above
    // 1440 stops at 1440).
    double Value() const;
    void SetValue(double value);
    // The whole-day number of a date edit (1 when empty); 0 for a time edit.
    int DateValue() const;
    void SetDateValue(int serial);
    // The minutes of a time edit (-1 when empty); 0 for a date edit.
    int TimeValue() const;
    void SetTimeValue(int minutes);
    // The value as the last ended entry left it, without text still being typed.
    int EnteredValue() const { return value_; }

    // 0 month-day-year, 1 day-month-year, 2 year-month-day; the system's order at first.
    int EntryDateOrder() const { return dateOrder_; }
    void SetEntryDateOrder(int order);
    // Time form: 24-hour when Use24Hour, else 12-hour with " AM"/" PM" (also without
    // ShowAmPm, since a 12-hour time without its mark could not be read back).
    bool ShowAmPm() const { return showAmPm_; }
    void SetShowAmPm(bool on);
    bool Use24Hour() const { return use24Hour_; }
    void SetUse24Hour(bool on);

    // Selects `length` characters from `start` (the whole text by default).
    void SelectText(int start = 0, int length = -1, bool = true);

    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    qint64 BorderColor() const { return borderColor_; }
    void SetBorderColor(qint64 value);
    int BorderType() const { return borderType_; }
    void SetBorderType(int value);
    qint64 SpinBackColor() const { return spinBackColor_; }
    void SetSpinBackColor(qint64 value);
    qint64 DropBackColor() const { return dropBackColor_; }
    void SetDropBackColor(qint64 value);
    int ButtonBevel() const { return buttonBevel_; }
    void SetButtonBevel(int value);

    // The text forms and their reading. ParseDate gives 1 and ParseTime -1 for a text
    // that is none; `reason` then tells 1 unreadable or 2 out of range. Two-digit years
    // read as 1930 to 2029.
    static QString FormatDate(int serial, int dateOrder);
    static int ParseDate(const QString& text, int dateOrder, int* reason = nullptr);
    static QString FormatTime(int minutes, bool use24Hour);
    static int ParseTime(const QString& text, int* reason = nullptr);

signals:
    // The shown text changed (typing, or a new value).
    void Change();
    // The spin buttons or the Up/Down keys: 0 up, 1 down. The typed text is read first.
    void Spin(int direction);
    // The typed text is no date or time: 1 unreadable, 2 out of range.
    void InvalidEntry(int value);
    // The drop-down button, Alt+Down or F4 (date edits).
    void DropDown();
    // An entry ended (Enter, or the focus left) and its text was read as a date or time.
    void EntryDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Commit();  // reads the typed text; false after an invalid entry
    int Current() const;
    void Show();
    void ApplyLook();

    Kind kind_;
    QLineEdit* edit_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* drop_ = nullptr;
    int value_;  // day number or minutes
    int dateOrder_ = 0;
    bool showAmPm_ = true;
    bool use24Hour_ = false;
    QString tag_;
    qint64 borderColor_ = 0x80000010;
    int borderType_ = 1;
    qint64 spinBackColor_ = 0x8000000F;
    qint64 dropBackColor_ = 0x8000000F;
    int buttonBevel_ = 1;
};

}  // namespace vl::controls
