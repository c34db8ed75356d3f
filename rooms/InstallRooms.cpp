// The room windows put in place: the room view kind, the finders, the check-in windows, the day
// view's window table and the editor's room browser.
#include "rooms/InstallRooms.h"

#include "core/utilities.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Modal.h"
#include "rooms/RoomsView.h"
#include "rooms/checkin.h"
#include "rooms/finders.h"
#include "rooms/frmRoomView.h"
#include "rooms/frmfirstatype.h"
#include "rooms/frmsavail.h"
#include "shell/SchedulerView.h"
#include "shell/frmCheckedIn.h"
#include "views/common/ViewWindows.h"

#include <QApplication>
#include <QWidget>

namespace vl::rooms {

namespace {

// Hands the shell, the day view and the appointment editor the functions that open the room
// windows, and takes them back again on removal. The functions look up the main window when they
// run rather than when they are installed, so installation can come before that window exists. The
// lookup prefers the pointer kept in this function's static, which starts as null, and otherwise
// searches the application's top-level widgets.
vl::shell::ViewHost*& HostOverride() {
    static vl::shell::ViewHost* host = nullptr;
    return host;
}

}  // namespace

// Only the pointer is kept, so a host set here must be reset to nullptr before it is destroyed.
void SetRoomsHost(vl::shell::ViewHost* host) {
    HostOverride() = host;
}

// Returns nullptr when no top-level widget is a ViewHost; the openers below then pass on a null
// date box or an empty date.
vl::shell::ViewHost* RoomsHost() {
    if (HostOverride()) return HostOverride();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* host = dynamic_cast<vl::shell::ViewHost*>(w)) return host;
    return nullptr;
}

void InstallRooms() {
    using vl::views::HandOver;
    using vl::views::SetDayWindow;
    namespace win = vl::views::win;
    RegisterRoomsView();

    vl::shell::RegisterFindDialog([](QWidget* parent) -> QDialog* {
        // The parent is preferred when it is itself a host; the general lookup is only the
        // fallback.
        auto* host = dynamic_cast<vl::shell::ViewHost*>(parent);
        if (!host) host = RoomsHost();
        return new frmfinda(host ? host->DateBox() : nullptr, parent);
    });
    vl::shell::RegisterCheckedInList([]() -> vl::shell::frmCheckedIn* { return new frmCheckedInList(); });

    SetDayWindow(QLatin1String(win::frmfinda), [](const HandOver&) {
        vl::shell::ViewHost* host = RoomsHost();
        frmfinda dialog(host ? host->DateBox() : nullptr);
        vl::ui::ShowModal(&dialog);
        return QString();
    });
    SetDayWindow(QLatin1String(win::frmsavail), [](const HandOver&) {
        vl::shell::ViewHost* host = RoomsHost();
        frmsavail dialog(host ? host->CurrentDate() : QDate());
        vl::ui::ShowModal(&dialog);
        return QString();
    });
    SetDayWindow(QLatin1String(win::frmfirstatype), [](const HandOver&) {
        frmfirstatype dialog(RoomsHost());
        vl::ui::ShowModal(&dialog);
        return QString();
    });
    SetDayWindow(QLatin1String(win::frmarrivalTime), [](const HandOver&) {
        frmarrivalTime dialog;
        vl::ui::ShowModal(&dialog);
        return QString();
    });

    // The group session dialog's Browse: the rooms' day around the session's date and times.
    SetDayWindow(QStringLiteral("frmrooms"), [](const HandOver& h) {
        ProposedTime p;
        p.date = h.date;
        p.dateText = vl::core::ShortDateText(h.date);
        p.start = h.start;
        p.end = h.end;
        // Parented to the modal dialog that is open at this moment, so the room view opens on top
        // of it.
        frmRoomView view(p, QApplication::activeModalWidget());
        vl::ui::ShowModal(&view);
        return QString();
    });

    // Starts from the current set and changes one member, so the editor's other roads stay as they
    // were.
    vl::editor::frmnore::Roads roads = vl::editor::frmnore::CurrentRoads();
    roads.roomBrowser = [](vl::editor::frmnore& editor) {
        vl::ui::BusyPointer busy;
        ProposedTime p;
        p.dateText = editor.ctedate->Text();
        p.date = vl::controls::SerialToDate(editor.ctedate->DateValue());
        p.start = editor.ctstart->TimeValue();
        p.end = editor.ctend->TimeValue();
        frmRoomView view(p, &editor);
        // The busy pointer covers building the view only. Without this call it would last until
        // the modal window closed, because the object lives to the end of the function.
        busy.Restore();
        vl::ui::ShowModal(&view);
    };
    vl::editor::frmnore::SetRoads(std::move(roads));
}

// Empty functions take the place of the registered ones; in the editor only the room browser is
// cleared.
void RemoveRooms() {
    namespace win = vl::views::win;
    vl::shell::RegisterView(vl::shell::ViewKind::Rooms, {});
    vl::shell::RegisterFindDialog({});
    vl::shell::RegisterCheckedInList({});
    for (const char* name : {win::frmfinda, win::frmsavail, win::frmfirstatype, win::frmarrivalTime})
        vl::views::SetDayWindow(QLatin1String(name), {});
    vl::views::SetDayWindow(QStringLiteral("frmrooms"), {});
    vl::editor::frmnore::Roads roads = vl::editor::frmnore::CurrentRoads();
    roads.roomBrowser = nullptr;
    vl::editor::frmnore::SetRoads(std::move(roads));
}

}  // namespace vl::rooms
