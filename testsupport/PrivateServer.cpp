// A test's own PostgreSQL primary or standby: made, started, given TLS certificates, and
// removed.
#include "testsupport/PrivateServer.h"

#include "platform/db/Connection.h"
#include "testsupport/ServerPrograms.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace vl::test {

namespace {

[[noreturn]] void Fail(const QString& what, const QString& output) {
    throw std::runtime_error((what + ":\n" + output).toStdString());
}

// Any exit code but 0 becomes an exception that carries the program's own output, so callers
// simply list their steps.
void Run(const QString& program, const QStringList& args, const QString& what) {
    QString out;
    if (RunServerProgram(program, args, &out) != 0) Fail(what, out);
}

}  // namespace

// For StandbyOf: takes over a folder that already exists and starts nothing, so Stop does nothing
// until Start has succeeded.
PrivateServer::PrivateServer(const QString& dir) : dir_(dir) {}

PrivateServer::PrivateServer(const Options& options) : PrivateServer(options, Security()) {}

PrivateServer::PrivateServer(const Options& options, const Security& security) {
    if (ServerBinDir().isEmpty()) throw std::runtime_error("PostgreSQL's server programs are not installed");
    dir_ = MakeServerFolder("vlps-");
    if (dir_.isEmpty()) throw std::runtime_error("cannot make a folder for a private server");
    try {
        // With trust, neither the socket nor TCP asks for a password unless the hba file below
        // replaces this rule.
        Run("initdb", {"-D", dir_ + "/data", "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C", "--no-sync"},
            "initdb failed");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the folder has to
        // be removed here.
        QDir(dir_).removeRecursively();
        throw;
    }
    // An empty address gives listen_addresses='', the socket only; the quotes keep the empty value
    // in place. Going without fsync and full-page writes gives up surviving a machine crash, but
    // not a stopped server process.
    startOptions_ = QStringLiteral("-c listen_addresses='%1' -c fsync=off -c full_page_writes=off").arg(options.tcpAddress);
    try {
        if (security.tls) {
            // Has to come before Start, because the server reads its certificate and key as it
            // starts.
            MakeCertificates(options.tcpAddress);
            startOptions_ += QStringLiteral(" -c ssl=on -c ssl_cert_file=%1/server.crt -c ssl_key_file=%1/server.key").arg(dir_);
        }
        if (!security.password.isEmpty()) {
            QFile hba(dir_ + "/hba.conf");
            // The first matching line decides: socket logins and replication match a trust line,
            // while a TCP login from an IPv4 address reaches the last one and must give the
            // password.
            if (!hba.open(QIODevice::WriteOnly) ||
                hba.write("local all all trust\nlocal replication all trust\nhost all all 0.0.0.0/0 scram-sha-256\n") < 0)
                throw std::runtime_error("cannot write the private server's hba file");
            // Closing writes out what is buffered, so the server finds the whole file when it
            // starts.
            hba.close();
            startOptions_ += QStringLiteral(" -c hba_file=%1/hba.conf").arg(dir_);
        }
        Start();
        if (!security.password.isEmpty()) {
            // Goes over the socket, which lets postgres in without the password that is only now
            // being set.
            vl::db::Connection admin;
            admin.Open(ConnectionString("postgres"));
            // ALTER ROLE takes no bound parameters, so the password is first bound into a setting
            // and then quoted as a literal by format's %L. The `false` keeps the setting for the
            // session, so the next statement still sees it.
            admin.Execute("SELECT set_config('vl.password', ?, false)", {security.password});
            admin.Execute("DO $$ BEGIN EXECUTE format('ALTER ROLE postgres PASSWORD %L', "
                          "current_setting('vl.password')); END $$");
        }
    } catch (...) {
        // A failure to stop is swallowed so that the `throw` below passes on the error that really
        // ended the construction. If Start never succeeded, Stop returns at once.
        try {
            Stop();
        } catch (const std::exception&) {
        }
        QDir(dir_).removeRecursively();
        throw;
    }
}

std::vector<PrivateServer::TlsSetting> PrivateServer::TlsSettings() const {
    return {{"the defaults", QString(), QString()}, {"verify-full with the site's authority", "verify-full", CaFile()}};
}

bool PrivateServer::IsEncrypted(vl::db::Connection& c) {
    // Asks the server about its own end of this very session, rather than trusting the client's
    // settings.
    return c.Query("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").Field(0).toSwitch();
}

void PrivateServer::MakeCertificates(const QString& address) {
    // Made by the server's user, so that it owns the key as the server demands.
    const QString openssl = QStringLiteral("/usr/bin/openssl");
    const QString ec = QStringLiteral("ec"), curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    // A self-signed authority, allowed to sign other certificates. Its key is written without a
    // passphrase, and the certificate is valid for two days.
    Run(openssl, {"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-days", "2", "-subj", "/CN=vl test authority",
                  "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                  "-keyout", dir_ + "/ca.key", "-out", dir_ + "/ca.crt"},
        "the test authority could not be made");
    // Makes only a key and a request; the authority signs it below. The key has no passphrase
    // because the server starts with nobody there to type one.
    Run(openssl, {"req", "-new", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-subj", "/CN=" + address, "-keyout",
                  dir_ + "/server.key", "-out", dir_ + "/server.csr"},
        "the server's key could not be made");
    QFile ext(dir_ + "/server.ext");
    if (!ext.open(QIODevice::WriteOnly) || ext.write(("subjectAltName=IP:" + address + "\n").toUtf8()) < 0)
        throw std::runtime_error("cannot write the certificate's extensions");
    ext.close();
    Run(openssl, {"x509", "-req", "-in", dir_ + "/server.csr", "-CA", dir_ + "/ca.crt", "-CAkey", dir_ + "/ca.key",
                  "-CAcreateserial", "-days", "2", "-extfile", dir_ + "/server.ext", "-out", dir_ + "/server.crt"},
        "the server's certificate could not be signed");
}

std::unique_ptr<PrivateServer> PrivateServer::StandbyOf(const PrivateServer& primary) {
    const QString dir = MakeServerFolder("vlps-");
    if (dir.isEmpty()) throw std::runtime_error("cannot make a folder for a standby");
    // Owned before the first step that can fail, so the destructor removes the folder if the copy
    // or the start throws. Plain new, because make_unique cannot reach the private constructor.
    std::unique_ptr<PrivateServer> standby(new PrivateServer(dir));
    // The primary must be running. -R writes the settings that make the copy a standby following
    // that primary, -X stream brings the log written during the copy, and -c fast avoids waiting
    // for a spread-out checkpoint.
    Run("pg_basebackup", {"-D", dir + "/data", "-R", "-X", "stream", "-c", "fast", "-h", primary.dir_, "-U", "postgres"},
        "pg_basebackup failed");
    standby->startOptions_ = QStringLiteral("-c listen_addresses='' -c fsync=off -c full_page_writes=off");
    standby->Start();
    return standby;
}

PrivateServer::~PrivateServer() {
    try {
        Stop();
    } catch (const std::exception&) {
        // Removed below in any case.
    }
    QDir(dir_).removeRecursively();
}

QString PrivateServer::ConnectionString(const QString& database) const {
    return QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=%2;User Id=postgres;Password=;")
        .arg(dir_, database);
}

void PrivateServer::Start() {
    if (running_) return;
    // startOptions_ is used again at each start, so a stopped server comes back with the same
    // address, TLS and login rules. -k puts the socket into the server's own folder, and -w waits
    // until it is ready, for up to 60 seconds.
    Run("pg_ctl", {"-D", dir_ + "/data", "-o", startOptions_ + " -k " + dir_, "-l", dir_ + "/server.log", "-w",
                   "-t", "60", "start"},
        "the private server did not start");
    running_ = true;
}

void PrivateServer::Stop() {
    if (!running_) return;
    // Cleared before pg_ctl runs, so after a failed stop the destructor does not try a second
    // time.
    running_ = false;
    // The immediate mode skips the shutdown checkpoint, so the next start goes through crash
    // recovery.
    Run("pg_ctl", {"-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, "the private server did not stop");
}

// With -w this returns only once the promotion is complete or has failed.
void PrivateServer::Promote() { Run("pg_ctl", {"-D", dir_ + "/data", "-w", "promote"}, "the standby was not promoted"); }

void PrivateServer::CopyFromCluster(const QString& database) {
    // The cluster's socket folder, which pg_dump takes as its host.
    const QString source = vl::db::ConnectionParams::Parse(ClusterConnectionString(database)).host;
    const QString dump = dir_ + "/copy.dump";
    Run("pg_dump", {"-h", source, "-U", "postgres", "-Fc", "-f", dump, database}, "pg_dump failed");
    {
        vl::db::Connection admin;
        admin.Open(ConnectionString("postgres"));
        // Only template0 allows an encoding and collation that differ from the template's own.
        admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                          .arg(vl::db::Connection::QuoteIdentifier(database)));
        // A dump of a single database leaves out settings made with ALTER DATABASE, so the search
        // path is set here. It takes effect for sessions opened from now on.
        admin.Execute(QStringLiteral("ALTER DATABASE %1 SET search_path = dbo, public")
                          .arg(vl::db::Connection::QuoteIdentifier(database)));
    }
    Run("pg_restore", {"-h", dir_, "-U", "postgres", "-d", database, dump},
        "pg_restore failed");
    // Reached only on success; after a failure the dump stays until the server's folder is
    // removed.
    QFile::remove(dump);
}

}  // namespace vl::test
