#pragma once
// The per-user registry (GetSetting / SaveSetting / DeleteSetting in the VB style),
// kept in QSettings ini files. Used for the main window's
// placement (application "Veltrane", section "vlagenda", value named after the
// window, "left,top,width,height,state").
//
// Where: one file per application, <RegistryFolder()>/<appName>.ini, section = ini group,
// key = ini key. RegistryFolder() is the override (tests), else $VL_REGISTRY_DIR when set,
// else <UserConfigFolder()>/registry (~/.config/vlagenda/registry). Application, section
// and key names match without regard to case, as in the registry; the spelling of the first
// save is kept. A "\" in a section name nests groups, as in registry paths.

#include <QString>
#include <optional>

namespace vl::win {

// The stored text, or `defaultValue` when the application, section or key is missing or the
// file cannot be read.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());

// Stores the text (creating the file and the folders as needed; the write is atomic).
// Returns false when it could not be stored; callers that ignore errors may ignore it.
bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& setting);

// Removes one key, or the whole section when `key` is empty. False when the file could not be
// written; removing what is not there is true.
bool DeleteSetting(const QString& appName, const QString& section,
                   const QString& key = QString());

QString RegistryFolder();
// Test seam: a folder of its own per test; std::nullopt returns to the default.
void SetRegistryFolderOverride(std::optional<QString> folder);

}  // namespace vl::win
