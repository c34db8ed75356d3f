#pragma once
// Step 1151: its mark only.

#include "dbupdate/runner/Runner.h"

namespace vl::dbupdate {

void Update1151(StepContext& ctx);

}  // namespace vl::dbupdate
