#pragma once
// What the sign-in dialog and the command-line hand-over read of a user: the one row of
// passwords for the id (never a list of users), its provider row, and the remembered
// sign-in of veltrane.ini.

#include "core/dezazida.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vl::shell {

struct SignInRow {
    QString UserId;            // as stored
    QByteArray Password;       // the stored scramble; empty when Null
    std::int16_t TypeOfAccess = 0;
    QString ScreenAccess;
    bool HasProvider = false;  // a provider_info row of the same id exists
    QString ProviderName;      // its prov_lastname
    bool Inactive = false;     // provider_info.archive is 1
};

// The user's row (the id matched without regard to case, an exact match first).
vl::core::Lookup<SignInRow> ReadSignInRow(const QString& userId);
// Whether passwords holds any row at all.
vl::core::Lookup<bool> AnyUserExists();
// Settings.recallpw of the first row (NotFound without a row).
vl::core::Lookup<bool> ReadRecallPasswordSetting();

// The audit row of a sign-in through the command-line hand-over, which takes no password:
// written in a transaction of its own while the audit switch is on. false when no row was
// written; the sign-in stands either way, as every action stands without its audit row.
bool LogHandOverSignIn(const QString& userId, int accessType);

// [USER] Password of veltrane.ini made readable: the protected form, or the older scramble;
// "" when neither reads.
QString ReadRememberedPassword(const QString& productIni);
// Writes the password in the protected form; false (with a sentence in *error) when it
// could not be protected or written. The password is never written in clear.
bool WriteRememberedPassword(const QString& productIni, const QString& password, QString* error);
// Removes a remembered password (the key is left empty).
bool ForgetRememberedPassword(const QString& productIni);

}  // namespace vl::shell
