#pragma once
// Step 960: only the marks 960 and 961.

#include "dbupdate/runner/Runner.h"

namespace vl::dbupdate {

void Update960(StepContext& ctx);

}  // namespace vl::dbupdate
