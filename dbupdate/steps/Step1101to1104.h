#pragma once
// Steps 1101 to 1104: marks 1101 and 1103, the note styles of the note types (1102), and
// the user-form field, treatment-planner, settings and session columns with the outcome
// test names and the links of ICD-9 code 314.01 (1104).

#include "dbupdate/runner/Runner.h"

namespace vl::dbupdate {

void Update1101(StepContext& ctx);
void Update1102(StepContext& ctx);
void Update1103(StepContext& ctx);
void Update1104(StepContext& ctx);

// The symptom and goal that ICD-10 rows of ICD-9 code 314.01 are linked to.
inline constexpr int kAdhdSymptomId = 9;
inline constexpr int kAdhdGoalId = 13;

}  // namespace vl::dbupdate
