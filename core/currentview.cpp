// The register of the calendar view shown in the main window.
#include "core/currentview.h"

namespace vl::core {

namespace {
CurrentViewGrid* g_view = nullptr;
}

CurrentViewGrid* GetCurrentViewGrid() { return g_view; }

void SetCurrentViewGrid(CurrentViewGrid* view) { g_view = view; }

void ClearCurrentViewGrid(CurrentViewGrid* view) {
    if (g_view == view) g_view = nullptr;
}

}  // namespace vl::core
