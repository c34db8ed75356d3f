// The installation settings file: found, refused when others may read it, its values read
// with their defaults, and written.
#include "platform/win/InstallSettings.h"

#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"
#include "platform/win/FileIo.h"
#include "platform/win/IniCore.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vl::win {
namespace {

// Goes into the problem sentences built here and is also handed to ReadPrivateFile as `what`, so
// its refusals name the file in the same words.
const QString kWhat = QStringLiteral("installation settings file");

// The one override shared by the whole process, built on first call. It starts empty, which means
// settings come from the file.
std::optional<InstallSettings>& Override() {
    static std::optional<InstallSettings> o;
    return o;
}

QString TextRefusal(const QString& path, const QString& fault) {
    return QStringLiteral("The %1 %2 %3, so it is not used. It must be UTF-8 text: save it as UTF-8.")
        .arg(kWhat, path, fault);
}

// Fills the typed fields from values_ (defaults where missing). Returns the first problem.
QString Derive(InstallSettings& s, const QString& file) {
    // Only the first problem is kept, but derivation goes on, so one bad entry does not stop the
    // later fields from being filled. SetValue runs this again on the same object, so each field
    // must be assigned or cleared before its value is judged.
    QString problem;
    auto note = [&](const QString& p) {
        if (problem.isEmpty()) problem = p;
    };
    s.databaseLogin = s.Value("Database", "Login");
    if (s.databaseLogin.isEmpty()) s.databaseLogin = SystemUserName();
    s.databasePassword = s.Value("Database", "Password");
    s.ledgoraLogin = s.Value("Ledgora", "Login");
    // Relies on databaseLogin being settled above, including its own fallback to the system user.
    if (s.ledgoraLogin.isEmpty()) s.ledgoraLogin = s.databaseLogin;
    // Never the product database's password: it would go to whatever server Settings.LGServer names.
    s.ledgoraPassword = s.Value("Ledgora", "Password");
    s.icd10Passphrase = s.Value("Content", "ICD10Passphrase");
    s.treatmentPlannerPassword = s.Value("Content", "TreatmentPlannerPassword");

    // Whole numbers of seconds (or probes) within a sane range; a bad one keeps its default.
    auto number = [&](const QString& key, int* field, int fallback, int low, int high) {
        *field = fallback;
        const QString text = s.Value("Database", key);
        // A missing or empty value takes the default without a problem being noted.
        if (text.isEmpty()) return;
        bool ok = false;
        const int v = text.toInt(&ok);
        // With LockTimeout=5000 the limit of 3600 is passed, so the field stays at 10 and the
        // problem is noted. "10s" ends the same way, because toInt accepts no trailing letters.
        if (!ok || v < low || v > high)
            note(QStringLiteral("The %1 %2 has a [Database] %3 that is not a whole number from %4 to %5.")
                     .arg(kWhat, file, key)
                     .arg(low)
                     .arg(high));
        else
            *field = v;
    };
    number("LockTimeout", &s.lockTimeoutSeconds, 10, 0, 3600);
    number("StatementTimeout", &s.statementTimeoutSeconds, 10, 0, 86400);
    number("AnswerTimeout", &s.answerTimeoutSeconds, 15, 0, 86400);
    number("KeepaliveIdle", &s.keepaliveIdleSeconds, 30, 1, 7200);
    number("KeepaliveInterval", &s.keepaliveIntervalSeconds, 10, 1, 600);
    number("KeepaliveCount", &s.keepaliveCount, 3, 1, 100);
    number("TcpUserTimeout", &s.tcpUserTimeoutSeconds, 30, 0, 3600);
    // host[:port] or a socket folder, comma-separated.
    s.standbyHosts.clear();
    // An entry starting with a slash is a folder and may hold neither a semicolon nor an equals
    // sign. Anything else is a name with an optional port of one to five digits, so "db2:5433"
    // matches and "db2:" does not.
    static const QRegularExpression hostPort(QStringLiteral("^(/[^;=]*|[A-Za-z0-9_.-]+(:[0-9]{1,5})?)$"));
    for (const QString& entry : s.Value("Database", "StandbyHosts").split(',', Qt::SkipEmptyParts)) {
        const QString host = entry.trimmed();
        if (host.isEmpty()) continue;
        if (!hostPort.match(host).hasMatch()) {
            note(QStringLiteral("The %1 %2 has a [Database] StandbyHosts entry that is not host, host:port or a "
                                "socket folder.")
                     .arg(kWhat, file));
            // One bad entry drops the whole list, including hosts already accepted, so a partly
            // read list is never used.
            s.standbyHosts.clear();
            break;
        }
        s.standbyHosts << host;
    }
    // Lower-cased first, so "Verify-Full" matches the list. An unknown word is noted and cleared,
    // which leaves the field as if nothing had been set.
    s.sslMode = s.Value("Database", "SslMode").toLower();
    static const QStringList modes = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    if (!s.sslMode.isEmpty() && !modes.contains(s.sslMode)) {
        note(QStringLiteral("The %1 %2 has a [Database] SslMode that is not one of %3.")
                 .arg(kWhat, file, modes.join(", ")));
        s.sslMode.clear();
    }
    s.channelBinding = s.Value("Database", "ChannelBinding").toLower();
    static const QStringList bindings = {"disable", "prefer", "require"};
    if (!s.channelBinding.isEmpty() && !bindings.contains(s.channelBinding)) {
        note(QStringLiteral("The %1 %2 has a [Database] ChannelBinding that is not one of %3.")
                 .arg(kWhat, file, bindings.join(", ")));
        s.channelBinding.clear();
    }
    s.sslRootCert = s.Value("Database", "SslRootCert");

    const QString shiftText = s.Value("Scrambler", "ScrambleShift");
    const QString baseText = s.Value("Scrambler", "ScrambleMaskBase");
    // Both are cleared first so that a pair from an earlier run cannot outlive values that no
    // longer pass.
    s.scrambleShift.reset();
    s.scrambleMaskBase.reset();
    // The two numbers are stored together or not at all; neither being set is no problem. The
    // order of the checks matters: once shift is known to be 0 to 255 and base is not below it,
    // the subtraction cannot overflow. With shift 20, a base of 275 is accepted and 276 is
    // refused.
    if (!shiftText.isEmpty() || !baseText.isEmpty()) {
        bool okShift = false, okBase = false;
        const int shift = shiftText.toInt(&okShift);
        const int base = baseText.toInt(&okBase);
        const QString where = QStringLiteral("The %1 %2").arg(kWhat, file);
        if (shiftText.isEmpty() || baseText.isEmpty())
            note(where + " sets only one of [Scrambler] ScrambleShift and ScrambleMaskBase; "
                         "both are needed.");
        else if (!okShift || shift < 0 || shift > 255)
            note(where + " has a [Scrambler] ScrambleShift that is not a whole number from 0 to 255.");
        else if (!okBase || base < shift || base - shift > 255)
            note(where + " has a [Scrambler] ScrambleMaskBase that is not a whole number from "
                         "ScrambleShift to ScrambleShift + 255.");
        else {
            s.scrambleShift = shift;
            s.scrambleMaskBase = base;
        }
    }
    return problem;
}

}  // namespace

// A missing key gives an empty string, so callers cannot tell it from a key set to nothing.
// IniMapKey trims and lower-cases both names, which makes the lookup ignore case.
QString InstallSettings::Value(const QString& section, const QString& key) const {
    return values_.value(detail::IniMapKey(section, key));
}

// Changes memory only and then derives every typed field again, since one value can feed several:
// Login of Database may also become ledgoraLogin. A problem already recorded, for instance by
// loading, stays when this derivation finds none.
void InstallSettings::SetValue(const QString& section, const QString& key, const QString& value) {
    values_.insert(detail::IniMapKey(section, key), value);
    if (const QString p = Derive(*this, sourceFile); !p.isEmpty()) problem = p;
}

InstallSettings InstallSettings::Defaults() {
    InstallSettings s;
    // No values are present, so nothing can be noted and the empty file name never reaches a
    // message.
    Derive(s, QString());
    return s;
}

// Any other text, "on" and the empty string included, counts as off.
bool IsSwitchOn(const QString& value) {
    const QString v = value.trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

QString InstallSettingsPath() {
    const QString env = qEnvironmentVariable("VL_INSTALL_SETTINGS");
    // An empty variable counts as unset. A relative path is resolved against the current folder.
    if (!env.isEmpty()) return QFileInfo(env).absoluteFilePath();
    return ConfigFolder() + "/install.ini";
}

InstallSettings LoadInstallSettings(const QString& path) {
    // Starting from the defaults means every early return below still hands back filled fields. A
    // missing file is an ordinary case: fileFound stays false and no problem is set.
    InstallSettings s = InstallSettings::Defaults();
    s.sourceFile = path;
    QByteArray bytes;
    QString error;
    switch (detail::ReadPrivateFile(path, kWhat, &bytes, &error)) {
    case detail::ReadResult::Missing:
        return s;
    case detail::ReadResult::Refused:
    case detail::ReadResult::Failed:
        // A refused file is usually there, and a failed read may concern one that is, so its
        // presence is asked separately.
        s.fileFound = QFileInfo::exists(path);
        s.problem = error;
        return s;
    case detail::ReadResult::Ok:
        break;
    }
    s.fileFound = true;
    // Read wrongly, a value would go on silently: a default, or a password holding U+FFFD.
    if (const QString fault = detail::Utf8TextFault(bytes); !fault.isEmpty()) {
        bytes.fill('\0');
        s.problem = TextRefusal(path, fault);
        return s;
    }
    // Must come before Derive, which reads through values_. The raw bytes can hold passwords and
    // are overwritten once the values have been taken out.
    s.values_ = detail::ReadAllIniValues(bytes, detail::Codec::Utf8);
    bytes.fill('\0');
    s.problem = Derive(s, path);
    return s;
}

InstallSettings LoadInstallSettings() {
    // Returns a copy of the override and does not touch the disk.
    if (Override()) return *Override();
    return LoadInstallSettings(InstallSettingsPath());
}

// Passing nullopt removes the override, and the next load without a path reads the file again.
void SetInstallSettingsOverride(std::optional<InstallSettings> settings) {
    Override() = std::move(settings);
}

bool WriteInstallSetting(const QString& path, const QString& section, const QString& key,
                         const QString& value, QString* error) {
    QByteArray bytes;
    QString e;
    const detail::ReadResult r = detail::ReadPrivateFile(path, kWhat, &bytes, &e);
    // Missing is let through: the text then starts empty, and setting LockTimeout to 20 yields a
    // [Database] header line followed by "LockTimeout=20". The value's range is not checked here;
    // a bad one is reported when the file is next loaded.
    if (r == detail::ReadResult::Refused || r == detail::ReadResult::Failed) {
        if (error) *error = e;
        return false;
    }
    // Rewriting a file read wrongly would spoil its other values.
    if (const QString fault = detail::Utf8TextFault(bytes); !fault.isEmpty()) {
        bytes.fill('\0');
        if (error) *error = TextRefusal(path, fault);
        return false;
    }
    const auto out = detail::SetIniValue(bytes, section, key, value, detail::Codec::Utf8);
    bytes.fill('\0');
    if (!out) {
        if (error)
            *error = QStringLiteral("[%1] %2 is not a valid section and key name.").arg(section, key);
        return false;
    }
    QByteArray text = *out;
    // The owner-only flag gives the file mode 0600, without which ReadPrivateFile could refuse it
    // at the next load.
    const bool ok = detail::WriteFileAtomically(path, text, true, &e);
    text.fill('\0');
    if (!ok && error) *error = e;
    return ok;
}

}  // namespace vl::win
