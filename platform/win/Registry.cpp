// GetSetting, SaveSetting and DeleteSetting kept in one QSettings ini file per application.
#include "platform/win/Registry.h"

#include "platform/win/Environment.h"
#include "platform/win/FileIo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace vl::win {
namespace {

std::optional<QString>& FolderOverride() {
    static std::optional<QString> f;
    return f;
}

// The file of an application: an existing file whose name matches without regard to case,
// else the name as given. Characters that cannot be in a file name become "_".
QString AppFile(const QString& appName) {
    QString name = appName.trimmed();
    name.replace('/', '_').replace('\\', '_');
    if (name.isEmpty() || name == "." || name == "..") name = "_";
    const QDir dir(RegistryFolder());
    for (const QString& f : dir.entryList({"*.ini"}, QDir::Files))
        if (f.compare(name + ".ini", Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return dir.filePath(name + ".ini");
}

QString Match(const QStringList& existing, const QString& wanted) {
    for (const QString& e : existing)
        if (e.compare(wanted, Qt::CaseInsensitive) == 0) return e;
    return wanted;
}

// Enters the section's groups, using existing spellings. False for an empty section.
bool EnterSection(QSettings& s, const QString& section) {
    const QStringList parts = QString(section).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return false;
    for (const QString& p : parts) s.beginGroup(Match(s.childGroups(), p.trimmed()));
    return true;
}

}  // namespace

QString RegistryFolder() {
    if (FolderOverride()) return QDir::cleanPath(*FolderOverride());
    const QString env = qEnvironmentVariable("VL_REGISTRY_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    return UserConfigFolder() + "/registry";
}

void SetRegistryFolderOverride(std::optional<QString> folder) { FolderOverride() = std::move(folder); }

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QString file = AppFile(appName);
    if (!QFileInfo::exists(file)) return defaultValue;
    QSettings s(file, QSettings::IniFormat);
    if (!EnterSection(s, section) || key.trimmed().isEmpty()) return defaultValue;
    const QString k = Match(s.childKeys(), key.trimmed());
    if (!s.contains(k)) return defaultValue;
    const QVariant v = s.value(k);
    // A hand-edited unquoted "a,b" reads as a list: give the text back as written.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(',');
    return v.toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& setting) {
    if (key.trimmed().isEmpty()) return false;
    if (!detail::MakePrivateFolders(RegistryFolder(), nullptr)) return false;
    QSettings s(AppFile(appName), QSettings::IniFormat);
    if (!EnterSection(s, section)) return false;
    s.setValue(Match(s.childKeys(), key.trimmed()), setting);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    const QString file = AppFile(appName);
    if (!QFileInfo::exists(file)) return true;
    QSettings s(file, QSettings::IniFormat);
    if (key.trimmed().isEmpty()) {
        const QStringList parts = QString(section).replace('\\', '/').split('/', Qt::SkipEmptyParts);
        if (parts.isEmpty()) return false;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            s.beginGroup(Match(s.childGroups(), parts[i].trimmed()));
        s.remove(Match(s.childGroups(), parts.back().trimmed()));
    } else {
        if (!EnterSection(s, section)) return false;
        s.remove(Match(s.childKeys(), key.trimmed()));
    }
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace vl::win
