// The user's logon name, the computer name, the date order and the program's folder, each
// with its test override.
#include "platform/win/Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vl::win {
namespace {

// Answers questions about the user, the machine and the program's place on disk. The user name,
// computer name, date order and program folder come from an override when one is set, else from
// the system, with a fallback when that gives nothing. The overrides sit in one process-wide
// object behind O(); an empty optional means no override, while a set but empty string replaces
// the system's answer.
struct Overrides {
    std::optional<QString> userName, computerName, programFolder;
    std::optional<int> dateOrder;
};

Overrides& O() {
    static Overrides o;
    return o;
}

// The passwd entry of the effective user: name and home folder.
bool PasswdEntry(QString* name, QString* home) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no fixed limit to report.
    if (size <= 0) size = 16384;
    std::vector<char> buf(static_cast<size_t>(size));
    struct passwd pw {};
    struct passwd* result = nullptr;
    // A user without an entry gives return value 0 and a null result, so both are tested. The
    // strings in pw point into buf and are copied out before it goes.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result)
        return false;
    if (name) *name = QString::fromLocal8Bit(pw.pw_name);
    if (home) *home = QString::fromLocal8Bit(pw.pw_dir);
    return true;
}

}  // namespace

QString SystemUserName() {
    QString name;
    if (PasswdEntry(&name, nullptr) && !name.isEmpty()) return name;
    return QString();
}

QString GetWindowsUserName() {
    QString name;
    // An override of "" skips the environment variables too and ends as UNKNOWN.
    if (O().userName) {
        name = *O().userName;
    } else {
        name = SystemUserName();
        if (name.isEmpty()) name = qEnvironmentVariable("USER");
        if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
    }
    return name.isEmpty() ? QStringLiteral("UNKNOWN") : name;
}

QString GetComputerName() {
    QString host;
    if (O().computerName) {
        host = *O().computerName;
    } else {
        // Zero-filled with the last byte held back, so a name cut to fit is still terminated.
        char buf[256] = {};
        if (::gethostname(buf, sizeof buf - 1) == 0) host = QString::fromLocal8Bit(buf);
        const qsizetype dot = host.indexOf('.');
        if (dot >= 0) host.truncate(dot);
    }
    return host.isEmpty() ? QStringLiteral("UNKNOWN") : host;
}

// Works on first positions: "dd.MM.yyyy" has d at 0, M at 3 and y at 6, giving 1; "yyyy-MM-dd"
// gives 2; "M/d/yy" gives 0.
int DateOrderOfShortDateFormat(const QString& f) {
    qsizetype d = -1, m = -1, y = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == '\'') {
            // A doubled quote flips the state twice and so leaves it unchanged.
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == 'd' && d < 0) d = i;
        if (c == 'M' && m < 0) m = i;
        if (c == 'y' && y < 0) y = i;
    }
    // A missing letter never comes first, and a present one comes before a missing one: "d" alone
    // gives 1.
    auto before = [](qsizetype a, qsizetype b) { return a >= 0 && (b < 0 || a < b); };
    if (before(y, d) && before(y, m)) return 2;
    if (before(d, m)) return 1;
    return 0;
}

int GetSystemDateOrder() {
    if (O().dateOrder) return *O().dateOrder;
    const QLocale system = QLocale::system();
    // Qt's short format for the C locale starts with the day and would give 1.
    if (system.language() == QLocale::C) return 0;
    return DateOrderOfShortDateFormat(system.dateFormat(QLocale::ShortFormat));
}

QString ProgramFolder() {
    if (O().programFolder) return QDir::cleanPath(*O().programFolder);
    // applicationDirPath needs an application object; without one the link to the running
    // executable is resolved instead.
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty()) return QFileInfo(exe).absolutePath();
    return QDir::currentPath();
}

QString UserConfigFolder() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if unset.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg + "/vlagenda");
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) PasswdEntry(nullptr, &home);
    if (home.isEmpty()) home = QDir::homePath();
    return QDir::cleanPath(home + "/.config/vlagenda");
}

void SetUserNameOverride(std::optional<QString> name) { O().userName = std::move(name); }
void SetComputerNameOverride(std::optional<QString> name) { O().computerName = std::move(name); }
void SetDateOrderOverride(std::optional<int> order) { O().dateOrder = order; }
void SetProgramFolderOverride(std::optional<QString> folder) { O().programFolder = std::move(folder); }
void ClearEnvironmentOverrides() { O() = Overrides(); }

}  // namespace vl::win
