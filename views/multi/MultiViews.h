#pragma once
// The week, month and all-providers views as the main window hosts them.

namespace vl::views::multi {

// Registers the three views with the main window, and the roads of the appointment editor
// back into the week and all-providers grids (the column's provider, the dropped selection).
void RegisterMultiViews();
void UnregisterMultiViews();

}  // namespace vl::views::multi
