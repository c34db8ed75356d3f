// Step 960: the marks 960 and 961.
#include "dbupdate/steps/Step960.h"

namespace vl::dbupdate {

void Update960(StepContext& ctx) {
    ctx.Mark(960);
    ctx.Mark(961);
}

}  // namespace vl::dbupdate
