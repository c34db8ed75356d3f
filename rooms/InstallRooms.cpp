#include "rooms/InstallRooms.h"

#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Modal.h"
#include "rooms/RoomsView.h"
#include "rooms/frmRoomView.h"
#include "shell/SchedulerView.h"

#include <QApplication>
#include <QWidget>

namespace vl::rooms {

namespace {

vl::shell::ViewHost*& HostOverride() {
    static vl::shell::ViewHost* host = nullptr;
    return host;
}

}  // namespace

void SetRoomsHost(vl::shell::ViewHost* host) {
    HostOverride() = host;
}

vl::shell::ViewHost* RoomsHost() {
    if (HostOverride()) return HostOverride();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* host = dynamic_cast<vl::shell::ViewHost*>(w)) return host;
    return nullptr;
}

void InstallRooms() {
    RegisterRoomsView();

    vl::editor::frmnore::Roads roads = vl::editor::frmnore::CurrentRoads();
    roads.roomBrowser = [](vl::editor::frmnore& editor) {
        vl::ui::BusyPointer busy;
        ProposedTime p;
        p.dateText = editor.ctedate->Text();
        p.date = vl::controls::SerialToDate(editor.ctedate->DateValue());
        p.start = editor.ctstart->TimeValue();
        p.end = editor.ctend->TimeValue();
        frmRoomView view(p, &editor);
        busy.Restore();
        vl::ui::ShowModal(&view);
    };
    vl::editor::frmnore::SetRoads(std::move(roads));
}

void RemoveRooms() {
    vl::shell::RegisterView(vl::shell::ViewKind::Rooms, {});
    vl::editor::frmnore::Roads roads = vl::editor::frmnore::CurrentRoads();
    roads.roomBrowser = nullptr;
    vl::editor::frmnore::SetRoads(std::move(roads));
}

}  // namespace vl::rooms
