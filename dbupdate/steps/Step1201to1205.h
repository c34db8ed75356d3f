#pragma once
// Steps 1201 to 1205: the provider's nadean column (1201); the appointment stamps, the
// agency-forms switch, the F54 title and the form-field index (1202); marks 1203 and 1205.

#include "dbupdate/runner/Runner.h"

namespace vl::dbupdate {

void Update1201(StepContext& ctx);
void Update1202(StepContext& ctx);
void Update1203(StepContext& ctx);
void Update1205(StepContext& ctx);

inline constexpr const char* kF54Title =
    "Psychological and behavioral factors associated with disorders or diseases classified elsewhere";
inline constexpr const char* kF54Misspelled =
    "Psycological and behavioral factors associated with disorders or diseases classified elsewhere";

}  // namespace vl::dbupdate
