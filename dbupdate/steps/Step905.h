#pragma once
// Step 905: about thirty columns of the base schema, SessionSignatures, ICD9CMDiagnosis and
// diag_icd, four all-users preferences and the ICD note section, the 2013 service codes
// and the ICD-9 code list; marks 905 and 906.

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

void Update905(StepContext& ctx);

QString SessionSignaturesSQL();  // create-if-missing
QString ICDTable();
QString DiagICDTable();

// Settings of the update program that hold the host names of the two information
// searches (section [Services]); a row whose setting is empty is left out and inserted by
// a later run once the setting is there.
namespace service_keys {
inline constexpr const char* kRxInfoHost = "RxInfoHost";
inline constexpr const char* kLabInfoHost = "LabInfoHost";
}  // namespace service_keys

// The RxInfo and LabInfo addresses for those settings ("" when the setting is empty).
QString RxInfoAddress(const StepContext& ctx);
QString LabInfoAddress(const StepContext& ctx);

}  // namespace vl::dbupdate
