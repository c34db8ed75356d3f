#pragma once
// The month calendar the windows drop under a date edit or keep in the task pane. It holds
// one picked date as a day number (see ctDateSerial.h). Only a pick by the user raises
// DatePicked; presetting PickedDate from code does not, so a window can keep a date edit
// and the calendar in step without the two calling each other back.

#include <QString>
#include <QWidget>

class QCalendarWidget;

namespace vl::controls {

class ctDate : public QWidget {
    Q_OBJECT

public:
    explicit ctDate(QWidget* parent = nullptr);

    // The picked date (today until one is set or picked). Writing a number that is no
    // date (below 2) keeps the picked date.
    int PickedDate() const;
    void SetPickedDate(int serial);
    int PickedYear() const;
    int PickedMonth() const;
    int PickedDay() const;

    // Opens the calendar on its own picked date: shows that month and takes the focus.
    // Whether the calendar is shown at all is the window's choice (Visible).
    void DropDown();

    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

signals:
    // The user picked a date (a click on a day, or Enter); PickedDate holds it.
    void DatePicked();

private:
    QCalendarWidget* calendar_ = nullptr;
    QString tag_;
};

}  // namespace vl::controls
