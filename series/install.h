#pragma once
// The series, activity and group windows as the calendar views open them.

namespace vl::series {

// Installs the windows into the calendar views' window table and the series-dates dialog
// into the shared delete command. Called once by the program (and by tests).
void InstallSeriesWindows();
void RemoveSeriesWindows();

}  // namespace vl::series
