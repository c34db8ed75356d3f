// The current date: the date box and its drop-down calendar, the task pane's calendar, and the
// steps back and forward by the shown view's day, week or month.
#include "shell/mdisched.h"

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"

#include <QLocale>

namespace vl::shell {

using namespace vl::ui;
using vl::core::State;

QDate mdisched::CurrentDate() const {
    // What the box shows as entered: a date still being typed is no current date yet.
    return vl::controls::SerialToDate(txtdate->EnteredValue());
}

void mdisched::SetCurrentDate(const QDate& date) {
    txtdate->SetDateValue(vl::controls::DateToSerial(date));
}

void mdisched::cycledate(int direction) {
    BusyPointer busy;
    if (!view_ || direction < 0 || direction > 2) return;
    if (direction < 2) {
        const int sign = direction == 0 ? -1 : 1;
        QDate date = CurrentDate();
        if (!date.isValid()) date = Today();
        view_->PrepareNavigation();
        switch (view_->Step()) {
        case DateStep::Day:
            date = date.addDays(sign);
            break;
        case DateStep::Week: {
            const QDate first = view_->FirstShownDate();
            date = (first.isValid() ? first : date).addDays(7 * sign);
            break;
        }
        case DateStep::Month:
            // A calendar month: January 31 goes to the end of February.
            date = date.addMonths(sign);
            break;
        }
        SetCurrentDate(date);
    }
    ReloadView();
}

void mdisched::ReloadView() {
    // A date still being typed counts only once its entry ends: the box shows what is shown.
    if (CurrentDate().isValid()) SetCurrentDate(CurrentDate());
    ctDate1->SetPickedDate(txtdate->DateValue());
    shownDate_ = CurrentDate();
    SSPanel2->setText(QLocale::system().toString(shownDate_, QLocale::LongFormat));
    if (view_) view_->Reload();
}

void mdisched::ctDate1_DatePicked() {
    txtdate->SetDateValue(ctDate1->PickedDate());
    if (view_) ReloadView();
}

void mdisched::txtdate_EntryDone() {
    if (!view_ || CurrentDate() == shownDate_) return;
    cycledate(2);
}

void mdisched::txtdate_InvalidEntry(int) {
    // The box goes back to the shown day before the user is told, so that nothing reads
    // the refused text meanwhile.
    const QString typed = txtdate->Text();
    SetCurrentDate(shownDate_.isValid() ? shownDate_ : Today());
    txtdate->SelectText();
    MsgBox(QStringLiteral("\"%1\" is not a valid date. Enter the date as %2.")
               .arg(typed, State().DateOrder == 1   ? QStringLiteral("dd/mm/yyyy")
                           : State().DateOrder == 2 ? QStringLiteral("yyyy/mm/dd")
                                                    : QStringLiteral("mm/dd/yyyy")),
           vbExclamation, QStringLiteral("Invalid Date"));
}

void mdisched::txtdate_Spin(int direction) {
    if (!view_) return;
    const QDate date = CurrentDate().isValid() ? CurrentDate() : Today();
    SetCurrentDate(date.addDays(direction == 0 ? 1 : -1));
    cycledate(2);
}

void mdisched::txtdate_DropDown() {
    if (!dropCalendar_) {
        dropCalendar_ = new vl::controls::ctDate(this);
        dropCalendar_->setObjectName(QStringLiteral("txtdateCalendar"));
        dropCalendar_->setWindowFlags(Qt::Popup);
        connect(dropCalendar_, &vl::controls::ctDate::DatePicked, this, [this] {
            dropCalendar_->hide();
            SetCurrentDate(vl::controls::SerialToDate(dropCalendar_->PickedDate()));
            if (view_ && CurrentDate() != shownDate_) cycledate(2);
        });
    }
    dropCalendar_->SetPickedDate(txtdate->DateValue() >= 2 ? txtdate->DateValue() : vl::controls::DateToSerial(Today()));
    dropCalendar_->adjustSize();
    dropCalendar_->move(txtdate->mapToGlobal(QPoint(0, txtdate->height())));
    dropCalendar_->show();
    dropCalendar_->DropDown();
}

}  // namespace vl::shell
