// The signed-in user's saved choice of Ledgora providers: read, made empty on a first visit,
// and stored as the calendar is left.
#include "practice/lgprefs.h"

#include "core/dezazida.h"

namespace vl::practice {

namespace {

// Category and detail together pick out the preference row. Load, insert and save must use the
// same pair, or a stored choice would not be found again.
const QString kPrefCategory = QStringLiteral("Interfaces");
const QString kPrefDetail = QStringLiteral("ZEVaduvarurLGTherapistList");

}  // namespace

QString LoadLGTherapistList() {
    const QString& user = vl::core::State().UserId;
    // The user id is matched without regard to case, so "p1" finds the row of "P1". If several
    // live rows match, the one with the lowest UP_ID answers.
    vl::db::Recordset rs = vl::core::MainDb().Query(
        QStringLiteral("SELECT UP_PD_Value FROM User_Preferences WHERE lower(UP_UserID) = lower(?) "
                       "AND UP_Pref_Category = ? AND UP_Pref_Detail = ? AND UP_DateDeleted IS NULL ORDER BY UP_ID LIMIT 1"),
        {user, kPrefCategory, kPrefDetail});
    if (rs.RecordCount() > 0) return rs.Text("UP_PD_Value");
    // The row is made now because SaveLGTherapistList only updates.
    vl::core::MainDb().Execute(
        QStringLiteral("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                       "UP_DateCreated) VALUES (?, ?, ?, '', LOCALTIMESTAMP)"),
        {user, kPrefCategory, kPrefDetail});
    return QString();
}

// Without a live row the UPDATE changes nothing and raises no error, so LoadLGTherapistList must
// have run for this user before.
void SaveLGTherapistList(const QString& ids) {
    vl::core::MainDb().Execute(
        QStringLiteral("UPDATE User_Preferences SET UP_PD_Value = ? WHERE lower(UP_UserID) = lower(?) "
                       "AND UP_Pref_Category = ? AND UP_Pref_Detail = ? AND UP_DateDeleted IS NULL"),
        {ids, vl::core::State().UserId, kPrefCategory, kPrefDetail});
}

}  // namespace vl::practice
