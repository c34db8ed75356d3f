// The chain order, the progress, the version gate, the stamp and the failure rule.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/runner/Runner.h"
#include "platform/win/SessionSettings.h"
#include "testsupport/TestDatabase.h"

#include <QThread>

#include <gtest/gtest.h>
#include <ostream>

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vl::dbupdate;

namespace {

// version_info is not created here, so the tests count on the base fixture's database to bring it
// with a 9.0 row; SchemaInfo, where the steps leave their marks, is added for each test.
class RunnerTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().Execute("CREATE TABLE SchemaInfo (Version integer)");
        ctx.product = &db();
        ctx.setProgress = [this](int p) { progress.push_back(p); };
    }

    // Every chain step as a recorder that writes its mark (its order number); the step at
    // `failAt` executes a statement that fails while `failing` is set.
    StepRegistry Recorders(int failAt = 0) {
        StepRegistry registry;
        for (const ChainEntry& e : Chain()) {
            const int order = e.order;
            const QString name = e.name;
            // Name and order are captured by value because the loop variables are gone when the
            // step runs. The fixture is captured by pointer, so a registry must not outlive its
            // test.
            registry.Register(name, [this, order, failAt, name](StepContext& c) {
                // Noted before the statement that may fail, so the failing step counts as run; its
                // mark comes after that statement and is missing.
                ran << name;
                // The flag is read when the step runs, so one registry can fail in a first run and
                // pass in a second. Orders begin at 1, so the default failAt of 0 matches no step.
                if (order == failAt && failing) c.Execute("SELECT broken FROM no_such_table");
                c.Mark(order);
            });
        }
        return registry;
    }

    QList<int> Marks() {
        QList<int> marks;
        auto rs = db().Query("SELECT Version FROM SchemaInfo ORDER BY Version");
        for (; !rs.Eof(); rs.MoveNext()) marks << static_cast<int>(rs.Int("Version"));
        return marks;
    }

    StepContext ctx;
    std::vector<int> progress;
    QStringList ran;
    // Has no effect unless Recorders() was given a position to fail at.
    bool failing = true;
};

TEST_F(RunnerTest, NineDatabaseRunsTheWholeChainInOrderAndStamps) {
    const RunResult r = UpdateDatabase(ctx, Recorders(), 90000);
    ASSERT_EQ(r.outcome, RunResult::Outcome::Completed) << r.Message().toStdString();
    EXPECT_EQ(ran, (QStringList{"Update901", "Update902", "Update903", "Update904", "Update905", "Update907",
                                "Update950", "Update955", "Update956", "Update957", "Update958", "Update959",
                                "Update960", "Update1100", "Update1101", "Update1102", "Update1103", "Update1104",
                                "Update1150", "Update1151", "Update1200", "UpdateForOpenandLabs",
                                "SetICD10SymptomGoalLinks", "Update1201", "Update1202", "Update1203", "Update1205"}));
    // 24 values for 27 steps: the four entries with progress -1 report nothing, and the completed
    // run adds a closing 100 after the 100 of Update1205.
    EXPECT_EQ(progress, (std::vector<int>{10, 15, 20, 25, 30, 35, 40, 40, 40, 45, 45, 50, 50, 55, 60, 60, 65, 70,
                                          75, 80, 90, 95, 100, 100}));
    EXPECT_EQ(r.version, 120005);
    auto rs = db().Query("SELECT version, DBVersion FROM version_info");
    EXPECT_EQ(rs.Text("version"), "12.0.5");
    EXPECT_EQ(rs.Int("DBVersion"), 120005);
}

TEST_F(RunnerTest, VersionGate) {
    // Both edges of the 9.x range are covered: 90000 and 99999 run 13 + 14 = 27 steps, 100000 runs
    // the 14 common ones, and 89999 is refused.
    struct Case { int version; RunResult::Outcome outcome; int stepsRun; } cases[] = {
        {90000, RunResult::Outcome::Completed, 27},  {99999, RunResult::Outcome::Completed, 27},
        {100000, RunResult::Outcome::Completed, 14}, {110000, RunResult::Outcome::Completed, 14},
        {120005, RunResult::Outcome::Completed, 14}, {0, RunResult::Outcome::NotProduct, 0},
        {89999, RunResult::Outcome::Refused, 0},     {9, RunResult::Outcome::Refused, 0},
        {950000, RunResult::Outcome::Completed, 14},  // begins with 9, but is no 9.x database
    };
    for (const Case& k : cases) {
        ran.clear();
        // A completed case has stamped 120005, so the stored version is set again. For 0 this also
        // makes the stored number unreadable as a version, which gives NotProduct.
        db().Execute("Update version_info set DBVersion = ?", {k.version});
        const RunResult r = UpdateDatabase(ctx, Recorders(), k.version);
        EXPECT_EQ(r.outcome, k.outcome) << k.version;
        EXPECT_EQ(ran.size(), k.stepsRun) << k.version;
        if (k.outcome == RunResult::Outcome::Refused) {
            EXPECT_EQ(getdbversion(&db()), k.version) << "a refused database keeps its version";
            EXPECT_EQ(r.Message(), QStringLiteral("The database version %1 is older than 9.0. Only databases of version "
                                                  "9.0 or later can be updated; nothing was changed.").arg(k.version));
        }
    }
}

TEST_F(RunnerTest, StampMustChangeExactlyTheOneVersionRow) {
    struct Case { const char* fixture; } cases[] = {
        {"INSERT INTO version_info (version, DBVersion) VALUES ('9.0', 90000)"},  // two rows
        {"INSERT INTO version_info (version, DBVersion) VALUES ('9.0', NULL)"},   // one more without a number
    };
    for (const Case& k : cases) {
        // Back to one row, so that the fixture row added next makes exactly two and the stamp's
        // count comes out as 2.
        db().Execute("DELETE FROM version_info; INSERT INTO version_info (version, DBVersion) VALUES ('9.0', 90000)");
        db().Execute(k.fixture);
        const RunResult r = UpdateDatabase(ctx, Recorders(), 110000);
        EXPECT_EQ(r.outcome, RunResult::Outcome::Stopped) << k.fixture;
        EXPECT_EQ(r.failedStep, "the version stamp");
        // No row may keep the new number: the update did touch both rows before the count was
        // checked, so this shows that it was undone.
        EXPECT_EQ(db().Query("SELECT count(*) AS n FROM version_info WHERE DBVersion = 120005").Int("n"), 0) << k.fixture;
    }
}

// Without a version row there is nothing to read: the run refuses before any step.
TEST_F(RunnerTest, NoVersionRowRunsNoStep) {
    // The table is still there, but a query without a row reads as version 0, just like a table
    // that cannot be read.
    db().Execute("DELETE FROM version_info");
    const RunResult r = UpdateDatabase(ctx, Recorders(), 110000);
    EXPECT_EQ(r.outcome, RunResult::Outcome::NotProduct);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(Marks().isEmpty());
}

TEST_F(RunnerTest, StampMustReadBackAsTheTarget) {
    // A trigger that keeps the old number: the stamp "succeeds" but does not hold.
    db().Execute("CREATE FUNCTION keep_version() RETURNS trigger LANGUAGE plpgsql AS "
                 "$$ BEGIN NEW.DBVersion := OLD.DBVersion; RETURN NEW; END $$;"
                 "CREATE TRIGGER keep BEFORE UPDATE ON version_info FOR EACH ROW EXECUTE FUNCTION keep_version();");
    const RunResult r = UpdateDatabase(ctx, Recorders(), 110000);
    EXPECT_EQ(r.outcome, RunResult::Outcome::Stopped);
    EXPECT_TRUE(r.errorDescription.contains("read back")) << r.errorDescription.toStdString();
    // The trigger guards DBVersion alone, so the update did write "12.0.5" into this column;
    // finding "9.0" shows that the whole stamp was rolled back.
    EXPECT_EQ(db().Query("SELECT version FROM version_info").Text("version"), "9.0");
}

// The failure rule at several positions of the chain: no stamp, earlier marks kept, the
// progress where it was, and a rerun without the cause resumes and completes.
TEST_F(RunnerTest, FailureRuleAtPositionK) {
    // The positions take in the first step, two more of the 9.x part, the first common step (14),
    // the last step before the four without progress (22) and the very last one.
    for (int k : {1, 4, 9, 14, 22, 27}) {
        // The rerun at the end of the previous round left 27 marks and the new version, so both
        // are reset.
        db().Execute("DELETE FROM SchemaInfo; Update version_info set version = '9.0', DBVersion = 90000");
        ran.clear();
        progress.clear();
        failing = true;
        const StepRegistry steps = Recorders(k);
        const RunResult r = UpdateDatabase(ctx, steps, 90000);
        ASSERT_EQ(r.outcome, RunResult::Outcome::Stopped) << k;
        EXPECT_EQ(r.failedStep, Chain()[k - 1].name);
        EXPECT_TRUE(r.Message().startsWith(QStringLiteral("The database update stopped in %1. ").arg(Chain()[k - 1].name)))
            << r.Message().toStdString();
        EXPECT_TRUE(r.Message().contains("no_such_table")) << r.Message().toStdString();
        // k and not k - 1, because the recorder notes its name before it fails.
        EXPECT_EQ(ran.size(), k);
        QList<int> expected;
        for (int i = 1; i < k; ++i) expected << i;
        EXPECT_EQ(Marks(), expected) << k;
        EXPECT_EQ(getdbversion(&db()), 90000) << k;
        int lastProgress = -1;
        // The last progress set before step k. For k = 9 that is 40; for k = 27 the four entries
        // with -1 are passed over and 95 remains; for k = 1 nothing was reported and both sides
        // are -1.
        for (int i = 0; i < k - 1; ++i)
            if (Chain()[i].progress >= 0) lastProgress = Chain()[i].progress;
        EXPECT_EQ(progress.empty() ? -1 : progress.back(), lastProgress) << k;

        failing = false;
        // The same registry runs again from the first step. Marks 1 to k - 1 are already there and
        // are not doubled, which is why exactly 27 are expected.
        const RunResult again = UpdateDatabase(ctx, steps, 90000);
        EXPECT_EQ(again.outcome, RunResult::Outcome::Completed) << k;
        EXPECT_EQ(Marks().size(), 27);
        EXPECT_EQ(getdbversion(&db()), 120005);
    }
}

// The run's lock is given back however the run ends, so the next run (from any
// workstation) can start.
TEST_F(RunnerTest, TheRunLockIsReleasedAfterACompletedAndAStoppedRun) {
    // Has to ask from another session, since PostgreSQL grants an advisory lock again to the
    // session that already holds it. A lock it does get is given back at once, or the next run
    // would find itself Busy.
    auto lockFree = [this] {
        const bool got = other().Query("SELECT CASE WHEN pg_try_advisory_lock(?) THEN 1 ELSE 0 END AS got",
                                       {kUpdateLockKey}).Int("got") == 1;
        if (got) other().Query("SELECT pg_advisory_unlock(?)", {kUpdateLockKey});
        return got;
    };
    StepRegistry steps = Recorders(3);
    bool heldDuringRun = true;
    // Takes the place of the last recorder and looks at the lock from inside the run. The first
    // run stops at step 3 and does not get here, so the value comes from the second run.
    steps.Register("Update1205", [&](StepContext&) { heldDuringRun = !lockFree(); });
    EXPECT_EQ(UpdateDatabase(ctx, steps, 90000).outcome, RunResult::Outcome::Stopped);
    EXPECT_TRUE(lockFree());
    failing = false;
    EXPECT_EQ(UpdateDatabase(ctx, steps, 90000).outcome, RunResult::Outcome::Completed);
    EXPECT_TRUE(heldDuringRun);
    EXPECT_TRUE(lockFree());
}

// A run whose session is lost stops there: the run's lock went with the session, and the
// run that was waiting for it may hold it now. Nothing after the loss runs, whether the step
// passes over the failure or not, and nothing is stamped.
TEST_F(RunnerTest, ALostSessionStopsTheRunWithoutAStamp) {
    // The run gets a connection of its own because its server process is ended below; db() and
    // other() must stay usable for the checks.
    vl::db::ConnectionParams params = vl::db::ConnectionParams::Parse(database().ConnectionString());
    vl::win::ApplySessionSettings(params, vl::win::InstallSettings::Defaults(), vl::win::SessionUse::Update);
    // The two passes reach the two places where the run asks about the session: after a step that
    // returned normally, and in the handler of a step that threw.
    for (bool stepPassesOver : {true, false}) {
        SCOPED_TRACE(stepPassesOver ? "the step passes over the failure" : "the step fails");
        vl::db::Connection runConn;
        runConn.Open(params);
        StepContext first;
        first.product = &runConn;
        StepContext second;
        second.product = &other();
        StepRegistry steps = Recorders();
        steps.Register("Update1101", [&](StepContext& c) {
            // Executed before the loss and outside any transaction, so it is committed and the
            // table is still expected at the end.
            c.Execute("CREATE TABLE before_loss (id integer)");
            // A second run started from inside the first: it must find the lock taken and leave
            // without running a step.
            EXPECT_EQ(UpdateDatabase(second, Recorders(), 90000).outcome, RunResult::Outcome::Busy);
            const long long pid = c.product->Query("SELECT pg_backend_pid()").Field(0).toInt();
            other().Query("SELECT pg_terminate_backend(?)", {pid});
            // pg_terminate_backend merely sends a signal, so the test waits until the process has
            // left pg_stat_activity; otherwise the next statement could still reach a live
            // session.
            while (other().Query("SELECT count(*) FROM pg_stat_activity WHERE pid = ?", {pid}).Field(0).toInt() > 0)
                QThread::msleep(10);
            EXPECT_FALSE(c.ExecuteIgnoringFailure("CREATE TABLE passed_over (id integer)"));
            EXPECT_FALSE(IsTableThere(c.product, "SchemaInfo"));  // a probe cannot tell
            if (!stepPassesOver) c.Execute("CREATE TABLE after_loss (id integer)");
        });
        ran.clear();
        const RunResult r = UpdateDatabase(first, steps, 90000);
        EXPECT_EQ(r.outcome, RunResult::Outcome::Stopped);
        // The same text in both passes: the loss takes the place of whatever error the statement
        // itself reported.
        EXPECT_EQ(r.Message(),
                  "The database update stopped in Update1101. 08006, The connection to the database was lost; run the "
                  "update again.");
        EXPECT_FALSE(ran.contains("Update1102"));
        // The connection was not reopened, so the loss was noticed through its own lost state and
        // not through a changed count.
        EXPECT_EQ(runConn.Reopens(), 0);
        EXPECT_EQ(getdbversion(&db()), 90000);
        EXPECT_TRUE(IsTableThere(&db(), "before_loss"));
        EXPECT_FALSE(IsTableThere(&db(), "passed_over"));
        EXPECT_FALSE(IsTableThere(&db(), "after_loss"));
        // The waiting run now takes the lock and completes.
        EXPECT_EQ(UpdateDatabase(second, Recorders(), 90000).outcome, RunResult::Outcome::Completed);
        // Prepares the second pass: the table would make its CREATE TABLE fail, and the second run
        // has just stamped the new version.
        db().Execute("DROP TABLE before_loss; UPDATE version_info SET dbversion = 90000");
    }
}

// A server that takes no changes (a standby) is refused before anything runs.
TEST_F(RunnerTest, AReadOnlyServerIsRefused) {
    // Makes later transactions of this session read-only, which gives the same "on" a standby
    // would answer. Reading the version still works, so the run gets as far as that check.
    db().Execute("SET default_transaction_read_only = on");
    const RunResult r = UpdateDatabase(ctx, Recorders(), 90000);
    EXPECT_EQ(r.outcome, RunResult::Outcome::ReadOnly);
    EXPECT_EQ(r.Message(), "The database server takes no changes: it is a standby server or is set to read-only. Run "
                           "the update on the primary server; nothing was changed.");
    EXPECT_TRUE(ran.isEmpty());
}

// A database error is shown with its SQLSTATE in the number's place.
TEST_F(RunnerTest, TheStopMessageCarriesTheSqlState) {
    StepRegistry steps = Recorders();
    // The second insert breaks the primary key, for which PostgreSQL reports 23505. The run begins
    // at 110000, so Update1100 passes first and the failure falls on the second step.
    steps.Register("Update1101", [](StepContext& c) {
        c.Execute("CREATE TABLE twice (id integer PRIMARY KEY); INSERT INTO twice VALUES (1)");
        c.Execute("INSERT INTO twice VALUES (1)");
    });
    const RunResult r = UpdateDatabase(ctx, steps, 110000);
    EXPECT_EQ(r.errorCode, "23505");
    EXPECT_TRUE(r.Message().startsWith("The database update stopped in Update1101. 23505, duplicate key value"))
        << r.Message().toStdString();
}

TEST_F(RunnerTest, StepsNotBuiltYetAreReportedAndNothingIsStamped) {
    StepRegistry some;
    // These marks are the step's own number, 901, and not its place in the chain, so they cannot
    // be mistaken for those of the recorders.
    some.Register("Update901", [this](StepContext& c) { ran << "Update901"; c.Mark(901); });
    some.Register("Update1100", [this](StepContext& c) { ran << "Update1100"; c.Mark(1100); });
    const RunResult r = UpdateDatabase(ctx, some, 90000);
    EXPECT_EQ(r.outcome, RunResult::Outcome::Incomplete);
    EXPECT_EQ(ran, (QStringList{"Update901", "Update1100"}));
    // 27 steps less the two registered here.
    EXPECT_EQ(r.notBuilt.size(), 25);
    EXPECT_EQ(r.notBuilt.first(), "Update902");
    EXPECT_EQ(r.notBuilt.last(), "Update1205");
    EXPECT_TRUE(r.Message().contains("Update902, Update903")) << r.Message().toStdString();
    EXPECT_EQ(getdbversion(&db()), 90000);
    EXPECT_EQ(Marks(), (QList<int>{901, 1100}));

    // A newer database is told only about the steps its pass runs.
    const RunResult later = UpdateDatabase(ctx, some, 110000);
    // The pass from 110000 has 14 steps and Update1100 is built, which leaves 13. The stored
    // version is still 90000, so it is the shown version that picks the steps.
    EXPECT_EQ(later.notBuilt.size(), 13);
    EXPECT_EQ(later.notBuilt.first(), "Update1101");
}

TEST_F(RunnerTest, NoConnectionStopsAtTheFirstStatement) {
    ctx.product = nullptr;
    // A shown version of 0 is not refused and is not 9.x, so the first step it would run is
    // Update1100.
    const RunResult r = UpdateDatabase(ctx, Recorders(), 0);
    EXPECT_EQ(r.outcome, RunResult::Outcome::Stopped);
    EXPECT_EQ(r.failedStep, "Update1100");
    EXPECT_EQ(r.Message(), "The database update stopped in Update1100. 08003, The connection to the database is not open.");
    EXPECT_TRUE(ran.isEmpty());
    // A connection that was never opened is treated like none at all; with 90000 shown, the step
    // named is the first of the 9.x part.
    vl::db::Connection closed;
    ctx.product = &closed;
    EXPECT_EQ(UpdateDatabase(ctx, Recorders(), 90000).failedStep, "Update901");
}

TEST_F(RunnerTest, RegisterRefusesNamesOutsideTheChain) {
    StepRegistry registry;
    // The chain goes from Update905 straight to Update907, so this name looks plausible but is not
    // part of it.
    EXPECT_THROW(registry.Register("Update906", [](StepContext&) {}), std::invalid_argument);
    // The refused call stored nothing: all 27 steps are still missing.
    EXPECT_EQ(registry.Missing().size(), 27);
}

TEST_F(RunnerTest, GetDbVersion) {
    // As text the column can hold values that an integer column would turn away, such as "abc" or
    // an empty string.
    db().Execute("ALTER TABLE version_info ALTER COLUMN DBVersion TYPE varchar(20)");
    // "90000.6" rounds up to 90001, "12abc" keeps its leading 12, and " 9 0000" loses its blanks
    // before it is read, giving 90000. An empty text, NULL and "abc" all come out as 0.
    struct Case { vl::db::Value stored; int expected; } cases[] = {
        {"120005", 120005}, {"90000.6", 90001}, {"", 0}, {vl::db::Value(), 0}, {"abc", 0}, {"12abc", 12},
        {" 9 0000", 90000},
    };
    for (const Case& k : cases) {
        db().Execute("Update version_info set DBVersion = ?", {k.stored});
        EXPECT_EQ(getdbversion(&db()), k.expected) << k.stored.toText().toStdString();
    }
    // From here on there is no value at all: first no row, then no table, then no connection. Each
    // must give 0 without throwing.
    db().Execute("DELETE FROM version_info");
    EXPECT_EQ(getdbversion(&db()), 0);
    db().Execute("DROP TABLE version_info");
    EXPECT_EQ(getdbversion(&db()), 0);
    EXPECT_EQ(getdbversion(nullptr), 0);
}

}  // namespace
