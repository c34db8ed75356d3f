// Tests of preferences (which row wins, fallback to the file, saving, concurrent saves, errors),
// the site switches and the profile strings.
#include "core/settings.h"
#include "core/tests/CoreTest.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vl::core {
namespace {

// Preferences are read and saved against real rows of User_Preferences, and most cases look at one
// key so that only user, order and deletion vary. The helpers insert and count rows by direct SQL,
// which lets a test build states that SavePreference would not produce and check its result
// independently. Failures are injected by a piece of the statement text, and each message box has
// to be announced before the call that shows it. The later tests do the same for the single
// Settings row and, without a database, for profile strings in a temporary folder.
class Preferences : public test::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        // The update chain seeds a site default of this key; each case sets its own rows.
        db().Execute("DELETE FROM User_Preferences WHERE lower(UP_Pref_Category) = 'schedulergeneral' "
                     "AND lower(UP_Pref_Detail) = 'timeunit'");
    }
    // Writes a row without looking for an existing one, so calling it twice for a user gives two
    // live rows. An empty orderBy is stored as NULL. The deletion mark is put into the SQL text
    // because LOCALTIMESTAMP is an expression and cannot be passed as a parameter value.
    void AddPref(const QString& user, const QString& value, const QString& orderBy = QString(),
                 bool deleted = false) {
        db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                     "UP_OrderBy, UP_DateDeleted) VALUES (?, 'SchedulerGeneral', 'TimeUnit', ?, ?, "
                     + QString(deleted ? "LOCALTIMESTAMP" : "NULL") + ")",
                     {user, value, orderBy.isEmpty() ? vl::db::Value() : vl::db::Value(orderBy)});
    }
    // The empty file name rules out the configuration file, so an answer from here comes from the
    // table.
    QString Get(const QString& user) {
        return GetPreference(QString(), "SchedulerGeneral", "TimeUnit", kAllUsersId, user);
    }
    // Counts deleted rows as well as live ones and compares the user id exactly.
    long long Rows(const QString& user) {
        return db().Query("SELECT count(*) AS n FROM User_Preferences WHERE UP_UserID = ?", {user}).Int("n");
    }
};

TEST_F(Preferences, OwnRowWinsOverTheSiteRowWhateverTheIdsSortLike) {
    AddPref(kAllUsersId, "15");
    // "!" and "!!" sort below "![ALL]!" even in the C collation.
    const char* users[] = {"AARON", "bob", "zed", "1x", "!!", "!"};
    // Each user gets a different value, 50 for AARON up to 55 for "!", so a mix-up between rows
    // shows. The blanks around the value must be gone when it is read.
    for (int i = 0; i < 6; ++i) AddPref(users[i], QString(" 5%1 ").arg(i));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Get(users[i]), QString("5%1").arg(i)) << users[i];
    EXPECT_EQ(Get("carol"), "15") << "no row of her own: the site row";
    // From here bob is signed in, and his own row holds 51.
    State().UserId = "bob";
    EXPECT_EQ(Get(""), "51") << "a blank user id is the signed-in user";
    EXPECT_EQ(Get("  "), "51");
    EXPECT_EQ(GetPreference(QString(), "schedulergeneral", "TIMEUNIT", kAllUsersId, "Bob"), "51")
        << "ids and keys compare without case";
    EXPECT_EQ(GetPreference(QString(), "SchedulerGeneral", "TimeUnit", "", "carol"), "")
        << "without an all-users id the site row is not read";
}

TEST_F(Preferences, DeletedRowsAreIgnoredAndOrderByBreaksTies) {
    // The site row makes the next check meaningful: bob's deleted 30 must be passed over in favour
    // of 15.
    AddPref(kAllUsersId, "15");
    AddPref("bob", "30", QString(), true);
    EXPECT_EQ(Get("bob"), "15");
    AddPref("amy", "10", "2");
    // The lower order wins although this row was inserted last, so the result is not merely the
    // first row found.
    AddPref("amy", "5", "1");
    EXPECT_EQ(Get("amy"), "5");
}

TEST_F(Preferences, FallsBackToTheConfigurationFile) {
    vl::test::TempFolder dir;
    // With no row for bob or for the site, the file is what is left to answer. Once bob has a row,
    // its 10 wins over the 60 in the file.
    const QString ini = dir.Write("dezazida.ini", "[SchedulerGeneral]\r\nTimeUnit=60\r\n");
    EXPECT_EQ(GetPreference(ini, "SchedulerGeneral", "TimeUnit", kAllUsersId, "bob"), "60");
    AddPref("bob", "10");
    EXPECT_EQ(GetPreference(ini, "SchedulerGeneral", "TimeUnit", kAllUsersId, "bob"), "10");
}

TEST_F(Preferences, SavingUpdatesTheLiveRowAndNeverDuplicates) {
    State().UserId = "bob";
    AddPref(kAllUsersId, "15");
    // The blank user id stands for the signed-in bob, so the next save, which names him, must find
    // this row and update it.
    ASSERT_TRUE(SavePreference("SchedulerGeneral", "TimeUnit", " 30 ", ""));
    ASSERT_TRUE(SavePreference("SchedulerGeneral", "TimeUnit", "10", "bob"));
    EXPECT_EQ(Rows("bob"), 1);
    EXPECT_EQ(Get("bob"), "10");
    EXPECT_EQ(Get("carol"), "15") << "the site row is untouched";
    // Saving also fills in who changed the row and both time stamps.
    vl::db::Recordset row = db().Query("SELECT * FROM User_Preferences WHERE UP_UserID = 'bob'");
    EXPECT_EQ(row.Text("UP_LastModUid"), "bob");
    EXPECT_FALSE(row.Field("UP_DateModified").isNull());
    EXPECT_FALSE(row.Field("UP_DateCreated").isNull());

    // A deleted row is not brought back: a new live row is written beside it.
    db().Execute("UPDATE User_Preferences SET UP_DateDeleted = LOCALTIMESTAMP WHERE UP_UserID = 'bob'");
    ASSERT_TRUE(SavePreference("SchedulerGeneral", "TimeUnit", "60", "bob"));
    // One deleted row and one live row; the read that follows sees only the live one.
    EXPECT_EQ(Rows("bob"), 2);
    EXPECT_EQ(Get("bob"), "60");
}

// Two users saving the same preference at once: the second waits for the first, then finds
// its row and updates it, so the preference never gets two rows.
TEST_F(Preferences, ConcurrentSavesWriteOneRow) {
    State().UserId = "bob";
    // Another workstation in the middle of the same save: it holds the preference's lock and
    // has inserted its row, not yet committed.
    vl::db::Connection& them = other();
    // The lock below belongs to this transaction, so the later COMMIT makes the inserted row
    // visible and releases the lock together.
    them.Execute("BEGIN");
    // The key has to be built as SavePreference builds it, or the two would not block each other.
    // Lower case makes ids and keys that differ only by case share a lock, and chr(1) keeps the
    // parts apart, so that "ab" with "c" is not the same text as "a" with "bc".
    them.Query("SELECT pg_advisory_xact_lock(hashtext(lower(?) || chr(1) || lower(?) || chr(1) || lower(?)))",
               {"bob", "SchedulerGeneral", "TimeUnit"});
    them.Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('bob', 'SchedulerGeneral', 'TimeUnit', '15')");
    // Atomic because the saving thread writes it while this thread is running.
    std::atomic<bool> saved{false};
    // The save needs its own thread: it blocks until the other transaction ends, and this thread
    // is the one that ends it.
    std::thread mine([&] { saved = SavePreference("SchedulerGeneral", "TimeUnit", "30", "bob"); });
    // Wait until our save is blocked on that lock, then let the other one finish.
    bool waiting = false;
    // Polls up to 100 times with 50 ms between tries, about five seconds, and does not rely on one
    // fixed delay.
    for (int i = 0; i < 100 && !waiting; ++i) {
        // pg_locks covers the whole server, so the query is narrowed to this database; otherwise a
        // waiter elsewhere could be taken for our save.
        waiting = them.Query("SELECT count(*) AS n FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"
                           " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())").Int("n") > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // An expectation, not an assertion: leaving the test here would skip the join, and destroying
    // a thread that can still be joined ends the program.
    EXPECT_TRUE(waiting) << "the save waits for the other writer";
    them.Execute("COMMIT");
    mine.join();
    EXPECT_TRUE(saved);
    // Without the wait, the save could not have seen the uncommitted row and would have inserted a
    // second one.
    EXPECT_EQ(Rows("bob"), 1);
    EXPECT_EQ(Get("bob"), "30");
}

TEST_F(Preferences, DatabaseErrorsAreReportedAndStoreNothing) {
    AddPref("bob", "10");
    // The arguments are the text to look for in the statement, the error code and the error
    // message, which then appears in the expected box.
    vl::db::FailNextStatement("FROM User_Preferences", "XX000", "disk on fire");
    ui().ExpectMessage("disk on fire( 0)", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_EQ(Get("bob"), "");

    // The look-up form tells a missing preference from a failed read and shows no message, whereas
    // GetPreference gives an empty text for both.
    const Lookup<QString> none = LookupPreference("SchedulerGeneral", "Missing", kAllUsersId, "bob");
    EXPECT_TRUE(none.NotFound());
    vl::db::FailNextStatement("FROM User_Preferences");
    EXPECT_TRUE(LookupPreference("SchedulerGeneral", "TimeUnit", kAllUsersId, "bob").Failed());

    // A failed look for the live row must not turn into a second row.
    vl::db::FailNextStatement("SELECT UP_ID", "XX000", "lost");
    ui().ExpectMessage("lost( 0)", "Preference Save Error", vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_FALSE(SavePreference("SchedulerGeneral", "TimeUnit", "30", "bob"));
    vl::db::FailNextStatement("UPDATE User_Preferences", "XX000", "lost");
    ui().ExpectMessage("lost( 0)", "Preference Save Error", vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_FALSE(SavePreference("SchedulerGeneral", "TimeUnit", "30", "bob"));
    // Neither failure left a trace: still one row, still with its first value.
    EXPECT_EQ(Rows("bob"), 1);
    EXPECT_EQ(Get("bob"), "10");
}

class SiteSettings : public test::CoreDbTest {};

TEST_F(SiteSettings, WordUsageAndRecallPassword) {
    // A value unlike the database's, so that the check proves the load replaced it.
    State().WordUsage = "old";
    LoadWordUsage();
    EXPECT_EQ(State().WordUsage, "Patient");
    EXPECT_FALSE(GetRecallPasswordSetting());
    // A NULL word is read as an empty text and replaces the old word.
    db().Execute("UPDATE Settings SET wordusage = NULL, recallpw = 1");
    LoadWordUsage();
    EXPECT_EQ(State().WordUsage, "");
    EXPECT_TRUE(GetRecallPasswordSetting());

    State().WordUsage = "Client";
    vl::db::FailNextStatement("FROM Settings", "XX000", "gone");
    ui().ExpectMessage("Error reading setings from database. gone", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    LoadWordUsage();
    EXPECT_EQ(State().WordUsage, "Client") << "a failed read keeps the word";
    vl::db::FailNextStatement("FROM Settings", "XX000", "gone");
    ui().ExpectMessage("Error reading global setings from database. gone", "Error", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    // The column still holds 1 here, so false is the answer to a failed read and not the stored
    // setting.
    EXPECT_FALSE(GetRecallPasswordSetting());

    // An empty table is not an error: no message is expected, the word is cleared rather than
    // kept, and the recall switch is off.
    db().Execute("DELETE FROM Settings");
    LoadWordUsage();
    EXPECT_EQ(State().WordUsage, "");
    EXPECT_FALSE(GetRecallPasswordSetting());
}

TEST(IniStrings, ReadAndWriteProfileStrings) {
    vl::test::TempFolder dir;
    const QString ini = dir.File("veltrane.ini");
    EXPECT_EQ(ReadIniString(ini, "SQLServer", "DataSource"), "") << "missing file";
    // The first write creates the file.
    EXPECT_TRUE(WriteIniString(ini, "SQLServer", "DataSource", "dbhost"));
    WriteIniString(ini, "USER", "UID", "bob");
    // Section and key names are found whatever their case.
    EXPECT_EQ(ReadIniString(ini, "sqlserver", "DATASOURCE"), "dbhost");
    EXPECT_EQ(ReadIniString(ini, "USER", "UID"), "bob");
    EXPECT_EQ(ReadIniString(ini, "USER", "Password"), "");
    WriteIniString(ini, "USER", "UID", QString(600, 'x'));
    // Of the 600 characters written, a read returns the first 499.
    EXPECT_EQ(ReadIniString(ini, "USER", "UID"), QString(499, 'x'));
    // Missing folders are not created, so the write reports failure.
    EXPECT_FALSE(WriteIniString(dir.File("no/such/folder/x.ini"), "A", "B", "C"));
}

}  // namespace
}  // namespace vl::core
