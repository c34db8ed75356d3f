#pragma once
// Step 1100: the treatment-planner tables and library, the treatment-planner note
// sections, the pick lists, signature, patient, settings and diagnosis columns, twelve
// preference defaults, the ICD-10 favourites and three changes of the master database;
// mark 1100.
//
// Also the small guarded changes that the 11.x and 12.x steps share.

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

void Update1100(StepContext& ctx);

QString PickListTable();
QString ICD10FavoritesTable();
QString WPPTable();
// The 25 default pick-list items in one statement, no guard of its own.
void AddPickListItems(StepContext& ctx);

// Settings of the installation ([Services]) that the 11.x and 12.x steps read.
namespace service_keys {
inline constexpr const char* kSignHost = "SignHost";                  // Notes/SignURL
inline constexpr const char* kRemoteSupportHost = "RemoteSupportHost";  // Interface/RemoteURL
inline constexpr const char* kMedLinePlusHost = "MedLinePlusHost";      // Interfaces/MedLinePlusURL
inline constexpr const char* kPQRSPartnerName = "PQRSProPartnerName";
inline constexpr const char* kPQRSPartnerPassword = "PQRSProPartnerPassword";
}  // namespace service_keys

namespace steps11 {

// The product connection, or DbError under the failure rule when there is none.
vl::db::Connection& Product(const StepContext& ctx);

// Adds a nullable column without default when the table does not have it.
void AddColumnWhenMissing(const StepContext& ctx, const QString& table, const QString& column, const QString& type);

// An all-users preference row, inserted when no row of that category and detail exists
// for any user. `lastModAdmin`: UP_LastModUid "admin"; otherwise only the named columns.
void AddAllUsersPreference(const StepContext& ctx, const QString& category, const QString& detail,
                           const QString& value, bool lastModAdmin = true);

// Gives a column a new type (and null rule). Nothing happens when the column has them
// already. Views that use the column (and the views built on those) are dropped and
// created again around the change, in one transaction, since the server refuses to change
// a column under a view. `type` is "varchar(n)" or "text".
void ChangeColumnType(const StepContext& ctx, const QString& table, const QString& column, const QString& type,
                      bool notNull = false);

}  // namespace steps11

}  // namespace vl::dbupdate
