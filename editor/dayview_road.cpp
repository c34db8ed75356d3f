// The editor's install into the calendar views: its opener in their window table, and its
// roads back into the shown grid (the column's provider, the time selection a cancel drops).
#include "editor/dayview_road.h"

#include "core/currentview.h"
#include "core/dezazida.h"
#include "editor/frmnore.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Modal.h"
#include "views/common/GridForm.h"
#include "views/common/ViewWindows.h"

#include <memory>

namespace vl::editor {

void InstallEditorForDayView() {
    frmnore::Roads roads = frmnore::CurrentRoads();
    // The all-providers view answers the provider of its chosen column; the other grids none.
    roads.columnProvider = [previous = roads.columnProvider](QString& id, QString& name) {
        if (auto* grid = dynamic_cast<vl::views::GridForm*>(vl::core::GetCurrentViewGrid()))
            return grid->ColumnProvider(id, name);
        return previous ? previous(id, name) : false;
    };
    // The day (1), week (2) and all-providers (4) grids.
    roads.dropTimeSelection = [previous = roads.dropTimeSelection](int view) {
        if (view == 1 || view == 2 || view == 4) {
            if (auto* grid = dynamic_cast<vl::views::GridForm*>(vl::core::GetCurrentViewGrid())) {
                grid->ctMDay1->ClearSelection(true);
                grid->ctMDay1->SetSelectedTime(-1);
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
