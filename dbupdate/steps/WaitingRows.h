#pragma once
// The rows made of installation settings (service hosts and accounts, the laboratory's
// support contact). A step leaves such a row out while its setting is empty; since the 9.x
// steps run only once, these rows are added by every pass once the setting is given.

#include "dbupdate/runner/Runner.h"

namespace vl::dbupdate {

namespace service_keys {
inline constexpr const char* kLabSupportContact = "LabSupportContact";  // Lab_Interfaces row 2
}  // namespace service_keys

// Each row is inserted only when no row of its category and detail exists for any user
// (a row an administrator changed or removed on purpose is for him to keep); the support
// contact is written only while the laboratory row has none.
void AddRowsWaitingForSettings(StepContext& ctx);

}  // namespace vl::dbupdate
