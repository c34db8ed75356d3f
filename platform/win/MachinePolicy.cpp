// The machine policy file read only while root owns it and no one else may change it, with
// the test override.
#include "platform/win/MachinePolicy.h"

#include "platform/win/FileIo.h"
#include "platform/win/IniCore.h"
#include "platform/win/InstallSettings.h"

#include <QFileInfo>

namespace vl::win {
namespace {

// Function-local, so it is built on first use; SetMachinePolicyOverride writes it and
// LoadMachinePolicy() without arguments reads it.
std::optional<MachinePolicy>& Override() {
    static std::optional<MachinePolicy> o;
    return o;
}

}  // namespace

// simplified() strips the padding and the line end, so "  0   0  4294967295\n" gives exactly the
// three fields. A map such as "0 1000 1" differs, and a second mapping line adds fields, so both
// are false.
bool IsIdentityUidMap(const QByteArray& uidMap) {
    const QList<QByteArray> fields = uidMap.simplified().split(' ');
    return fields == QList<QByteArray>{"0", "0", "4294967295"};
}

MachinePolicy LoadMachinePolicy(const QString& path, const QString& uidMapPath) {
    MachinePolicy p;
    p.sourceFile = path;
    QByteArray bytes;
    QString error;
    switch (detail::ReadRootOwnedFile(path, QStringLiteral("machine policy file"), kMachinePolicyMaxBytes, &bytes,
                                      &error)) {
    case detail::ReadResult::Missing:
        return p;
    case detail::ReadResult::Refused:
    case detail::ReadResult::Failed:
        // exists() follows links and is false for a dangling one; isSymLink() still counts that as
        // found.
        p.fileFound = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        p.problem = error;
        return p;
    case detail::ReadResult::Ok:
        break;
    }
    p.fileFound = true;
    if (const QString fault = detail::Utf8TextFault(bytes); !fault.isEmpty()) {
        p.problem = QStringLiteral("The machine policy file %1 %2, so it is not used. It must be UTF-8 text.")
                        .arg(path, fault);
        return p;
    }
    const QMap<QString, QString> values = detail::ReadAllIniValues(bytes, detail::Codec::Utf8);
    // A missing key gives an empty string, which IsSwitchOn does not accept, so the switch stays
    // off.
    const bool on = IsSwitchOn(values.value(detail::IniMapKey(QStringLiteral("SignIn"), QStringLiteral("AllowHandOver"))));
    // Leaving here means that a policy granting nothing reports no namespace problem.
    if (!on) return p;

    // Owner root means the machine's root only in the initial user namespace.
    QByteArray uidMap;
    // A map that cannot be read counts as a foreign namespace, so doubt keeps the switch off.
    if (detail::ReadFileBytes(uidMapPath, &uidMap, nullptr) != detail::ReadResult::Ok || !IsIdentityUidMap(uidMap)) {
        p.problem = QStringLiteral(
                        "This program runs inside a user namespace (%1 is not the identity map), where any user can "
                        "make a file look root's, so the machine policy file %2 is not trusted.")
                        .arg(QString::fromLatin1(kUidMapPath), path);
        return p;
    }
    // Reached only after every check has passed; each earlier return leaves the default false.
    p.allowHandOver = true;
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
