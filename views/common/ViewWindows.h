#pragma once
// The windows of other parts of the scheduler that the calendar views open (the appointment
// editor, the group, activity and series dialogs, the searches, notes, reports and lists).
// Each window's library installs its opener here; a view keeps the menu item of a window
// that has no opener disabled, and never opens what is not installed.

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QObject;

namespace vl::print {
class VSPrinter;
}

namespace vl::views {

// Window names, as the windows call themselves.
namespace win {
inline constexpr auto frmnore = "frmnore";              // appointment editor
inline constexpr auto frmgrptx = "frmgrptx";            // group session editor
inline constexpr auto frmactsc = "frmactsc";            // activity scheduler
inline constexpr auto frmDeleteEvent = "frmDeleteEvent";// activity delete
inline constexpr auto frmRecurAppt = "frmRecurAppt";    // repeating appointment
inline constexpr auto frmfinda = "frmfinda";            // find appointments
inline constexpr auto frmsavail = "frmsavail";          // search by opening
inline constexpr auto frmfirstatype = "frmfirstatype";  // search by appointment type
inline constexpr auto frmarrivalTime = "frmarrivalTime";// arrival time (check-in)
inline constexpr auto frmmsdApt = "frmmsdApt";          // missed-appointment note
inline constexpr auto frmSNoteType = "frmSNoteType";    // note-type chooser
inline constexpr auto frmpappt = "frmpappt";            // appointment slip
inline constexpr auto frmschrpt = "frmschrpt";          // report window
inline constexpr auto frmabook = "frmabook";            // address book
inline constexpr auto frmlocs = "frmlocs";              // name-list editor
inline constexpr auto frmapttypes = "frmapttypes";      // appointment types
inline constexpr auto frmholidays = "frmholidays";      // holiday list
inline constexpr auto frmExportHTML = "frmExportHTML";  // HTML export of the shown days
inline constexpr auto frmiCalExport = "frmiCalExport";  // iCalendar export
}  // namespace win

// What a calendar view (day, week, all providers) presets in a window before its modal show. The scheduler state
// carries the rest (EditorEntryKind, NewApptMode, EditApptKey, GroupEventKey, ...).
struct HandOver {
    int start = -1;  // ctstart, minutes
    int end = -1;    // ctend, minutes
    QDate date;      // ctedate: the date the view shows
    // Group session editor, existing session.
    std::int32_t key = 0;  // the session's appointments.nkeyid
    int groupId = 0;       // the session's stored group (AppointmentsGroup.GroupId)
    QString groupName;     // the item text
    QString location;
    QString note;          // field 2 of the item tag
    int roomId = 0;        // 0: the room list stays as loaded
    // The all-providers view: the provider of the column in use ("" in the other views).
    QString providerId;
    QString providerName;
    // The exports of the week view: the days shown from `date`, and the selected entry.
    int days = 0;
    std::int32_t selectedKey = 0;
    // The week view's HTML export: the view's print engine to fill, and what adds an
    // entry's service row (table format, CapptNote, shaded) under the entry's row.
    vl::print::VSPrinter* printer = nullptr;
    std::function<void(const QString&, const QString&, bool)> addRows;
};

// Shows the window modally with the hand-over; returns the window's answer tag ("Selected"
// from the activity delete when the attendees are to be picked; "" otherwise).
using WindowOpener = std::function<QString(const HandOver&)>;

// Installs (or, with an empty opener, removes) a window.
void SetDayWindow(const QString& name, WindowOpener opener);
bool HasDayWindow(const QString& name);
// Opens an installed window; "" when none is installed.
QString OpenDayWindow(const QString& name, const HandOver& handOver = {});
// Calls `changed` after every install or removal for as long as `context` lives, so that
// menu items follow windows installed after the view was built.
void WhenDayWindowsChange(QObject* context, std::function<void()> changed);

// The View menu's item of the view itself: checked, and choosing it changes nothing.
void MarkShownView(QAction* item);

// A menu item that opens a window stays disabled while the window is not installed.
void NeedsWindow(QAction* item, const char* window);
// Enables an item when its rule allows it and its window is there; the rule is kept for
// FollowWindowTable.
void EnableItem(QAction* item, bool on);
// Sets every window item among the owner's children by its rule and window, now and after
// every later install or removal.
void FollowWindowTable(QObject* owner);

}  // namespace vl::views
