#pragma once
// The editor as the calendar views' "frmnore" window, and its roads back into their grids.

namespace vl::editor {

// Installs the appointment editor into the calendar views' window table and its roads back
// into the grid of the view shown (day, week, all providers). Called once by the program
// (and by tests) before the views open.
void InstallEditorForDayView();
void RemoveEditorFromDayView();

}  // namespace vl::editor
