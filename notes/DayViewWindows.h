#pragma once
// Puts the report window, the appointment slip, the missed-appointment note and the
// note-type chooser into the day view's window table (called once at start-up).

namespace vl::notes {

void InstallOutputAndNotesForDayView();

}  // namespace vl::notes
