// GetSetting / SaveSetting / DeleteSetting over QSettings (the window placement store).
#include "platform/win/Registry.h"
#include "testsupport/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vl::win {
namespace {

// Checks that settings survive a save, are found whatever the case of their names, and disappear
// on deletion. The fixture points the registry code at a temporary folder before each test and
// lifts the override afterwards, so no test sees another's values. The folder object is built
// before SetUp and destroyed after TearDown, so it exists for as long as the override names it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegistryFolderOverride(dir.File("registry")); }
    void TearDown() override { SetRegistryFolderOverride(std::nullopt); }
    vl::test::TempFolder dir;
};

TEST_F(RegistryTest, PlacementRoundTripsAndMissingGivesDefault) {
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "mdisched"), "");
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "mdisched", "none"), "none");
    ASSERT_TRUE(SaveSetting("Veltrane", "vlagenda", "mdisched", "120,240,9000,7000,0"));
    EXPECT_TRUE(QFile::exists(dir.File("registry/Veltrane.ini")));
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "mdisched"), "120,240,9000,7000,0");
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "frmsched", "d"), "d");
    // The same key under another section, or below under another application, must not leak
    // through: each lookup falls back to its default.
    EXPECT_EQ(GetSetting("Veltrane", "other", "mdisched", "d"), "d");
    EXPECT_EQ(GetSetting("Other", "vlagenda", "mdisched", "d"), "d");
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToCase) {
    ASSERT_TRUE(SaveSetting("Veltrane", "vlagenda", "mdisched", "1,2,3000,3000,2"));
    EXPECT_EQ(GetSetting("VELTRANE", "VLAgenda", "MDISCHED"), "1,2,3000,3000,2");
    // Saving under another spelling must overwrite the existing key, not add a second one beside
    // it.
    ASSERT_TRUE(SaveSetting("veltrane", "VLAGENDA", "MdiSched", "5,5,5000,5000,0"));
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "mdisched"), "5,5,5000,5000,0");
    // One file, one key: the spelling of the first save is kept.
    const QByteArray text = [&] {
        QFile f(dir.File("registry/Veltrane.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(text.count("5,5,5000,5000,0"), 1);
    EXPECT_FALSE(text.contains("MdiSched"));
}

TEST_F(RegistryTest, DeleteKeyAndSection) {
    ASSERT_TRUE(SaveSetting("Veltrane", "vlagenda", "a", "1"));
    ASSERT_TRUE(SaveSetting("Veltrane", "vlagenda", "b", "2"));
    // The key was saved as "a"; deletion matches names without regard to case too, and must leave
    // its neighbour "b" alone.
    EXPECT_TRUE(DeleteSetting("Veltrane", "vlagenda", "A"));
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "a", "gone"), "gone");
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "b"), "2");
    EXPECT_TRUE(DeleteSetting("Veltrane", "VLAGENDA"));
    EXPECT_EQ(GetSetting("Veltrane", "vlagenda", "b", "gone"), "gone");
    // Deleting something that was never saved counts as success.
    EXPECT_TRUE(DeleteSetting("Nothing", "here"));
}

}  // namespace
}  // namespace vl::win
