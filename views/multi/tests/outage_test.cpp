// A server that goes down while the user moves between the views: one box for the outage,
// in the program's own words, then each view's "Click here to try again" notice; once the
// server is back the views load again, and the next outage is told again.
#include "views/multi/tests/MultiTest.h"

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/PrivateServer.h"
#include "testsupport/ServerPrograms.h"
#include "views/day/frmsched.h"

#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

const QString kLost = QStringLiteral(
    "The connection to the database was lost and could not be opened again. Check that the database server is "
    "running and can be reached, then try again.");

class OutageTest : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        if (vl::test::ServerBinDir().isEmpty()) GTEST_SKIP() << "PostgreSQL's server programs are not installed";
        primary = std::make_unique<vl::test::PrivateServer>();
        primary->CopyFromCluster(database().Name());
        vl::win::SetInstallSettingsOverride(TestSettings());
        vl::core::OpenMainConnection(primary->ConnectionString(database().Name()));
    }
    void TearDown() override {
        day.reset();
        vl::core::CloseMainConnection();
        MultiTest::TearDown();
        primary.reset();
    }
    vl::views::day::frmsched& Day() {
        if (!day) {
            vl::core::State().CurrentView = 1;
            day = std::make_unique<vl::views::day::frmsched>(host());
            day->Load();
        }
        return *day;
    }
    std::unique_ptr<vl::test::PrivateServer> primary;
    std::unique_ptr<vl::views::day::frmsched> day;
};

TEST_F(OutageTest, OneBoxPerOutageAcrossTheDayWeekAndAllProvidersViews) {
    Day();
    Week();
    All();
    ASSERT_EQ(ui().Messages().size(), 0);

    primary->Stop();
    vl::db::NewUserAction();
    ui().ExpectMessage(QStringLiteral("Error loading appointments. ") + kLost, QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    Day().LoadDayView();
    EXPECT_EQ(ui().Pending(), 0);
    const QString dayNotice = QStringLiteral("The appointments of this day could not be read from the database.\n"
                                             "Click here to try again.");
    EXPECT_EQ(Day().ctMDay1->Notice(), dayNotice);

    // Further moves while the server is still down: each view's notice, no other box.
    vl::db::NewUserAction();
    Week().loadmdayview();
    EXPECT_EQ(Week().ctMDay1->Notice(),
              QStringLiteral("The appointments of this week could not be read from the database.\n"
                             "Click here to try again."));
    vl::db::NewUserAction();
    All().loadmdayview();
    EXPECT_EQ(All().ctMDay1->Notice(), dayNotice);
    vl::db::NewUserAction();
    Day().LoadDayView();
    EXPECT_TRUE(Day().LoadFailed());
    EXPECT_EQ(ui().Messages().size(), 1);

    // Back: the views read again.
    primary->Start();
    vl::db::NewUserAction();
    Day().LoadDayView();
    EXPECT_FALSE(Day().LoadFailed());
    Week().loadmdayview();
    EXPECT_FALSE(Week().LoadFailed());

    // A new outage is a new box, whichever view meets it first.
    primary->Stop();
    vl::db::NewUserAction();
    ui().ExpectMessage(QStringLiteral("Error loading appointments. ") + kLost, QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    Week().loadmdayview();
    vl::db::NewUserAction();
    All().loadmdayview();
    EXPECT_TRUE(All().LoadFailed());
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(ui().Messages().size(), 2);
}

}  // namespace
}  // namespace vl::views::multi::test
