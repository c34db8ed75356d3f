// User name, computer name, date order and program folder, and their test overrides.
#include "platform/win/Environment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vl::win {
namespace {

// Checks how a short date format becomes an order number, and that an override answers in place of
// the system. Overrides outlive a test, so the fixture clears them after each one; the date format
// test needs no fixture because it passes its format as an argument and sets nothing.
class EnvironmentTest : public ::testing::Test {
protected:
    void TearDown() override { ClearEnvironmentOverrides(); }
};

TEST(DateOrder, FromShortDateFormats) {
    // The order follows the part that comes first: 0 for the month, 1 for the day, 2 for the year.
    // An empty format gives 0.
    const struct {
        const char* format;
        int order;
    } cases[] = {
        {"M/d/yy", 0},        {"MM/dd/yyyy", 0}, {"dd/MM/yyyy", 1}, {"dd.MM.yy", 1},
        {"d 'de' MMMM 'de' y", 1},                // quoted literals are skipped
        {"yyyy-MM-dd", 2},    {"yyyy/M/d", 2},   {"yy. M. d.", 2},  {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateOrderOfShortDateFormat(c.format), c.order) << c.format;
}

TEST_F(EnvironmentTest, OverridesReplaceTheSystemAnswers) {
    // The real answers differ by machine, so only their form can be checked before the overrides
    // are set.
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    EXPECT_FALSE(GetComputerName().isEmpty());
    const int order = GetSystemDateOrder();
    EXPECT_TRUE(order >= 0 && order <= 2);

    SetUserNameOverride(QString("jdoe"));
    SetComputerNameOverride(QString("FRONTDESK"));
    SetDateOrderOverride(2);
    SetProgramFolderOverride(QString("/opt/veltrane/"));
    EXPECT_EQ(GetWindowsUserName(), "jdoe");
    EXPECT_EQ(GetComputerName(), "FRONTDESK");
    EXPECT_EQ(GetSystemDateOrder(), 2);
    EXPECT_EQ(ProgramFolder(), "/opt/veltrane");

    ClearEnvironmentOverrides();
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
}

TEST_F(EnvironmentTest, NoAnswerGivesUnknown) {
    // An override holding an empty name still counts as set; it stands for a system that gives no
    // name, and callers then get UNKNOWN, not an empty text.
    SetUserNameOverride(QString());
    SetComputerNameOverride(QString());
    EXPECT_EQ(GetWindowsUserName(), "UNKNOWN");
    EXPECT_EQ(GetComputerName(), "UNKNOWN");
}

}  // namespace
}  // namespace vl::win
