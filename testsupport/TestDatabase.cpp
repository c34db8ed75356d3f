// The run's cluster found or started, its admin connection, and a fresh database cloned from a
// template per test.
#include "testsupport/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace vl::test {

namespace {

// Gives each test a database of its own, cloned from a template. SocketDir() settles once which
// cluster serves the process, ClusterConnectionString() builds on that, and the shared Admin()
// connection creates and drops the clones. DbTest ties one clone to each test's SetUp and
// TearDown, while CommitWhenBlocked plays a second user whose locks the test's own thread runs
// into.
QString ownClusterFile;  // set when this process started a cluster of its own

void StopOwnCluster() {
    if (ownClusterFile.isEmpty()) return;
    QProcess::execute(QStringLiteral(VL_TESTCLUSTER_EXE), {"stop", ownClusterFile});
    ownClusterFile.clear();
}

QString ReadSocketDir(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // Seven is the length of "socket=", so "socket=/tmp/x" gives "/tmp/x". A missing file and one
    // without such a line both give "".
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("socket=")) return QString::fromUtf8(line.mid(7)).trimmed();
    return QString();
}

// Where the run's cluster listens: the CTest fixture's file, or a cluster of our own.
QString SocketDir() {
    static std::once_flag once;
    static QString dir;
    // When the lambda throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        dir = ReadSocketDir(QStringLiteral(VL_TEST_CLUSTER_FILE));
        if (!dir.isEmpty()) return;
        // Run by hand, outside CTest: start a private cluster for this process.
        const QString file = QStringLiteral(VL_BINARY_DIR "/testcluster-%1.env").arg(QCoreApplication::applicationPid());
        if (QProcess::execute(QStringLiteral(VL_TESTCLUSTER_EXE), {"start", file}) != 0)
            throw std::runtime_error("could not start the test database cluster");
        // Set only after a successful start, so StopOwnCluster() leaves the fixture's cluster
        // alone.
        ownClusterFile = file;
        std::atexit(StopOwnCluster);
        dir = ReadSocketDir(file);
    });
    if (dir.isEmpty()) throw std::runtime_error("the test database cluster is not running");
    return dir;
}

vl::db::Connection& Admin() {
    static vl::db::Connection admin;
    // Connects to "postgres", as a session can neither drop the database it is in nor clone a
    // template others are using.
    if (!admin.IsOpen()) admin.Open(ClusterConnectionString("postgres"));
    return admin;
}

}  // namespace

QString ClusterConnectionString(const QString& database) {
    return QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=%2;User Id=postgres;Password=;")
        .arg(SocketDir(), database);
}

TestDatabase::TestDatabase(const QString& templateName) {
    static int counter = 0;
    // For example vlt_4211_1_583920: the process id separates test programs sharing the cluster,
    // the counter the databases of one process.
    name_ = QStringLiteral("vlt_%1_%2_%3")
                .arg(QCoreApplication::applicationPid())
                .arg(++counter)
                .arg(QRandomGenerator::global()->bounded(1000000));
    vl::db::Connection& admin = Admin();
    const QString quoted = vl::db::Connection::QuoteIdentifier(name_);
    try {
        admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                          .arg(quoted, vl::db::Connection::QuoteIdentifier(templateName)));
    } catch (const vl::db::DbError& e) {
        throw std::runtime_error(("cannot clone test database template " + templateName + ": " +
                                  e.Description()).toStdString());
    }
    // Database settings are not copied with a template: put dbo first again.
    admin.Execute(QStringLiteral("ALTER DATABASE %1 SET search_path = dbo, public").arg(quoted));
    // Opened only after the ALTER DATABASE, as a database's settings reach only sessions begun
    // later.
    conn_ = std::make_unique<vl::db::Connection>();
    conn_->Open(ConnectionString());
}

TestDatabase::~TestDatabase() {
    // The own connection closes first; FORCE ends sessions still open, such as one from
    // OpenSecond(). An error must not leave a destructor, so it is swallowed.
    conn_.reset();
    try {
        Admin().Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                            .arg(vl::db::Connection::QuoteIdentifier(name_)));
    } catch (const vl::db::DbError&) {
        // The cluster is removed at the end of the run anyway.
    }
}

std::unique_ptr<vl::db::Connection> TestDatabase::OpenSecond() const {
    auto c = std::make_unique<vl::db::Connection>();
    c->Open(ConnectionString());
    return c;
}

void DbTest::SetUp() {
    vl::db::ClearStatementFaults();
    db_ = std::make_unique<TestDatabase>(TemplateName());
}

void DbTest::TearDown() {
    // Cleared before the drop, so that a fault the test left set cannot hit it.
    vl::db::ClearStatementFaults();
    other_.reset();
    db_.reset();
}

vl::db::Connection& DbTest::other() {
    if (!other_) other_ = db_->OpenSecond();
    return *other_;
}

struct CommitWhenBlocked::State {
    explicit State(vl::db::Connection& c) : holder(c) {}
    vl::db::Connection& holder;
    std::atomic<bool> stop{false};
    // Not atomic: the thread writes it, and Waited() reads it only after the join.
    bool waited = false;
    std::thread thread;
};

// The thread runs its statements on the holder's connection, so the test must leave that
// connection alone until Waited() returns.
CommitWhenBlocked::CommitWhenBlocked(vl::db::Connection& holder) : state_(std::make_unique<State>(holder)) {
    State* st = state_.get();
    st->thread = std::thread([st] {
        try {
            // pg_locks and pg_blocking_pids are read live, also inside the holder's transaction.
            for (int i = 0; i < 300 && !st->stop; ++i) {
                // Run on the holder's connection, pg_backend_pid() is the holder itself, so this
                // counts ungranted locks that it blocks.
                st->waited = st->holder.Query(QStringLiteral(
                                 "SELECT count(*) AS n FROM pg_locks WHERE NOT granted "
                                 "AND pg_backend_pid() = ANY(pg_blocking_pids(pid))"))
                                 .Int("n") > 0;
                if (st->waited) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Reached after a waiter, a stop or the time limit alike, so a blocked statement is
            // let go in each case.
            st->holder.Execute(QStringLiteral("COMMIT"));
        } catch (const vl::db::DbError& e) {
            // An exception leaving the thread would end the whole process, so it becomes a test
            // failure here.
            ADD_FAILURE() << "the other user's transaction failed: " << e.Description().toStdString();
        }
    });
}

bool CommitWhenBlocked::Waited() {
    state_->stop = true;
    // A second call finds nothing to join and gives the same answer, so the destructor can call
    // this again.
    if (state_->thread.joinable()) state_->thread.join();
    return state_->waited;
}

CommitWhenBlocked::~CommitWhenBlocked() {
    Waited();
}

}  // namespace vl::test
