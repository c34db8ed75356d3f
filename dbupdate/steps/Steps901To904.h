#pragma once
// The first four steps of the 9.x chain: SchemaInfo and the courtesy-call fields (901),
// the courtesy-call result codes (902), AuditLog_Tmp and the audit switch (903),
// User_Preferences, a provider column and two column widths (904).

#include "dbupdate/runner/Runner.h"

#include <QString>
#include <vector>

namespace vl::dbupdate {

void Update901(StepContext& ctx);
void Update902(StepContext& ctx);
void Update903(StepContext& ctx);
void Update904(StepContext& ctx);

// Creation texts of the tables these steps make.
QString SchemaInfoTable();
QString CourtesyCallsTable();
QString AuditLogTmpTable();
QString UserPrefsTable();  // create-if-missing: does nothing when User_Preferences exists

// The settings of the update program that step 904's preference rows are made of
// (section [Services] of the installation settings). A row whose setting is empty is
// left out; a later run inserts it once the setting is there.
namespace service_keys {
inline constexpr const char* kDr1StHost1 = "Dr1StCertHost1";
inline constexpr const char* kDr1StHost2 = "Dr1StCertHost2";
inline constexpr const char* kNewCropPreProdHost = "NewCropPreProdHost";
inline constexpr const char* kNewCropProdHost = "NewCropProdHost";
inline constexpr const char* kNewCropPreProdAccount = "NewCropPreProdAccount";
}  // namespace service_keys

struct PreferenceSeed {
    QString detail;
    QString value;  // "" also for the rows that are shipped empty
    bool available; // false: its setting is missing, the row is left out
    bool fromSetting = false;  // made of an installation setting (added by any later run)
};
// The twelve "Interfaces" rows of step 904, in their order.
std::vector<PreferenceSeed> InterfacePreferenceSeeds(const StepContext& ctx);

}  // namespace vl::dbupdate
