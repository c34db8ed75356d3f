#pragma once
// The windows of other parts of the scheduler that the Ledgora calendar opens: the report
// window (the Ledgora schedule report) and the note-type chooser. They are reached through
// the scheduler's one table of windows, so the commands stay disabled until they exist.

#include <QString>

namespace vl::practice {

inline constexpr auto kLGReportWindow = "frmschrpt";
inline constexpr auto kNoteTypeWindow = "frmSNoteType";

bool HasLGWindow(const QString& name);
// Shows the window modally; false when it is not installed.
bool OpenLGWindow(const QString& name);

}  // namespace vl::practice
