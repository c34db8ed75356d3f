#include "practice/lgwindows.h"

#include "views/day/DayWindows.h"

namespace vl::practice {

bool HasLGWindow(const QString& name) {
    return vl::views::day::HasDayWindow(name);
}

bool OpenLGWindow(const QString& name) {
    if (!HasLGWindow(name)) return false;
    vl::views::day::OpenDayWindow(name);
    return true;
}

}  // namespace vl::practice
