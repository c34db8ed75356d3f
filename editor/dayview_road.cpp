#include "editor/dayview_road.h"

#include "core/currentview.h"
#include "core/dezazida.h"
#include "editor/frmnore.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Modal.h"
#include "views/common/ViewWindows.h"
#include "views/day/frmsched.h"

#include <memory>

namespace vl::editor {

void InstallEditorForDayView() {
    frmnore::Roads roads = frmnore::CurrentRoads();
    roads.dropTimeSelection = [previous = roads.dropTimeSelection](int view) {
        if (view == 1) {
            if (auto* day = dynamic_cast<vl::views::day::frmsched*>(vl::core::GetCurrentViewGrid())) {
                day->ctMDay1->ClearSelection(true);
                day->ctMDay1->SetSelectedTime(-1);
            }
        } else if (previous) {
            previous(view);
        }
    };
    frmnore::SetRoads(std::move(roads));

    vl::views::SetDayWindow(QLatin1String(vl::views::win::frmnore), [](const vl::views::HandOver& h) {
        // Every opening starts from a freshly loaded window.
        auto editor = std::make_unique<frmnore>();
        if (vl::core::State().NewApptMode) editor->Preset(h.date, h.start, h.end);
        vl::ui::ShowModal(editor.get());
        return QString();
    });
}

void RemoveEditorFromDayView() {
    vl::views::SetDayWindow(QLatin1String(vl::views::win::frmnore), {});
}

}  // namespace vl::editor
