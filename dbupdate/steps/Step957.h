#pragma once
// Step 957: a wider status of ICD-10 diagnoses and a number for every message.

#include "dbupdate/runner/Runner.h"

namespace vl::dbupdate {

void Update957(StepContext& ctx);

}  // namespace vl::dbupdate
