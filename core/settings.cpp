// The profile-string files, the per-user preferences with their site defaults and saving, and
// the site's switches read from Settings.
#include "core/settings.h"

#include "platform/ui/MsgBox.h"
#include "platform/win/ProfileString.h"

namespace vl::core {

using vl::db::DbError;
using vl::db::Params;

// Reads and saves settings from two sources, profile files and database tables. GetPreference asks
// LookupPreference for the user's row or the site default and turns to the profile file only when
// neither exists. SavePreference writes the user's own row under a lock. The two readers of
// Settings take one row each, one storing its value in the shared state and the other returning
// it. Database failures are shown to the user, except in LookupPreference, which hands the error
// text to its caller.
QString ReadIniString(const QString& file, const QString& section, const QString& key) {
    return vl::win::ReadIniString(file, section, key).left(499);
}

bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value) {
    return vl::win::WriteIniString(file, section, key, value);
}

namespace {

// A blank id stands for the signed-in user, so the state's UserId must be set before preferences
// are read or saved without an explicit id.
QString Owner(const QString& userId) {
    const QString trimmed = userId.trimmed();
    return trimmed.isEmpty() ? State().UserId : trimmed;
}

// A number that is not negative gets a blank where the minus sign would stand: 5 ends the text
// with "( 5)", -5 with "(-5)".
QString PreferenceErrorText(const DbError& e) {
    const int n = e.Number();
    return e.Description() + QStringLiteral("(") +
           (n >= 0 ? QStringLiteral(" ") + QString::number(n) : QString::number(n)) + QStringLiteral(")");
}

}  // namespace

Lookup<QString> LookupPreference(const QString& category, const QString& detail,
                                 const QString& allUsersId, const QString& userId) {
    const QString owner = Owner(userId);
    try {
        // The owner's own row first, whatever the two ids sort like; then UP_OrderBy.
        QString sql = QStringLiteral(
            "SELECT UP_PD_Value FROM User_Preferences "
            "WHERE (lower(UP_UserID) = lower(?)%1) "
            "AND lower(UP_Pref_Category) = lower(?) AND lower(UP_Pref_Detail) = lower(?) "
            "AND UP_DateDeleted IS NULL "
            "ORDER BY CASE WHEN lower(UP_UserID) = lower(?) THEN 0 ELSE 1 END, UP_OrderBy, UP_ID");
        // The parameters must follow the order of the question marks: owner, the all-users id if
        // given, category, detail, and the owner again for the sort. That makes five values with
        // an all-users id and four without.
        Params params{owner};
        if (!allUsersId.trimmed().isEmpty()) {
            sql = sql.arg(QStringLiteral(" OR lower(UP_UserID) = lower(?)"));
            params.push_back(allUsersId);
        } else {
            // The placeholder has to be removed here too, or a literal %1 would stay in the
            // statement.
            sql = sql.arg(QString());
        }
        params.push_back(category);
        params.push_back(detail);
        params.push_back(owner);
        vl::db::Recordset rs = MainDb().Query(sql, params);
        if (rs.RecordCount() == 0) return Lookup<QString>::Miss();
        return Lookup<QString>::Hit(rs.Text("UP_PD_Value").trimmed());
    } catch (const DbError& e) {
        return Lookup<QString>::Fail(PreferenceErrorText(e));
    }
}

QString GetPreference(const QString& configFile, const QString& category, const QString& detail,
                      const QString& allUsersId, const QString& userId) {
    const Lookup<QString> found = LookupPreference(category, detail, allUsersId, userId);
    // A failed query does not fall back to the file: the user sees the error and the caller gets
    // an empty string.
    if (found.Failed()) {
        vl::ui::MsgBox(found.error, vl::ui::vbExclamation, QStringLiteral("Error"));
        return QString();
    }
    // A row with an empty value still counts as found, so it hides the value in the file.
    if (found.Found()) return found.value;
    if (!configFile.isEmpty()) return ReadIniString(configFile, category, detail);
    return QString();
}

bool SavePreference(const QString& category, const QString& detail, const QString& value,
                    const QString& userId) {
    const QString owner = Owner(userId);
    try {
        vl::db::Connection& db = MainDb();
        // Two users saving the same preference at once must not both insert: the search and
        // the write run under a lock on that preference, held until the commit.
        vl::db::Transaction tx(db);
        // The chr(1) separators keep different triples apart: "ab" with "c" does not give the same
        // key as "a" with "bc". PostgreSQL releases this lock itself when the transaction ends.
        db.Query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(lower(?) || chr(1) || lower(?) || chr(1) || "
                                "lower(?)))"),
                 {owner, category.trimmed(), detail.trimmed()});
        vl::db::Recordset rs = db.Query(QStringLiteral(
            "SELECT UP_ID FROM User_Preferences WHERE lower(UP_UserID) = lower(?) "
            "AND lower(UP_Pref_Category) = lower(?) AND lower(UP_Pref_Detail) = lower(?) "
            "AND UP_DateDeleted IS NULL ORDER BY UP_ID"),
            {owner, category, detail});
        // Rows with a deletion date are not found by the search, so saving a deleted preference
        // inserts a new row and leaves the old one as it is.
        if (rs.RecordCount() == 0) {
            db.Execute(QStringLiteral(
                "INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, "
                "UP_PD_Value, UP_LastModUid, UP_DateCreated) VALUES (?, ?, ?, ?, ?, LOCALTIMESTAMP)"),
                {owner, category.trimmed(), detail.trimmed(), value.trimmed(), owner});
        } else {
            // When several live rows match, only the one with the lowest UP_ID is changed.
            db.Execute(QStringLiteral(
                "UPDATE User_Preferences SET UP_PD_Value = ?, UP_DateModified = LOCALTIMESTAMP, "
                "UP_LastModUid = ? WHERE UP_ID = ?"),
                {value.trimmed(), owner, rs.Field("UP_ID")});
        }
        tx.Commit();
        return true;
    } catch (const DbError& e) {
        vl::ui::MsgBox(PreferenceErrorText(e), vl::ui::vbExclamation, QStringLiteral("Preference Save Error"));
        return false;
    }
}

// An empty Settings table clears WordUsage, while a failed query reports the error and leaves the
// earlier value in place.
void LoadWordUsage() {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT wordusage FROM Settings LIMIT 1"));
        State().WordUsage = rs.RecordCount() > 0 ? rs.Text("wordusage") : QString();
    } catch (const DbError& e) {
        ReportDbError(QStringLiteral("Error reading setings from database. "), e);
    }
}

bool GetRecallPasswordSetting() {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT recallpw FROM Settings LIMIT 1"));
        // Any number other than 0 switches the setting on; an empty table leaves it off, as a
        // failure does.
        return rs.RecordCount() > 0 && rs.Int("recallpw") != 0;
    } catch (const DbError& e) {
        ReportDbError(QStringLiteral("Error reading global setings from database. "), e);
        return false;
    }
}

}  // namespace vl::core
