#pragma once
// Puts the room scheduler, the searches and the check-in windows where the rest of the
// scheduler opens them: the room view kind of the main window, its Find command and
// checked-in list, the day view's window table and the appointment editor's room browser.

namespace vl::shell {
class ViewHost;
}

namespace vl::rooms {

// Called once by the program before the main window loads.
void InstallRooms();
void RemoveRooms();

// The main window the day view's windows work on (its date box, its checked-in list). By
// default the program's main window is found among the top-level windows; tests set their
// own (nullptr returns to the default).
void SetRoomsHost(vl::shell::ViewHost* host);
vl::shell::ViewHost* RoomsHost();

}  // namespace vl::rooms
