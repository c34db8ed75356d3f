#pragma once
// Step 1200: the tables of PDF forms, medical decision-making, note review, signature
// messages, announcements, agency documents, dashboards, task reminders, holidays, chat
// and families of patients; five wider columns; new columns; thirty user-defined patient
// fields; the religion value; four preference defaults; the data fix-ups; mark 1200.

#include "dbupdate/runner/Runner.h"

namespace vl::dbupdate {

void Update1200(StepContext& ctx);

}  // namespace vl::dbupdate
