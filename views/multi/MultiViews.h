#pragma once
// The week, month and all-providers views as the main window hosts them.

namespace vl::views::multi {

// Registers the three views with the main window.
void RegisterMultiViews();
void UnregisterMultiViews();

}  // namespace vl::views::multi
