#pragma once
// The stand-in of the installation's folder component DataFolderProvider: whether separate configuration, data and scratch folders are in use, and
// which they are.
//
// Mechanism: the folders file, a profile-string ini file (Windows-1252, read with
// ReadIniString), found at
//   1. $VL_FOLDERS when that variable is set and not empty, else
//   2. <UserConfigFolder()>/folders.ini   (~/.config/vlagenda/folders.ini)
// with
//   [Folders]
//   Config=/srv/veltrane/config    ; veltrane.ini, dezazida.ini (and install.ini) live here
//   Data=/srv/veltrane/data        ; optional, default: the Config folder
//   Scratch=/var/tmp/veltrane      ; optional, default: the Data folder
// Separate folders are in use exactly when the file exists and Config is not empty.
// Relative paths count from the folder of the folders file; a leading "~/" is the home
// folder; answers are cleaned, absolute and without a trailing "/". Folders are not created
// or checked for existence here.

#include <QString>
#include <optional>

namespace vl::win {

struct DataFolders {
    // True when separate folders are configured; the three folders are then set.
    bool separateFolders = false;
    QString configFolder;
    QString dataFolder;
    QString scratchFolder;
    // The folders file that was consulted (also when it does not exist).
    QString foldersFile;
    // When !separateFolders: one sentence saying why, for a message of the update program,
    // e.g. "No folders file at /root/.config/vlagenda/folders.ini (set VL_FOLDERS or create
    // it with [Folders] Config=<folder>)." Empty when separateFolders.
    QString notConfiguredReason;
};

// Where the folders file is looked for (rule above).
QString FoldersFilePath();

// Asks the folder provider now (the override when one is set).
DataFolders GetDataFolders();

// The scheduler's folders: the configured folder when separate folders
// are in use, else the program's own folder (ProgramFolder()) for all three.
QString ConfigFolder();
QString DataFolder();
QString ScratchFolder();

// Test seam: the answer of GetDataFolders until cleared with std::nullopt.
void SetDataFoldersOverride(std::optional<DataFolders> folders);

}  // namespace vl::win
