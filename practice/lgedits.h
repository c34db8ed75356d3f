#pragma once
// The date and time edits of the Ledgora dialogs: the spin buttons step a day or a minute
// (a time stays within 0 to 1440), and a text that is no date or time empties the edit.

namespace vl::controls {
class ctDEdit;
}

namespace vl::practice {

void WireDateTimeEdit(vl::controls::ctDEdit* edit, bool isTime);

}  // namespace vl::practice
