// The room scheduler as a view of the main window: its window, reload, date step, printout,
// grid options and menus.
#include "rooms/RoomsView.h"

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDays.h"
#include "rooms/frmrooms.h"

#include <QMenu>

namespace vl::rooms {

// Fits the room window into the main window's view interface: it owns the form and passes reloads,
// focus, printing, grid options and menus on to it. The host is held by reference and must outlive
// the view.
RoomsView::RoomsView(vl::shell::ViewHost& host) : host_(host), form_(std::make_unique<frmrooms>(host)) {}

RoomsView::~RoomsView() = default;

QWidget* RoomsView::Window() {
    return form_.get();
}

void RoomsView::Reload() {
    if (!loaded_) {
        // Set before Load, so a reload triggered from within it takes the later path instead of
        // loading twice.
        loaded_ = true;
        form_->Load();
        return;
    }
    // Without a date box in the host, the form keeps its own date and only the rooms are reloaded.
    if (vl::controls::ctDEdit* box = host_.DateBox()) form_->txtdate->SetDateValue(box->DateValue());
    form_->LoadRooms();
}

void RoomsView::PrepareNavigation() {
    form_->ctDays1->setFocus();
}

void RoomsView::printS() {
    form_->printS();
}

bool RoomsView::ApplyGridOptions(const vl::shell::GridOptions& o) {
    vl::controls::ctDays& g = *form_->ctDays1;
    const int unit = vl::core::State().TimeUnit;
    // The grid takes a code, not minutes: 15 gives 2, 60 gives 4, and any other unit, such as 10
    // or 30, gives 3.
    g.SetTimeInterval(unit == 15 ? 2 : unit == 60 ? 4 : 3);
    g.SetWorkStart(o.workStart);
    g.SetViewStart(o.viewStart);
    g.SetWorkEnd(o.workEnd);
    g.SetViewEnd(o.viewEnd);
    g.SetUse24Hour(o.use24Hour);
    g.SetTopTime(o.scrollToTime);
    return true;
}

QList<QMenu*> RoomsView::MenuBar() {
    return {form_->mnuFileMenu, form_->mnuSchedule, form_->mnuViewMenu, form_->mnuHelpMenu};
}

void RegisterRoomsView() {
    vl::shell::RegisterView(vl::shell::ViewKind::Rooms,
                            [](vl::shell::ViewHost& host) -> std::unique_ptr<vl::shell::SchedulerView> {
                                return std::make_unique<RoomsView>(host);
                            });
}

}  // namespace vl::rooms
