// The month calendar: the picked date as a day number, and the drop-down under a date edit.
#include "platform/controls/ctDate.h"

#include "platform/controls/ctDateSerial.h"
#include "platform/ui/Clock.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace vl::controls {

ctDate::ctDate(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(true);
    // Days before 1900-01-01 cannot be picked, so PickedDate stays at 2 or above, clear of the
    // numbers a date edit takes for "no date".
    calendar_->setMinimumDate(SerialToDate(kFirstDateSerial));
    calendar_->setSelectedDate(vl::ui::Today());
    layout->addWidget(calendar_);
    setFocusProxy(calendar_);
    // Qt raises clicked and activated for mouse and keyboard picks and not for setSelectedDate,
    // which keeps presetting from code silent.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate&) { emit DatePicked(); });
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate&) { emit DatePicked(); });
}

int ctDate::PickedDate() const { return DateToSerial(calendar_->selectedDate()); }

void ctDate::SetPickedDate(int serial) {
    const QDate d = SerialToDate(serial);
    if (!d.isValid()) return;
    // Holds back the calendar's own signals, such as selectionChanged, while the date and the page
    // are set.
    const QSignalBlocker block(calendar_);
    calendar_->setSelectedDate(d);
    calendar_->setCurrentPage(d.year(), d.month());
}

int ctDate::PickedYear() const { return calendar_->selectedDate().year(); }
int ctDate::PickedMonth() const { return calendar_->selectedDate().month(); }
int ctDate::PickedDay() const { return calendar_->selectedDate().day(); }

void ctDate::DropDown() {
    const QDate d = calendar_->selectedDate();
    // The user may have paged to another month without picking a day; this turns back to the month
    // of the picked date.
    calendar_->setCurrentPage(d.year(), d.month());
    raise();
    // A calendar the window keeps hidden is left without the focus.
    if (isVisible()) calendar_->setFocus(Qt::PopupFocusReason);
}

}  // namespace vl::controls
