// The windows of other parts the Ledgora calendar opens, reached through the scheduler's
// table of windows.
#include "practice/lgwindows.h"

#include "views/common/ViewWindows.h"

namespace vl::practice {

bool HasLGWindow(const QString& name) {
    return vl::views::HasDayWindow(name);
}

bool OpenLGWindow(const QString& name) {
    if (!HasLGWindow(name)) return false;
    vl::views::OpenDayWindow(name);
    return true;
}

}  // namespace vl::practice
