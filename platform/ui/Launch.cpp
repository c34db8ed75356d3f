// Starting programs without a shell, opening documents, folders and mailto: addresses with
// their default handler, and help; each behind the launch seam.
#include "platform/ui/Launch.h"

#include "platform/ui/MsgBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vl::ui {

namespace {

// Starts programs, opens targets and shows help. The public functions hand each request to the
// installed launcher if there is one, and otherwise to the matching Real function here. The
// launcher pointer and the help file path are shared by the whole process; the launcher is not
// owned, so it must live until another one or nullptr is installed. Failures come back as false
// with a text in the optional error string, while help, which returns nothing, reports through
// MsgBox. HasScheme decides both whether RealOpen looks for a local file and which kind of URL
// ShellOpenUrl builds, so the two agree about a target.
Launcher* g_launcher = nullptr;
QString g_helpFile;

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString Reason(int errorNumber) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }

// "mailto:", "https:", "file:"; two letters at least, so "C:" is no scheme.
bool HasScheme(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return !target.startsWith(QLatin1Char('/')) && scheme.match(target).hasMatch();
}

// Resolves the program, tests it in the order missing, folder, not executable, and then starts it.
// Each error begins with the name as the caller gave it, not the path found on PATH.
bool RealLaunch(const QString& program, const QStringList& args, QString* error) {
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) {
            SetError(error, QStringLiteral("%1: %2").arg(program, Reason(ENOENT)));
            return false;
        }
    }
    // Checked here so the caller hears the real reason; QProcess would only say
    // that the process failed to start.
    const QFileInfo info(path);
    if (!info.exists()) {
        SetError(error, QStringLiteral("%1: %2").arg(program, Reason(ENOENT)));
        return false;
    }
    // Must come before the access test: folders usually carry the execute bit and would pass it.
    if (info.isDir()) {
        SetError(error, QStringLiteral("%1: %2").arg(program, Reason(EISDIR)));
        return false;
    }
    // errno holds the reason for a failed access call, for example EACCES, which reads "Permission
    // denied".
    if (::access(QFile::encodeName(path).constData(), X_OK) != 0) {
        SetError(error, QStringLiteral("%1: %2").arg(program, Reason(errno)));
        return false;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    qint64 pid = 0;
    // A start can still fail after the checks, for example for a script whose interpreter is
    // missing; only then is the reason taken from QProcess.
    if (!process.startDetached(&pid)) {
        SetError(error, QStringLiteral("%1: %2").arg(program, process.errorString()));
        return false;
    }
    return true;
}

bool RealOpen(const QString& target, QString* error) {
    if (target.trimmed().isEmpty()) {
        SetError(error, QStringLiteral("Nothing to open."));
        return false;
    }
    // Only a path is looked up on disk. An address, "file:" included, goes to the desktop without
    // this test.
    if (!HasScheme(target) && !QFileInfo::exists(target)) {
        SetError(error, QStringLiteral("%1: %2").arg(target, Reason(ENOENT)));
        return false;
    }
    const QUrl url = ShellOpenUrl(target);
    if (!url.isValid()) {
        SetError(error, QStringLiteral("%1: not a valid address").arg(target));
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        SetError(error, QStringLiteral("%1: no program is set up to open it").arg(target));
        return false;
    }
    return true;
}

void RealHelp(const QString& helpFile, int /*contextId*/) {
    if (helpFile.isEmpty() || !QFileInfo::exists(helpFile)) {
        MsgBox(QStringLiteral("The help file %1 was not found.").arg(helpFile), vbExclamation);
        return;
    }
    QString error;
    // Goes to RealOpen for its error text, which becomes the second sentence of the message.
    if (!RealOpen(helpFile, &error))
        MsgBox(QStringLiteral("The help file could not be opened. %1").arg(error), vbExclamation);
}

// RFC 6068 allows "@" unencoded in the address; everything else outside the unreserved
// set is encoded.
QString Encode(const QString& value, const QByteArray& keep = QByteArray()) {
    // Percent-encoding yields ASCII alone, so reading it as Latin-1 loses nothing; "ä" is encoded
    // as UTF-8 and becomes "%C3%A4".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

}  // namespace

bool LaunchProgram(const QString& program, const QStringList& args, QString* error) {
    if (g_launcher)
        return g_launcher->Launch(program, args, error);
    return RealLaunch(program, args, error);
}

bool ShellOpen(const QString& target, QString* error) {
    if (g_launcher)
        return g_launcher->Open(target, error);
    return RealOpen(target, error);
}

QUrl ShellOpenUrl(const QString& target) {
    if (HasScheme(target))
        return QUrl(target, QUrl::TolerantMode);
    // A relative path is taken from the current directory. fromLocalFile keeps "#" and "%" as
    // parts of the file name, where parsing the path as a URL would read a fragment or an escape.
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

QString MailtoLink(const QString& address, const QString& subject, const QString& body) {
    QString link = QStringLiteral("mailto:") + Encode(address, "@");
    QStringList fields;
    if (!subject.isEmpty())
        fields << QStringLiteral("subject=") + Encode(subject);
    if (!body.isEmpty()) {
        QString crlf = body;
        // The order matters: pairs shrink to one LF first, then lone CRs become LF, and only then
        // does each LF grow to CR LF. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc";
        // without the first step the pair would count as two breaks.
        crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        crlf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        fields << QStringLiteral("body=") + Encode(crlf);
    }
    if (!fields.isEmpty())
        link += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    return link;
}

// The path is stored unchecked; whether the file exists is tested when help is asked for.
void SetHelpFile(const QString& path) { g_helpFile = path; }
QString HelpFile() { return g_helpFile; }

void ShowHelp(const QString& helpFile, int contextId) {
    if (g_launcher) {
        g_launcher->Help(helpFile, contextId);
        return;
    }
    RealHelp(helpFile, contextId);
}

void ShowHelp(int contextId) { ShowHelp(g_helpFile, contextId); }

void SetLauncher(Launcher* launcher) { g_launcher = launcher; }
Launcher* CurrentLauncher() { return g_launcher; }

}  // namespace vl::ui
