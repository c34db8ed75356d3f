// A server that goes away under a session, and a network that stops answering: what the
// caller is told, and how long it waits.
#include "platform/db/Connection.h"
#include "testsupport/PrivateServer.h"
#include "testsupport/ServerPrograms.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

using namespace vl::db;

namespace {

const QString kDown = "The connection to the database was lost and could not be opened again. Check that the "
                      "database server is running and can be reached, then try again.";

// Runs a program of the machine; its exit code, -1 when it could not run.
int RunProgram(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return -1;
    p.waitForFinished(30000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// This thread in a network namespace of its own, with its loopback up: the servers it
// starts and the packet rules it sets touch nothing of the machine's. Left again by the
// destructor.
class PrivateNetwork {
public:
    PrivateNetwork() {
        original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (original_ < 0 || ::unshare(CLONE_NEWNET) != 0) {
            unusable = "this run may not make a network namespace (needs CAP_SYS_ADMIN)";
            return;
        }
        entered_ = true;
        QString out;
        if (RunProgram("ip", {"link", "set", "lo", "up"}, &out) != 0) {
            unusable = "the loopback of the test's network namespace cannot be brought up: " + out;
            return;
        }
        if (RunProgram("nft", {"add", "table", "inet", "vlt"}, &out) != 0 ||
            RunProgram("nft", {"add", "chain", "inet", "vlt", "out", "{", "type", "filter", "hook", "output",
                               "priority", "0", ";", "}"},
                       &out) != 0)
            unusable = "nftables cannot set rules here (is nftables installed, and may this run change them?): " + out;
    }
    ~PrivateNetwork() {
        if (entered_) ::setns(original_, CLONE_NEWNET);
        if (original_ >= 0) ::close(original_);
    }
    // From now on every packet to or from the port is dropped, as on a dead link.
    void Drop(int port) {
        ASSERT_EQ(RunProgram("nft", {"add", "rule", "inet", "vlt", "out", "tcp", "dport", QString::number(port), "drop"}), 0);
        ASSERT_EQ(RunProgram("nft", {"add", "rule", "inet", "vlt", "out", "tcp", "sport", QString::number(port), "drop"}), 0);
    }
    void Mend() { ASSERT_EQ(RunProgram("nft", {"flush", "chain", "inet", "vlt", "out"}), 0); }

    QString unusable;  // why the test cannot run here; "" when it can

private:
    int original_ = -1;
    bool entered_ = false;
};

// The private server's TCP listener in the test's network namespace.
ConnectionParams OverLoopback() {
    ConnectionParams p;
    p.host = "127.0.0.1";
    p.port = "5432";
    p.database = "postgres";
    p.user = "postgres";
    return p;
}

TEST(ServerLossTest, AStatementInFlightWhenTheServerStopsGetsTheProgramsOwnSentence) {
    if (vl::test::ServerBinDir().isEmpty()) GTEST_SKIP() << "PostgreSQL's server programs are not installed";
    vl::test::PrivateServer server;
    Connection c;
    c.Open(server.ConnectionString("postgres"));
    c.Execute("CREATE TABLE t (n integer)");
    struct Case {
        const char* name;
        bool write;
        const char* sqlstate;
    } cases[] = {{"a read", false, "08006"}, {"a write", true, "08007"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::thread crash([&server] {
            QThread::msleep(300);
            server.Stop();
        });
        try {
            if (k.write) c.Execute("INSERT INTO t SELECT 1 FROM pg_sleep(5)");
            else c.Query("SELECT pg_sleep(5)");
            ADD_FAILURE() << "the statement outlived its server";
        } catch (const DbError& e) {
            EXPECT_EQ(e.SqlState(), k.sqlstate);
            EXPECT_FALSE(e.Description().contains("server closed")) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().startsWith("The connection to the database was lost"))
                << e.Description().toStdString();
        }
        crash.join();
        // Every further statement of the same action is told at once, in the same words.
        try {
            c.Query("SELECT 1");
            ADD_FAILURE() << "a statement ran without a server";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Description(), kDown);
        }
        // Once the server is back, the user's next action finds it.
        server.Start();
        NewUserAction();
        EXPECT_EQ(c.Query("SELECT 2").Field(0).toInt(), 2);
    }
}

// A network that stops answering in the middle of a session: the statement in flight fails
// within the TCP user timeout, the rest of that action does not wait again, and the next
// action waits at most as long once more.
TEST(ServerLossTest, ADeadNetworkCostsTheUserTimeoutOncePerAction) {
    if (vl::test::ServerBinDir().isEmpty()) GTEST_SKIP() << "PostgreSQL's server programs are not installed";
    PrivateNetwork network;
    if (!network.unusable.isEmpty()) GTEST_SKIP() << network.unusable.toStdString();
    vl::test::PrivateServer server({.tcpAddress = "127.0.0.1"});
    constexpr int kTimeoutMs = 2000;
    ConnectionParams p = OverLoopback();
    p.tcpUserTimeoutMs = kTimeoutMs;
    Connection c;
    c.Open(p);
    c.Execute("CREATE TABLE t (n integer)");
    EXPECT_EQ(c.Query("SELECT count(*) FROM t").Field(0).toInt(), 0);

    network.Drop(5432);
    QElapsedTimer clock;
    auto failsWithin = [&](const std::function<void()>& statement, int lowMs, int highMs) {
        clock.restart();
        try {
            statement();
            ADD_FAILURE() << "a statement went through a dead network";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.IsConnectionLost()) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().startsWith("The connection to the database was lost"))
                << e.Description().toStdString();
        }
        const qint64 took = clock.elapsed();
        EXPECT_GE(took, lowMs);
        EXPECT_LE(took, highMs);
        std::printf("dead network: told after %lld ms (user timeout %d ms)\n", static_cast<long long>(took), kTimeoutMs);
    };
    failsWithin([&] { c.Query("SELECT count(*) FROM t"); }, kTimeoutMs / 2, kTimeoutMs + 750);
    failsWithin([&] { c.Execute("INSERT INTO t VALUES (1)"); }, 0, 200);
    failsWithin([&] { c.Query("SELECT 1"); }, 0, 200);
    NewUserAction();
    failsWithin([&] { c.Query("SELECT 1"); }, kTimeoutMs / 2, kTimeoutMs + 750);
    failsWithin([&] { c.Query("SELECT 1"); }, 0, 200);

    network.Mend();
    NewUserAction();
    EXPECT_EQ(c.Query("SELECT count(*) FROM t").Field(0).toInt(), 0);
}

// A network that drops every packet, with the system's long TCP user timeout: the wait for
// the answer ends at its own bound, and a write sent into it lands at most once when the
// network is back.
TEST(ServerLossTest, ADeadNetworkEndsEachWaitAtItsBound) {
    if (vl::test::ServerBinDir().isEmpty()) GTEST_SKIP() << "PostgreSQL's server programs are not installed";
    PrivateNetwork network;
    if (!network.unusable.isEmpty()) GTEST_SKIP() << network.unusable.toStdString();
    vl::test::PrivateServer server({.tcpAddress = "127.0.0.1"});
    constexpr int kWaitMs = 1500;
    ConnectionParams p = OverLoopback();
    p.tcpUserTimeoutMs = 30000;
    p.statementWaitMs = kWaitMs;
    p.connectWaitMs = kWaitMs;
    Connection c;
    c.Open(p);
    c.Execute("CREATE TABLE t (n integer)");

    QElapsedTimer clock;
    auto told = [&](const std::function<void()>& statement, const char* sqlstate, int highMs) {
        clock.restart();
        try {
            statement();
            ADD_FAILURE() << "a statement went through a dead network";
        } catch (const DbError& e) {
            EXPECT_EQ(e.SqlState(), sqlstate) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().startsWith("The connection to the database was lost"))
                << e.Description().toStdString();
        }
        EXPECT_LE(clock.elapsed(), highMs);
    };
    network.Drop(5432);
    told([&] { c.Execute("INSERT INTO t VALUES (1)"); }, "08007", kWaitMs + 2000);
    told([&] { c.Query("SELECT 1"); }, "08006", 200);
    NewUserAction();
    told([&] { c.Query("SELECT 1"); }, "08006", kWaitMs + 2000);

    network.Mend();
    NewUserAction();
    EXPECT_LE(c.Query("SELECT count(*) FROM t").Field(0).toInt(), 1);
    QThread::msleep(500);  // a retransmitted write would have landed by now
    EXPECT_LE(c.Query("SELECT count(*) FROM t").Field(0).toInt(), 1);
}

}  // namespace
