#pragma once
// The date and time edits of the Ledgora dialogs: the spin buttons step a day or a minute
// (a time stays within 0 to 1440), and a text that is no date or time empties the edit.

class QGridLayout;
class QWidget;

namespace vl::controls {
class ctDEdit;
class ctNEdit;
}  // namespace vl::controls

namespace vl::practice {

class frmLGAppts;

void WireDateTimeEdit(vl::controls::ctDEdit* edit, bool isTime);

// The "Date [ ] at [ ] for [ ] minutes" line of the appointment and event dialogs.
struct WhenEdits {
    vl::controls::ctDEdit* date = nullptr;
    vl::controls::ctDEdit* start = nullptr;
    vl::controls::ctNEdit* duration = nullptr;
};
WhenEdits AddWhenLine(QGridLayout* grid, int row, QWidget* parent);
// A new entry's date, start and length from the calendar's shown grid and its selection
// (in the week grid the date of the selected day column).
void PresetFromSelection(const frmLGAppts& calendar, const WhenEdits& when);

}  // namespace vl::practice
