#pragma once
// The practice-management and laboratory-ordering step: link identifier and switch
// columns on the practice, provider, user, patient, appointment and note tables, the
// laboratory-ordering audit table, the all-users preferences of both links and of
// "Vocabularies", the HL7 staging tables, the laboratory-interface list and the split
// function CVI_SimpleSplit. No version number and no SchemaInfo mark: every change has
// its own guard, so the step runs on every update and adds only what is missing.

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

void UpdateForOpenandLabs(StepContext& ctx);

QString LabOrderingAuditLogTable();
// Create-if-missing text of Lab_Interfaces with its two interface rows.
QString LabInterfacesTable();
// Kind 1: the creation text of the table function dbo.CVI_SimpleSplit(data, delimiter)
// returning (Id, Item); any other kind: "".
QString DxReturnSQL(const int& kind);

namespace service_keys {
// Host of the practice-management service's web site ([Services] PMSHost). Without it the
// three address preferences are left for a later run.
inline constexpr const char* kPMSHost = "PMSHost";
}  // namespace service_keys

}  // namespace vl::dbupdate
