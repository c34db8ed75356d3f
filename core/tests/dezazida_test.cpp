#include "core/dezazida.h"
#include "core/tests/CoreTest.h"

#include <gtest/gtest.h>

namespace vl::core {
namespace {

class MainConnection : public test::CoreDbTest {};

TEST_F(MainConnection, OpensFromAPasswordFreeString) {
    vl::win::InstallSettings install = test::TestInstallSettings();
    install.databaseLogin = "vluser";
    install.databasePassword = "db-secret";
    vl::win::SetInstallSettingsOverride(install);
    EXPECT_EQ(BuildProductConnectionString("dbhost", "Veltrane"),
              "Provider=SQLOLEDB;Data Source=dbhost;Initial Catalog=Veltrane;User Id=vluser;");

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
    try {
        OpenMainConnection(database().ConnectionString());
        FAIL() << "opened with refused settings";
    } catch (const vl::db::DbError& e) {
        EXPECT_EQ(e.Description(), refused.problem);
    }
    EXPECT_FALSE(State().MainConnection);

    vl::win::InstallSettings semicolon = test::TestInstallSettings();
    semicolon.databasePassword = "a;User Id=postgres";
    vl::win::SetInstallSettingsOverride(semicolon);
    EXPECT_THROW(OpenMainConnection(database().ConnectionString()), vl::db::DbError);
}

TEST_F(MainConnection, ReportedErrorsCarryTheContextSentence) {
    ui().ExpectMessage("Error opening patient table. relation is missing", "Error", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    ReportDbError("Error opening patient table. ", vl::db::DbError("relation is missing"));
}

TEST(SchedulerStateRecord, StartsEmptyAndResets) {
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
