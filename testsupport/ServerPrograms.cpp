// The PostgreSQL server programs found and run as the tests run them, and folders made for
// their servers.
#include "testsupport/ServerPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace vl::test {

// Finds PostgreSQL's programs and runs them under an account they accept: initdb and the server
// refuse to run as root, so under root the commands go through runuser and new folders are handed
// to postgres. The fixed folders are tried in order, 15 before 17, and the PATH only after them.
QString ServerBinDir() {
    for (const char* d : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin", "/usr/lib/postgresql/17/bin"})
        if (QFile::exists(QString::fromLatin1(d) + "/initdb")) return QString::fromLatin1(d);
    const QString found = QStandardPaths::findExecutable("initdb");
    return found.isEmpty() ? QString() : QFileInfo(found).absolutePath();
}

bool RunningAsRoot() { return geteuid() == 0; }

int RunServerProgram(const QString& program, const QStringList& args, QString* output) {
    // A program given with a slash is used as it is; a bare name is looked up in ServerBinDir().
    const QString path = program.contains('/') ? program : ServerBinDir() + '/' + program;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (RunningAsRoot()) p.start("runuser", QStringList{"-u", "postgres", "--", path} + args);
    else p.start(path, args);
    if (!p.waitForStarted(30000)) {
        if (output) *output = "cannot start " + path;
        return -1;
    }
    p.waitForFinished(300000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString MakeServerFolder(const QString& prefix) {
    // mkdtemp writes the chosen name over the six X in place, so tmpl holds the real path
    // afterwards.
    QByteArray tmpl = QFile::encodeName("/tmp/" + prefix + "XXXXXX");
    if (!mkdtemp(tmpl.data())) return QString();
    if (RunningAsRoot()) {
        struct passwd* pw = getpwnam("postgres");
        // mkdtemp makes the folder with mode 0700 for the caller, so without the chown the
        // postgres user could not enter it.
        if (!pw || chown(tmpl.constData(), pw->pw_uid, pw->pw_gid) != 0) {
            QDir(QFile::decodeName(tmpl)).removeRecursively();
            return QString();
        }
    }
    return QFile::decodeName(tmpl);
}

}  // namespace vl::test
