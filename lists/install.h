#pragma once
// The list windows as windows of the calendar views (their File menus open them).

namespace vl::lists {

// Installs frmlocs, frmapttypes, frmholidays and frmabook into the views' window table.
// Called once by the program (and by tests) before a view opens.
void InstallListWindows();
void RemoveListWindows();

}  // namespace vl::lists
