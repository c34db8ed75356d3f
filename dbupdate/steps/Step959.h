#pragma once
// Step 959: two note preferences and the table of patient alerts.

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

void Update959(StepContext& ctx);

QString PatientAlertsTable();

}  // namespace vl::dbupdate
