// The sign-in's reads and writes: a user's row of passwords, the audit row of a hand-over, and the
// password remembered in veltrane.ini in the protected form (read back from the older scramble too).
#include "shell/signin.h"

#include "core/auditlog.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "platform/win/ProtectedData.h"
#include "platform/win/Windows1252.h"

namespace vl::shell {

using vl::core::Lookup;
using vl::db::DbError;

namespace {
// Reads what a sign-in needs from the main database and keeps the remembered password in the ini
// file. The database readers turn a DbError into a Fail result, so callers can tell an error from
// a missing row. The hand-over's audit row is written on its own and reports failure only by its
// return value. The three password functions share the section and key below, so what one writes
// the others find.
const QString kUserSection = QStringLiteral("USER");
const QString kPasswordKey = QStringLiteral("Password");
}  // namespace

Lookup<SignInRow> ReadSignInRow(const QString& userId) {
    try {
        // The left join keeps a user who has no provider row. With both "abc" and "ABC" stored,
        // asking for "ABC" matches the two, but the CASE ranks the exact one 0 and the other 1, so
        // LIMIT 1 returns "ABC". Without an exact match the first id in sort order wins.
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral(
            "SELECT pw.pswd_user_id, pw.pswd_password, pw.pswd_type_of_access, pw.pswd_screen_access, "
            " pi.id AS provider_id, pi.prov_lastname, COALESCE(pi.archive, 0) AS inactive "
            "FROM passwords pw LEFT JOIN provider_info pi ON lower(pi.id) = lower(pw.pswd_user_id) "
            "WHERE lower(pw.pswd_user_id) = lower(?) "
            "ORDER BY CASE WHEN pw.pswd_user_id = ? THEN 0 ELSE 1 END, pw.pswd_user_id LIMIT 1"),
            {userId, userId});
        if (rs.RecordCount() == 0) return Lookup<SignInRow>::Miss();
        SignInRow row;
        row.UserId = rs.Text("pswd_user_id");
        const vl::db::Value& pw = rs.Field("pswd_password");
        // A Null password leaves the field as the empty array it starts as.
        if (!pw.isNull()) row.Password = pw.toBytes();
        row.TypeOfAccess = static_cast<std::int16_t>(rs.Int("pswd_type_of_access"));
        row.ScreenAccess = rs.Text("pswd_screen_access");
        // provider_id is Null when the join found no provider; such a user counts as active,
        // because COALESCE makes inactive 0.
        row.HasProvider = !rs.Field("provider_id").isNull();
        row.ProviderName = rs.Text("prov_lastname");
        row.Inactive = rs.Int("inactive") == 1;
        return Lookup<SignInRow>::Hit(row);
    } catch (const DbError& e) {
        return Lookup<SignInRow>::Fail(e.Description());
    }
}

Lookup<bool> AnyUserExists() {
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral("SELECT 1 FROM passwords LIMIT 1"));
        // An empty table is a Hit with false, not a Miss, so Fail is the only other outcome.
        return Lookup<bool>::Hit(rs.RecordCount() > 0);
    } catch (const DbError& e) {
        return Lookup<bool>::Fail(e.Description());
    }
}

Lookup<bool> ReadRecallPasswordSetting() {
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral("SELECT recallpw FROM Settings LIMIT 1"));
        if (rs.RecordCount() == 0) return Lookup<bool>::Miss();
        // Only the value 1 turns the setting on.
        return Lookup<bool>::Hit(rs.Int("recallpw") == 1);
    } catch (const DbError& e) {
        return Lookup<bool>::Fail(e.Description());
    }
}

bool LogHandOverSignIn(const QString& userId, int accessType) {
    if (!vl::core::State().AuditLogOn) return false;
    try {
        vl::db::Connection& db = vl::core::MainDb();
        vl::db::Transaction tx(db);
        const bool written = vl::core::WriteAuditLogOn(
            db, userId, QStringLiteral("Scheduler"), QStringLiteral("Sign In"), userId,
            QStringLiteral("Signed in by the command-line hand-over, without a password, with access type %1").arg(accessType));
        // The commit comes before the result is returned, so true means the row was written and
        // committed. An error in either step ends in the catch and gives false.
        tx.Commit();
        return written;
    } catch (const DbError&) {
        return false;
    }
}

QString ReadRememberedPassword(const QString& productIni) {
    const QString stored = vl::core::ReadIniString(productIni, kUserSection, kPasswordKey);
    if (stored.isEmpty()) return QString();
    // The protected form is tried first; its error code decides whether the older scramble may be
    // tried at all.
    const vl::win::SecretResult r = vl::win::UnprotectText(stored);
    if (r.Ok()) return r.text;
    // Only a value that is not in the protected form at all can be the older scramble; one
    // that is protected for another user or was altered reads as nothing.
    if (r.error != vl::win::SecretError::NotProtectedText) return QString();
    const std::optional<int> shift = vl::core::ScrambleShift();
    if (!shift) return QString();
    // The scramble works on bytes, so the ini text goes back to its Windows-1252 bytes first. Text
    // that cannot be unscrambled gives an empty result.
    const std::optional<QString> plain = vl::core::UnscrambleText(*shift, vl::win::ToWindows1252(stored));
    return plain.value_or(QString());
}

bool WriteRememberedPassword(const QString& productIni, const QString& password, QString* error) {
    const vl::win::SecretResult r = vl::win::ProtectText(password);
    // Stops before the ini file is touched, so an earlier remembered password stays in place.
    // error may be null, and is left unchanged on success.
    if (!r.Ok()) {
        if (error) *error = r.message;
        return false;
    }
    if (!vl::core::WriteIniString(productIni, kUserSection, kPasswordKey, r.text)) {
        if (error) *error = QStringLiteral("The file %1 cannot be written.").arg(productIni);
        return false;
    }
    return true;
}

bool ForgetRememberedPassword(const QString& productIni) {
    // With nothing remembered the file is not written, so a file that cannot be written is no
    // failure here.
    if (vl::core::ReadIniString(productIni, kUserSection, kPasswordKey).isEmpty()) return true;
    return vl::core::WriteIniString(productIni, kUserSection, kPasswordKey, QString());
}

}  // namespace vl::shell
