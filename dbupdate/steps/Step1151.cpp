// Step 1151: its mark.
#include "dbupdate/steps/Step1151.h"

namespace vl::dbupdate {

void Update1151(StepContext& ctx) { ctx.Mark(1151); }

}  // namespace vl::dbupdate
