#pragma once
// The three layers of configuration: the profile-string files veltrane.ini and dezazida.ini,
// the site's switches in the first row of Settings, and the per-user preferences in
// User_Preferences with a site-wide default row ("![ALL]!") per key.

#include "core/dezazida.h"

#include <QString>

namespace vl::core {

inline constexpr auto kAllUsersId = "![ALL]!";

// Profile strings: "" when the file, section or key is missing; at most 499 characters.
QString ReadIniString(const QString& file, const QString& section, const QString& key);
// Creates file, section or key as needed. Nothing is shown; the result says whether the
// value was written, for callers that must not lose it silently.
bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value);

// The preference value for the user (a blank user id = the signed-in user), falling back to
// the all-users row, then to the configuration file's key (section = category, key = detail)
// when a file is given. A database error is reported ("Error") and gives "".
QString GetPreference(const QString& configFile, const QString& category, const QString& detail,
                      const QString& allUsersId, const QString& userId);
// The same without a message, keeping "no row" apart from a failure.
Lookup<QString> LookupPreference(const QString& category, const QString& detail,
                                 const QString& allUsersId, const QString& userId);

// Updates the user's live row or inserts one. A database error is reported ("Preference Save
// Error") and nothing is stored; the result says whether the value was stored.
bool SavePreference(const QString& category, const QString& detail, const QString& value,
                    const QString& userId);

// WordUsage from Settings.wordusage ("" when Null or no row); an error keeps the old value.
void LoadWordUsage();
// Settings.recallpw as a switch; False without a row or on an error (reported).
bool GetRecallPasswordSetting();

}  // namespace vl::core
