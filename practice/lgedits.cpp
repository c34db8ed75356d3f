#include "practice/lgedits.h"

#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"

namespace vl::practice {

using vl::controls::ctDEdit;

void WireDateTimeEdit(ctDEdit* edit, bool isTime) {
    QObject::connect(edit, &ctDEdit::Spin, edit, [edit, isTime](int direction) {
        if (isTime) {
            const int t = edit->TimeValue();
            if (t < 0) return;
            if (direction == 0 && t < 1440) edit->SetTimeValue(t + 1);
            if (direction == 1 && t >= 1) edit->SetTimeValue(t - 1);
        } else {
            const QDate d = vl::controls::SerialToDate(edit->DateValue());
            if (!d.isValid()) return;
            if (direction == 0) edit->SetDateValue(vl::controls::DateToSerial(d.addDays(1)));
            if (direction == 1) edit->SetDateValue(vl::controls::DateToSerial(d.addDays(-1)));
        }
    });
    QObject::connect(edit, &ctDEdit::InvalidEntry, edit, [edit, isTime](int) {
        edit->SetValue(isTime ? -1 : vl::controls::kEmptyDateSerial);
        edit->SelectText(0, isTime ? 5 : 10);
    });
}

}  // namespace vl::practice
