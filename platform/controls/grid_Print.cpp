#include "platform/controls/grid_Core.h"

namespace vl::controls {

bool GridCore::PrintSchedule() { return false; }

}  // namespace vl::controls
