// The folder provider: configured, not configured, and the scheduler's fallback.
#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vl::win {
namespace {

using test::EnvGuard;

// Points the provider at a folders file, at none, or at an override, and checks what
// GetDataFolders and the three folder functions answer. The fixture sets the program folder to
// /opt/veltrane, so that a fallback gives a known path, and holds the temporary folder in which
// folders.ini is written. TearDown clears the environment and folder overrides, which outlive a
// test and would change the answers in the next one.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolderOverride(QString("/opt/veltrane")); }
    void TearDown() override {
        ClearEnvironmentOverrides();
        SetDataFoldersOverride(std::nullopt);
    }
    vl::test::TempFolder dir;
};

TEST_F(FolderTest, NoFoldersFileIsNotConfigured) {
    EnvGuard env("VL_FOLDERS", dir.File("folders.ini"));
    const DataFolders f = GetDataFolders();
    EXPECT_FALSE(f.separateFolders);
    EXPECT_EQ(f.foldersFile, dir.File("folders.ini"));
    EXPECT_TRUE(f.configFolder.isEmpty());
    EXPECT_EQ(f.notConfiguredReason,
              "No folders file at " + dir.File("folders.ini") +
                  " (set VL_FOLDERS or create it with [Folders] Config=<folder>).");
    // The struct leaves configFolder empty, but the folder functions still give a usable path:
    // without a configuration each of the three falls back to the program folder.
    EXPECT_EQ(ConfigFolder(), "/opt/veltrane");
    EXPECT_EQ(DataFolder(), "/opt/veltrane");
    EXPECT_EQ(ScratchFolder(), "/opt/veltrane");
}

TEST_F(FolderTest, FoldersFileWithoutConfigIsNotConfigured) {
    const QString file = dir.Write("folders.ini", "[Folders]\r\nData=/srv/data\r\n");
    EnvGuard env("VL_FOLDERS", file);
    const DataFolders f = GetDataFolders();
    EXPECT_FALSE(f.separateFolders);
    EXPECT_EQ(f.notConfiguredReason,
              "The folders file " + file + " names no configuration folder ([Folders] Config=).");
    // Data=/srv/data is not used on its own: without Config the whole file counts as not
    // configured, so DataFolder falls back too.
    EXPECT_EQ(DataFolder(), "/opt/veltrane");
}

TEST_F(FolderTest, ConfiguredFolders) {
    // Section and key names are in mixed case, and spaces surround the name and the value: " conf/
    // " is trimmed, loses its slash and is resolved to conf beside the file.
    const QString file = dir.Write("folders.ini",
                                   "; separate folders\r\n[folders]\r\nconfig = conf/ \r\n"
                                   "DATA=/srv/veltrane/data/\r\n");
    EnvGuard env("VL_FOLDERS", file);
    const DataFolders f = GetDataFolders();
    EXPECT_TRUE(f.separateFolders);
    EXPECT_EQ(f.configFolder, dir.Path() + "/conf");  // relative to the folders file
    EXPECT_EQ(f.dataFolder, "/srv/veltrane/data");
    EXPECT_EQ(f.scratchFolder, "/srv/veltrane/data");  // Scratch defaults to Data
    EXPECT_TRUE(f.notConfiguredReason.isEmpty());
    EXPECT_EQ(ConfigFolder(), dir.Path() + "/conf");

    // The same path is rewritten while VL_FOLDERS still names it, so the second call must read the
    // file again. Data is missing now and takes the value of Config.
    dir.Write("folders.ini", "[Folders]\r\nConfig=/etc/veltrane\r\nScratch=/tmp/vl\r\n");
    const DataFolders g = GetDataFolders();
    EXPECT_EQ(g.dataFolder, "/etc/veltrane");
    EXPECT_EQ(g.scratchFolder, "/tmp/vl");
}

TEST_F(FolderTest, DefaultFoldersFileIsInTheUserConfigFolder) {
    // VL_FOLDERS has to be unset for the default path to be reached; XDG_CONFIG_HOME then moves
    // that default into the temporary folder, away from the user's own file.
    EnvGuard folders("VL_FOLDERS", std::nullopt);
    EnvGuard xdg("XDG_CONFIG_HOME", dir.Path());
    EXPECT_EQ(FoldersFilePath(), dir.Path() + "/vlagenda/folders.ini");
    QDir().mkpath(dir.File("vlagenda"));
    dir.Write("vlagenda/folders.ini", "[Folders]\r\nConfig=/etc/veltrane\r\n");
    EXPECT_EQ(ConfigFolder(), "/etc/veltrane");
}

TEST_F(FolderTest, OverrideForTests) {
    DataFolders f;
    f.separateFolders = true;
    f.configFolder = "/c";
    f.dataFolder = "/d";
    f.scratchFolder = "/s";
    SetDataFoldersOverride(f);
    EXPECT_EQ(ConfigFolder(), "/c");
    EXPECT_EQ(DataFolder(), "/d");
    EXPECT_EQ(ScratchFolder(), "/s");
}

}  // namespace
}  // namespace vl::win
