// Starts or stops the private PostgreSQL cluster of a test run.
//   vl_testcluster start FILE   initdb into a new folder under /tmp, start the server on a
//                               socket only, build the template databases, write FILE
//   vl_testcluster stop FILE    stop the server named in FILE and remove its folder
// When run as root the server runs as the postgres user.

#include "platform/db/Connection.h"
#include "testsupport/ServerPrograms.h"
#include "testsupport/cluster/Templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

namespace {

using vl::test::RunServerProgram;

// Each run does a single start or stop, so what a later stop knows of the cluster is the "socket="
// line in FILE. Start makes one folder for the data, the socket and the log, launches the server
// there, writes FILE, and then fills the databases one after another. A failure while filling them
// is undone by Stop, which finds the server through that same FILE. The exit code is 0 for
// success, 1 for wrong arguments, 2 for a failure up to the writing of FILE and 3 for a failure
// while building the templates.
QString BinDir() { return vl::test::ServerBinDir(); }

// Takes the first line that begins with "socket=" and drops those 7 characters:
// "socket=/tmp/vlpg-a1" gives "/tmp/vlpg-a1". An unreadable file or one without such a line gives
// an empty string, which Stop takes as nothing to stop.
QString SocketFromFile(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("socket=")) return QString::fromUtf8(line.mid(7)).trimmed();
    return QString();
}

// The socket folder stands where a host name would. The password can stay empty because initdb
// sets up "trust" authentication.
QString ConnStr(const QString& socket, const QString& db) {
    return QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=%2;User Id=postgres;Password=;").arg(socket, db);
}

int Stop(const QString& file) {
    const QString dir = SocketFromFile(file);
    // Removed only after the folder has been read from it. A second stop then finds no file and
    // returns 0.
    QFile::remove(file);
    // The folder is deleted with all its contents below, so a path without the prefix that Start
    // gives its folders is left alone.
    if (dir.isEmpty() || !dir.startsWith("/tmp/vlpg-")) return 0;
    QString out;
    // Immediate mode skips the shutdown checkpoint, which is no loss as the data is deleted next.
    // With -w the call waits for the server to end before its folder goes.
    RunServerProgram(BinDir() + "/pg_ctl", {"-D", dir + "/data", "-m", "immediate", "-w", "stop"}, &out);
    QDir(dir).removeRecursively();
    return 0;
}

// Runs the files in name order, so a script that needs another's tables must sort after it. Each
// file goes to the server as one Execute, and the first failure ends the load with an exception.
void LoadSqlFolder(vl::db::Connection& c, const QString& folder) {
    QDir d(folder);
    const QStringList files = d.entryList({"*.sql"}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) throw vl::db::DbError("cannot read " + f.fileName());
        // Puts the script's name before the server's message and keeps the SQL state, so the error
        // shows which file failed.
        try {
            c.Execute(QString::fromUtf8(f.readAll()));
        } catch (const vl::db::DbError& e) {
            throw vl::db::DbError(name + ": " + e.Description(), e.SqlState());
        }
    }
}

int Start(const QString& file) {
    if (QFile::exists(file)) Stop(file);  // a stale cluster of an interrupted run
    const QString bin = BinDir();
    if (bin.isEmpty()) {
        std::fprintf(stderr, "vl_testcluster: PostgreSQL server programs not found (install postgresql-15)\n");
        return 2;
    }
    const QString dir = vl::test::MakeServerFolder("vlpg-");
    if (dir.isEmpty()) {
        std::fprintf(stderr, "vl_testcluster: cannot make the cluster's folder (as root this needs the postgres user)\n");
        return 2;
    }
    QString out;
    if (RunServerProgram(bin + "/initdb", {"-D", dir + "/data", "-A", "trust", "-U", "postgres", "-E", "UTF8",
                                           "--locale=C", "--no-sync"}, &out) != 0) {
        std::fprintf(stderr, "vl_testcluster: initdb failed:\n%s\n", qPrintable(out));
        QDir(dir).removeRecursively();
        return 2;
    }
    // The empty listen_addresses turns TCP off and -k puts the socket into the cluster's folder.
    // The three "off" settings give up crash safety for speed, which suits data that is thrown
    // away after the run.
    const QString opts = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c full_page_writes=off "
                                        "-c synchronous_commit=off -c max_connections=400 -c shared_buffers=256MB")
                             .arg(dir);
    if (RunServerProgram(bin + "/pg_ctl", {"-D", dir + "/data", "-o", opts, "-l", dir + "/server.log", "-w", "-t", "60", "start"}, &out) != 0) {
        std::fprintf(stderr, "vl_testcluster: server did not start:\n%s\n", qPrintable(out));
        // The reason a server gives for not starting is usually in its log, so the log is printed
        // before the folder is removed.
        QFile log(dir + "/server.log");
        if (log.open(QIODevice::ReadOnly)) std::fprintf(stderr, "%s\n", log.readAll().constData());
        QDir(dir).removeRecursively();
        return 2;
    }
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "vl_testcluster: cannot write %s\n", qPrintable(file));
            return 2;
        }
        // Written before the databases are built, because the handlers below call Stop, which
        // reads the folder from this file.
        f.write(("socket=" + dir + "\n").toUtf8());
    }
    try {
        // The loading connections below each live in their own block, so they are gone before a
        // database is copied: PostgreSQL refuses to copy a template while other sessions are
        // connected to it.
        vl::db::Connection admin;
        admin.Open(ConnStr(dir, "postgres"));
        admin.Execute("CREATE DATABASE vl_base TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
        admin.Execute("CREATE DATABASE vl_master TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
        admin.Execute("CREATE DATABASE vl_ledgora TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
        {
            vl::db::Connection base;
            base.Open(ConnStr(dir, "vl_base"));
            // With dbo first in the search path, objects the scripts create without a schema name
            // land in dbo. The setting holds for this session only.
            base.Execute("CREATE SCHEMA dbo; SET search_path = dbo, public;");
            LoadSqlFolder(base, QStringLiteral(VL_SOURCE_DIR "/db/base"));
        }
        {
            vl::db::Connection master;
            master.Open(ConnStr(dir, "vl_master"));
            LoadSqlFolder(master, QStringLiteral(VL_SOURCE_DIR "/db/master"));
        }
        {
            vl::db::Connection ledgora;
            ledgora.Open(ConnStr(dir, "vl_ledgora"));
            LoadSqlFolder(ledgora, QStringLiteral(VL_SOURCE_DIR "/db/ledgora"));
        }
        // The server's own master database; tests that change a master take a clone of vl_master.
        admin.Execute("CREATE DATABASE \"CVIMaster\" TEMPLATE vl_master STRATEGY FILE_COPY");
        vl::test::BuildExtraTemplates(admin, [dir](const QString& db) { return ConnStr(dir, db); });
    } catch (const vl::db::DbError& e) {
        std::fprintf(stderr, "vl_testcluster: building the templates failed: %s\n", qPrintable(e.Description()));
        Stop(file);
        return 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vl_testcluster: building the templates failed: %s\n", e.what());
        Stop(file);
        return 3;
    }
    std::printf("test cluster at %s\n", qPrintable(dir));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
        std::fprintf(stderr, "usage: vl_testcluster start|stop FILE\n");
        return 1;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    return std::string(argv[1]) == "start" ? Start(file) : Stop(file);
}
