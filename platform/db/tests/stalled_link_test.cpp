// A link that stops answering while it still acknowledges (a hung server, a stuck
// middlebox): every wait ends at its bound, with the program's own sentence, and once the
// link is back nothing has been written twice or lost.
#include "platform/db/Connection.h"
#include "testsupport/LinkProxy.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace vl::db;

namespace {

constexpr int kWaitMs = 1500;

const QString kUnknown =
    "The connection to the database was lost while the change was being saved, so it is not known whether it was "
    "saved. Check whether it was saved before you make it again.";
const QString kNothingSaved =
    "The connection to the database was lost. Nothing of the changes in progress was saved; please try again.";
const QString kDown =
    "The connection to the database was lost and could not be opened again. Check that the database server is "
    "running and can be reached, then try again.";

class StalledLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.Conn().Execute("CREATE TABLE t (txt varchar(40))");
        proxy_ = vl::test::LinkProxy::For(db_.ConnectionString());
        ConnectionParams p = ConnectionParams::Parse(proxy_->Through(db_.ConnectionString()));
        p.statementWaitMs = kWaitMs;
        p.connectWaitMs = kWaitMs;
        c_.Open(p);
        ASSERT_EQ(c_.Query("SELECT count(*) FROM t").Field(0).toInt(), 0);
    }
    void TearDown() override {
        proxy_->Resume();
        c_.Close();
    }
    long long Count(const QString& txt) {
        return db_.Conn().Query("SELECT count(*) FROM t WHERE txt = ?", {txt}).Field(0).toInt();
    }
    // What `step` threw, and how long it took.
    DbError Fails(const std::function<void()>& step, qint64* tookMs) {
        QElapsedTimer clock;
        clock.start();
        try {
            step();
        } catch (const DbError& e) {
            *tookMs = clock.elapsed();
            return e;
        }
        *tookMs = clock.elapsed();
        ADD_FAILURE() << "a statement went through a stalled link";
        return DbError("");
    }
    vl::test::TestDatabase db_;
    std::unique_ptr<vl::test::LinkProxy> proxy_;
    Connection c_;
};

TEST_F(StalledLinkTest, EachStallEndsAtTheBoundWithWhatWasAndWasNotSaved) {
    struct Case {
        const char* name;
        const char* sqlstate;
        const QString* text;
        long long keptOnceBack;  // -1: not known, at most once
    } cases[] = {
        {"a read", "08006", &kDown, 0},
        {"a write of a transaction", "08006", &kNothingSaved, 0},
        {"the transaction's COMMIT", "08007", &kUnknown, -1},
        {"a write outside a transaction", "08007", &kUnknown, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString txt = k.name;
        qint64 took = 0;
        const DbError e = Fails(
            [&] {
                if (k.text == &kDown) {
                    proxy_->Stall();
                    c_.Query("SELECT count(*) FROM t");
                } else if (txt.startsWith("a write outside")) {
                    proxy_->Stall();
                    c_.Execute("INSERT INTO t VALUES (?)", {txt});
                } else {
                    Transaction tx(c_);
                    if (k.sqlstate == QStringLiteral("08006")) proxy_->Stall();
                    c_.Execute("INSERT INTO t VALUES (?)", {txt});
                    proxy_->Stall();
                    tx.Commit();
                }
            },
            &took);
        EXPECT_EQ(e.SqlState(), k.sqlstate);
        EXPECT_EQ(e.Description(), *k.text);
        EXPECT_GE(took, kWaitMs - 100);
        EXPECT_LE(took, kWaitMs + 2000);
        std::printf("stalled link, %s: told after %lld ms (bound %d ms)\n", k.name, static_cast<long long>(took),
                    kWaitMs);
        // The rest of the action is told at once; nothing waits again.
        qint64 again = 0;
        EXPECT_EQ(Fails([&] { c_.Query("SELECT 1"); }, &again).Description(), kDown);
        EXPECT_LE(again, 200);

        // The next action while still stalled waits for the reopen at most the bound.
        NewUserAction();
        EXPECT_EQ(Fails([&] { c_.Query("SELECT 1"); }, &again).Description(), kDown);
        EXPECT_LE(again, kWaitMs + 2000);

        // The link is back: what waited in it arrives (and the server ends the closed session);
        // the next action opens a new one.
        proxy_->Resume();
        NewUserAction();
        EXPECT_EQ(c_.Query("SELECT 2").Field(0).toInt(), 2);
        if (k.keptOnceBack >= 0) {
            EXPECT_EQ(Count(txt), k.keptOnceBack);
        } else {
            // An outcome the user was told is unknown: there at most once, never twice.
            QElapsedTimer settle;
            settle.start();
            while (Count(txt) == 0 && settle.elapsed() < 2000) QThread::msleep(20);
            EXPECT_LE(Count(txt), 1);
        }
        // The user's repeat lands once.
        db_.Conn().Execute("DELETE FROM t WHERE txt = ?", {txt});
        {
            Transaction tx(c_);
            c_.Execute("INSERT INTO t VALUES (?)", {txt});
            tx.Commit();
        }
        EXPECT_EQ(Count(txt), 1);
    }
}

// A statement the server is still working on when the bound passes is asked to stop (its
// locks go with it), so the server's own statement timeout never has to be waited for.
TEST_F(StalledLinkTest, TheStalledStatementIsCancelledOnTheServer) {
    proxy_->Resume();
    qint64 took = 0;
    const DbError e = Fails([&] { c_.Query("SELECT pg_sleep(30)"); }, &took);
    EXPECT_EQ(e.SqlState(), "08006");
    EXPECT_LE(took, kWaitMs + 2000);
    QElapsedTimer clock;
    clock.start();
    long long sleeping = 1;
    while (clock.elapsed() < 3000 &&
           (sleeping = db_.Conn()
                           .Query("SELECT count(*) FROM pg_stat_activity WHERE query = 'SELECT pg_sleep(30)' AND "
                                  "state = 'active'")
                           .Field(0)
                           .toInt()) > 0)
        QThread::msleep(50);
    EXPECT_EQ(sleeping, 0);
}

// A connection whose statements wait without limit (the update program's long steps) bounds
// its short ones, such as taking its lock, by its connect wait.
TEST_F(StalledLinkTest, ShortStepsOfAnUnboundedConnectionAreBounded) {
    ConnectionParams p = ConnectionParams::Parse(proxy_->Through(db_.ConnectionString()));
    p.statementWaitMs = 0;
    p.connectWaitMs = kWaitMs;
    p.reopenLost = false;
    Connection c;
    c.Open(p);
    EXPECT_EQ(c.Query("SELECT 1 FROM pg_sleep(?)", {kWaitMs / 1000.0 + 0.5}).Field(0).toInt(), 1);
    proxy_->Stall();
    qint64 took = 0;
    const DbError e = Fails(
        [&] {
            const ShortWaits bounded(c);
            c.Query("SELECT pg_try_advisory_lock(1)");
        },
        &took);
    EXPECT_EQ(e.Description(), "The connection to the database was lost.");
    EXPECT_LE(took, kWaitMs + 2000);
}

// The bound never cuts a statement before the server's statement timeout could end it.
TEST_F(StalledLinkTest, TheBoundIsNeverShorterThanTheStatementTimeout) {
    ConnectionParams p = ConnectionParams::Parse(proxy_->Through(db_.ConnectionString()));
    p.statementWaitMs = 200;
    p.statementTimeoutMs = 800;
    Connection c;
    c.Open(p);
    EXPECT_EQ(c.Query("SELECT 1 FROM pg_sleep(0.5)").Field(0).toInt(), 1);
    try {
        c.Query("SELECT pg_sleep(5)");
        FAIL() << "ran past its statement timeout";
    } catch (const DbError& e) {
        EXPECT_EQ(e.SqlState(), "57014");  // the server's own cancel, not the client's cut
    }
}

}  // namespace
