#include "platform/win/MachinePolicy.h"

#include "platform/win/FileIo.h"
#include "platform/win/IniCore.h"
#include "platform/win/InstallSettings.h"

#include <QFileInfo>

namespace vl::win {
namespace {

std::optional<MachinePolicy>& Override() {
    static std::optional<MachinePolicy> o;
    return o;
}

}  // namespace

MachinePolicy LoadMachinePolicy(const QString& path) {
    MachinePolicy p;
    p.sourceFile = path;
    QByteArray bytes;
    QString error;
    switch (detail::ReadRootOwnedFile(path, QStringLiteral("machine policy file"), &bytes, &error)) {
    case detail::ReadResult::Missing:
        return p;
    case detail::ReadResult::Refused:
    case detail::ReadResult::Failed:
        p.fileFound = QFileInfo::exists(path);
        p.problem = error;
        return p;
    case detail::ReadResult::Ok:
        break;
    }
    p.fileFound = true;
    const QMap<QString, QString> values = detail::ReadAllIniValues(bytes, detail::Codec::Utf8);
    p.allowHandOver = IsSwitchOn(values.value(detail::IniMapKey(QStringLiteral("SignIn"), QStringLiteral("AllowHandOver"))));
    return p;
}

MachinePolicy LoadMachinePolicy() {
    if (Override()) return *Override();
    return LoadMachinePolicy(QString::fromLatin1(kMachinePolicyPath));
}

void SetMachinePolicyOverride(std::optional<MachinePolicy> policy) {
    Override() = std::move(policy);
}

}  // namespace vl::win
