#pragma once
// The installation settings: the deployment secrets that are kept out of the code.
//
// Where: InstallSettingsPath() = $VL_INSTALL_SETTINGS when set and not empty, else
// <ConfigFolder()>/install.ini (ConfigFolder() of DataFolderProvider.h: the configured
// configuration folder, else the program's folder).
//
// Protection: the file must be accessible to its owner only (mode 0600; WriteInstallSetting
// creates it so) and owned by the user running the program. A file that group or others may
// read or change, or that another user owns, is refused with a clear message (`problem`) and
// none of its values is used. No function here logs, and there is
// deliberately no debug print or stream operator: secrets are never logged or shown.
//
// Form: profile-string ini text in UTF-8, a byte order mark allowed (the product's own file,
// not exchanged with the original's programs); a file with a NUL, invalid UTF-8 or UTF-16 is
// refused naming the line, and none of its values is used. Sections and keys match without
// regard to case; a value is trimmed, and one pair of surrounding quotes is removed (quote a
// password that begins or ends with a blank). Keys and defaults (the defaults are no secrets):
//
//   [Database]                 the product database and CVIMaster (Parts 1.101, 12.101)
//   Login=                     default: the login name of the OS user running the program,
//                              so that PostgreSQL peer authentication over the socket works
//   Password=                  default: "" (peer or trust authentication)
//   LockTimeout=               seconds a statement waits for a row another workstation has
//                              locked before it fails; default 10; 0 waits without limit
//   StatementTimeout=          seconds a statement of the scheduler may run; default 10;
//                              0 without limit (the update program's loads have none)
//   AnswerTimeout=             seconds a program waits for the server's answer (a statement of
//                              the scheduler, opening a connection) before it gives the
//                              connection up as stalled; default 15; never less than the
//                              statement timeout and a second; 0 without limit. The update
//                              program's steps wait without limit; its connecting and the
//                              taking of its run lock do not
//   KeepaliveIdle=             seconds of silence on a TCP connection before the first
//                              keepalive probe; default 30
//   KeepaliveInterval=         seconds between keepalive probes; default 10
//   KeepaliveCount=            unanswered probes after which the connection is lost; default 3
//   TcpUserTimeout=            seconds sent data may stay unanswered on a TCP connection before
//                              it counts as lost (a dead network); default 30; 0: the system's
//   StandbyHosts=              further servers of streaming replication, host[:port] or a socket
//                              folder, comma-separated; default none. With any, both programs
//                              connect to whichever server takes writes (Data Source first)
//   SslMode=                   for a server reached over TCP: disable, allow, prefer, require,
//                              verify-ca or verify-full; default for a server that is not on
//                              loopback: require (below require lowers the rule that a password
//                              goes over the network only encrypted); on loopback the client
//                              library's (prefer). Also for the Ledgora link
//   ChannelBinding=            require, prefer or disable; default require with a TLS mode for a
//                              server that is not on loopback (the login is bound to the TLS
//                              channel); prefer or disable lowers that
//   SslRootCert=               file of the certificate authorities that verify-ca and
//                              verify-full trust (the site's CA); default: the client library's
//   [Ledgora]                  the practice-management database
//   Login=                     default: the [Database] Login as it turned out
//   Password=                  default: "" (no password; never the [Database] Password)
//   [Scrambler]                the password scrambler (ScrambleText)
//   ScrambleShift=             whole number 0..255; no default
//   ScrambleMaskBase=          whole number, ScrambleShift <= it <= ScrambleShift + 255;
//                              no default. Both unset: HasScrambler() is false and the
//                              sign-in cannot check passwords (the caller reports it). They
//                              must equal those of every program writing passwords.pswd_password.
//   [Notes]
//   AllowHttpSignURL=          1, true or yes: the signature page may also be opened at an
//                              http address (only https otherwise); default off
//   [Content]                  content files of the update program (Parts 12.115, 12.119)
//   ICD10Passphrase=           passphrase of the enciphered ICD-10 code file; default ""
//   TreatmentPlannerPassword=  database password of TreatmentPlanner.mdb; default ""
//
// Later Parts that need another deployment setting (service host names, the e-prescribing
// pre-production account, the quality-reporting partner's account) read it with Value() and
// document its section and key here.

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace vl::win {

struct InstallSettings {
    QString sourceFile;      // the file read (or looked for)
    bool fileFound = false;  // it existed (even when refused)
    // "" when all is well. Otherwise one sentence for a message: the file is refused (open to
    // other users), cannot be read, or holds a bad value (the sentence names the section and
    // key, never the value). A refused or unreadable file leaves every field at its default;
    // a bad value leaves only that setting at its default.
    QString problem;

    QString databaseLogin;
    QString databasePassword;
    QString ledgoraLogin;
    QString ledgoraPassword;
    std::optional<int> scrambleShift;
    std::optional<int> scrambleMaskBase;
    QString icd10Passphrase;
    QString treatmentPlannerPassword;
    int lockTimeoutSeconds = 10;
    int statementTimeoutSeconds = 10;
    int answerTimeoutSeconds = 15;
    int keepaliveIdleSeconds = 30;
    int keepaliveIntervalSeconds = 10;
    int keepaliveCount = 3;
    int tcpUserTimeoutSeconds = 30;
    QStringList standbyHosts;
    QString sslMode;
    QString channelBinding;
    QString sslRootCert;

    bool Ok() const { return problem.isEmpty(); }
    bool HasScrambler() const { return scrambleShift.has_value() && scrambleMaskBase.has_value(); }

    // Any value of the file (sections and keys without regard to case), "" when missing.
    QString Value(const QString& section, const QString& key) const;
    // For tests that build settings for SetInstallSettingsOverride.
    void SetValue(const QString& section, const QString& key, const QString& value);

    // Settings with every default and no file (databaseLogin = the OS user).
    static InstallSettings Defaults();

private:
    QMap<QString, QString> values_;
    friend InstallSettings LoadInstallSettings(const QString& path);
};

QString InstallSettingsPath();

// A switch's value turns it on when it is 1, true or yes (any letter case, blanks trimmed).
bool IsSwitchOn(const QString& value);

// Reads InstallSettingsPath() now, or answers the override when one is set. A missing file
// is no problem: the defaults apply.
InstallSettings LoadInstallSettings();
// Reads the given file (no override).
InstallSettings LoadInstallSettings(const QString& path);

// Test seam: the answer of LoadInstallSettings() until cleared with std::nullopt.
void SetInstallSettingsOverride(std::optional<InstallSettings> settings);

// Sets one key in the settings file at `path` (creating it with mode 0600; its folder must
// exist), atomically, keeping the other lines. An existing file that others may access is
// refused, not repaired. False with *error (no value in it) when nothing was written.
bool WriteInstallSetting(const QString& path, const QString& section, const QString& key,
                         const QString& value, QString* error = nullptr);

}  // namespace vl::win
