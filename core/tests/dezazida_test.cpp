// Tests of the main connection (its string, its session settings, refused names, reported
// errors) and of the scheduler's state record.
#include "core/dezazida.h"
#include "core/tests/CoreTest.h"

#include <gtest/gtest.h>

namespace vl::core {
namespace {

// The tests replace the installation settings before they open or build anything, since the
// connection takes its login, password and time limits from there.
class MainConnection : public test::CoreDbTest {};

TEST_F(MainConnection, OpensFromAPasswordFreeString) {
    vl::win::InstallSettings install = test::TestInstallSettings();
    // The login belongs in the string but the password does not, so the expected text below ends
    // after the User Id.
    install.databaseLogin = "vluser";
    install.databasePassword = "db-secret";
    vl::win::SetInstallSettingsOverride(install);
    EXPECT_EQ(BuildProductConnectionString("dbhost", "Veltrane"),
              "Provider=SQLOLEDB;Data Source=dbhost;Initial Catalog=Veltrane;User Id=vluser;");

    // The next step really connects, so the invented login has to give way to the settings of the
    // test database.
    vl::win::SetInstallSettingsOverride(test::TestInstallSettings());
    const QString cs = database().ConnectionString();
    OpenMainConnection(cs);
    EXPECT_EQ(State().MainConnectionString, cs);
    EXPECT_EQ(MainDb().Query("SELECT count(*) AS n FROM Settings").Int("n"), 1);
    CloseMainConnection();
    EXPECT_FALSE(State().MainConnection);
    EXPECT_THROW(MainDb(), vl::db::DbError) << "every later step fails instead of crashing";
    CloseMainConnection();  // closing twice is harmless
}

TEST_F(MainConnection, UnusableInstallationSettingsAreAClearError) {
    vl::win::InstallSettings refused = test::TestInstallSettings();
    refused.problem = "The installation settings file /x/install.ini may be read by other users.";
    vl::win::SetInstallSettingsOverride(refused);
    // A non-empty problem stops the opening, and its text must arrive unchanged as the description
    // of the error.
    try {
        OpenMainConnection(database().ConnectionString());
        FAIL() << "opened with refused settings";
    } catch (const vl::db::DbError& e) {
        EXPECT_EQ(e.Description(), refused.problem);
    }
    EXPECT_FALSE(State().MainConnection);

    vl::win::InstallSettings semicolon = test::TestInstallSettings();
    // Joined unchecked into a list separated by semicolons, this password would end after "a" and
    // add a second User Id.
    semicolon.databasePassword = "a;User Id=postgres";
    vl::win::SetInstallSettingsOverride(semicolon);
    EXPECT_THROW(OpenMainConnection(database().ConnectionString()), vl::db::DbError);
}

TEST_F(MainConnection, NamesWithASeparatorAreRefused) {
    vl::win::SetInstallSettingsOverride(test::TestInstallSettings());
    // Each case spoils one name and leaves the other usable, so the message has to name the right
    // setting.
    const struct {
        const char* source;
        const char* catalog;
        const char* message;
    } cases[] = {
        {"dbhost;Port=1", "Veltrane", "The DataSource of veltrane.ini contains \";\", which a connection cannot use."},
        {"dbhost", "Veltrane;User Id=postgres",
         "The InitialCatalog of veltrane.ini contains \";\", which a connection cannot use."},
    };
    for (const auto& c : cases) {
        try {
            BuildProductConnectionString(c.source, c.catalog);
            // Records the failure without leaving the test, so the other case still runs.
            ADD_FAILURE() << "accepted " << c.source << " / " << c.catalog;
        } catch (const vl::db::DbError& e) {
            EXPECT_EQ(e.Description(), c.message);
        }
    }
}

TEST_F(MainConnection, SessionSettingsComeFromTheInstallation) {
    vl::win::InstallSettings install = test::TestInstallSettings();
    install.lockTimeoutSeconds = 3;
    install.statementTimeoutSeconds = 45;
    install.sslMode = "require";  // a socket connection does not use it
    vl::win::SetInstallSettingsOverride(install);
    OpenMainConnection(database().ConnectionString());
    // SHOW asks the server what the session really uses: 3 and 45 seconds come back as "3s" and
    // "45s".
    EXPECT_EQ(MainDb().Query("SHOW lock_timeout").Field(0).toText(), "3s");
    EXPECT_EQ(MainDb().Query("SHOW statement_timeout").Field(0).toText(), "45s");
    CloseMainConnection();

    // The SSL and keepalive values are checked on the parameters alone, with no connection made.
    // The two time limits turn from seconds into milliseconds, 3 into 3000 and 45 into 45000,
    // while the keepalive stays in seconds.
    vl::db::ConnectionParams p;
    p.host = "db.example.org";
    install.keepaliveIdleSeconds = 12;
    install.sslRootCert = "/etc/vl/ca.pem";
    ApplySessionSettings(p, install);
    EXPECT_EQ(p.lockTimeoutMs, 3000);
    EXPECT_EQ(p.statementTimeoutMs, 45000);
    EXPECT_EQ(p.keepaliveIdleSeconds, 12);
    EXPECT_EQ(p.sslMode, "require");
    EXPECT_EQ(p.sslRootCert, "/etc/vl/ca.pem");
}

TEST_F(MainConnection, ReportedErrorsCarryTheContextSentence) {
    // The context sentence brings its own trailing blank; the error text is simply put after it.
    ui().ExpectMessage("Error opening patient table. relation is missing", "Error", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    ReportDbError("Error opening patient table. ", vl::db::DbError("relation is missing"));
}

TEST(SchedulerStateRecord, StartsEmptyAndResets) {
    // The record is shared by the whole process, so values left by earlier tests have to be
    // cleared before the empty state is checked.
    ResetState();
    SchedulerState& s = State();
    EXPECT_EQ(s.UserId, "");
    EXPECT_EQ(s.TimeUnit, 0);
    EXPECT_FALSE(s.MainConnection);
    s.UserId = "bob";
    s.CurrentView = 1;
    EXPECT_EQ(State().UserId, "bob") << "one instance for the process";
    ResetState();
    EXPECT_EQ(State().UserId, "");
    EXPECT_EQ(State().CurrentView, 0);
}

}  // namespace
}  // namespace vl::core
