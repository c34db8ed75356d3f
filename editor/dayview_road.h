#pragma once
// The editor as the day view's "frmnore" window.

namespace vl::editor {

// Installs the appointment editor into the day view's window table and its roads back into
// the day view's grid. Called once by the program (and by tests) before the day view opens.
void InstallEditorForDayView();
void RemoveEditorFromDayView();

}  // namespace vl::editor
