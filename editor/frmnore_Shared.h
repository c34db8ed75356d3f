#pragma once
// What the editor window's source files share: the last minute of a day, and the roads the
// calling views installed.

#include "editor/frmnore.h"

namespace vl::editor {

constexpr int kLastMinute = 1440;

frmnore::Roads& RoadsStore();

}  // namespace vl::editor
