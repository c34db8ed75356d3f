#pragma once
// The environment of the program: the user's logon name, the
// computer name, the system date order and the program's folder. Each answer can be
// replaced for tests (DESIGN.md: the environment is a test seam): an override set here is
// answered until it is cleared. Overrides are process-wide; set them on the UI thread.

#include <QString>
#include <optional>

namespace vl::win {

// GetWindowsUserName: the logon name, or "UNKNOWN" when there is none. The logon name is the
// override when one is set, else the login name of the effective user (passwd entry), else
// $USER, else $LOGNAME. (An override of "" stands for a system without an answer.)
QString GetWindowsUserName();

// GetComputerName: the computer name, or "UNKNOWN" when there is none. The name is the
// override when one is set, else the host name up to its first "." (letter case as the
// system reports it).
QString GetComputerName();

// GetSystemDateOrder: 0 month-day-year, 1 day-month-year, 2 year-month-day. The override,
// else DateOrderOfShortDateFormat of the system locale's short date format
// (QLocale::system(), i.e. LC_ALL / LC_TIME / LANG); the C/POSIX locale counts as 0,
// the month-day-year order of a US system locale.
int GetSystemDateOrder();

// The order of the first day ("d"), month ("M") and year ("y") letters of a Qt date format,
// quoted literals skipped: year first 2, else day before month 1, else 0 (also for "").
int DateOrderOfShortDateFormat(const QString& qtDateFormat);

// The program's own folder (no trailing "/"): the override, else the folder of the running
// executable.
QString ProgramFolder();

// The real login name of the effective user, not overridable; "" when the system has none.
// (The installation settings' default database login, for peer authentication.)
QString SystemUserName();

// The per-user configuration folder of the product: $XDG_CONFIG_HOME/vlagenda when
// XDG_CONFIG_HOME is an absolute path, else $HOME/.config/vlagenda (home from the passwd
// entry when HOME is unset). It holds folders.ini, user.key and registry/ by default.
QString UserConfigFolder();

// Test seams: std::nullopt removes the override.
void SetUserNameOverride(std::optional<QString> name);
void SetComputerNameOverride(std::optional<QString> name);
void SetDateOrderOverride(std::optional<int> order);
void SetProgramFolderOverride(std::optional<QString> folder);
void ClearEnvironmentOverrides();

}  // namespace vl::win
