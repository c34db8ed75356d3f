// The configuration, data and scratch folders read from the folders file, with the fallback
// and the test override.
#include "platform/win/DataFolderProvider.h"

#include "platform/win/Environment.h"
#include "platform/win/ProfileString.h"

#include <QDir>
#include <QFileInfo>

namespace vl::win {
namespace {

// Turns the folders file into three absolute folders, or into one sentence saying why there are
// none. GetDataFolders reads the file anew on each call unless an override is set. ConfigFolder,
// DataFolder and ScratchFolder each go through it and answer with the program's own folder when
// separate folders are not configured.
std::optional<DataFolders>& Override() {
    static std::optional<DataFolders> o;
    return o;
}

// Only "~" alone or "~/..." means the home folder; "~x/y" counts as a relative path. With base
// /etc/vl, "../data" becomes /etc/data.
QString Resolve(const QString& value, const QString& base) {
    QString v = value;
    if (v == "~" || v.startsWith("~/")) v = QDir::homePath() + v.mid(1);
    if (QDir::isRelativePath(v)) v = base + '/' + v;
    return QDir::cleanPath(v);
}

}  // namespace

QString FoldersFilePath() {
    const QString env = qEnvironmentVariable("VL_FOLDERS");
    // A relative VL_FOLDERS counts from the current directory.
    if (!env.isEmpty()) return QFileInfo(env).absoluteFilePath();
    return UserConfigFolder() + "/folders.ini";
}

DataFolders GetDataFolders() {
    if (Override()) return *Override();
    DataFolders f;
    f.foldersFile = FoldersFilePath();
    // A folder of that name is treated like a missing file.
    if (!QFileInfo(f.foldersFile).isFile()) {
        f.notConfiguredReason =
            QStringLiteral("No folders file at %1 (set VL_FOLDERS or create it with [Folders] "
                           "Config=<folder>).")
                .arg(f.foldersFile);
        return f;
    }
    const QString config = ReadIniString(f.foldersFile, "Folders", "Config");
    if (config.isEmpty()) {
        f.notConfiguredReason =
            QStringLiteral("The folders file %1 names no configuration folder ([Folders] Config=).")
                .arg(f.foldersFile);
        return f;
    }
    const QString base = QFileInfo(f.foldersFile).absolutePath();
    f.separateFolders = true;
    f.configFolder = Resolve(config, base);
    const QString data = ReadIniString(f.foldersFile, "Folders", "Data");
    // The defaults chain: with only Config given, the data folder equals it, and the scratch
    // folder below equals the data folder.
    f.dataFolder = data.isEmpty() ? f.configFolder : Resolve(data, base);
    const QString scratch = ReadIniString(f.foldersFile, "Folders", "Scratch");
    f.scratchFolder = scratch.isEmpty() ? f.dataFolder : Resolve(scratch, base);
    return f;
}

QString ConfigFolder() {
    const DataFolders f = GetDataFolders();
    return f.separateFolders ? f.configFolder : ProgramFolder();
}

QString DataFolder() {
    const DataFolders f = GetDataFolders();
    return f.separateFolders ? f.dataFolder : ProgramFolder();
}

QString ScratchFolder() {
    const DataFolders f = GetDataFolders();
    return f.separateFolders ? f.scratchFolder : ProgramFolder();
}

void SetDataFoldersOverride(std::optional<DataFolders> folders) { Override() = std::move(folders); }

}  // namespace vl::win
