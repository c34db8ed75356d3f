#pragma once
// The machine-wide policy: switches that grant rights without a password. They are read
// only from one file at a fixed path that no environment variable or setting moves, and only
// while root owns it and its folder and no one else may change either, so a user cannot turn
// them on for themselves. A link there is not followed, a FIFO not waited on, and a file over
// 64 KB not read. In a user namespace of its own (one `unshare -Ur` makes) a user can make a
// file look root's, so there the switches stay off. A missing or refused file leaves every
// switch off.
//
//   /etc/vlagenda/policy.ini   (profile-string ini text, UTF-8; e.g. chown root, chmod 644;
//                              the folder chown root, chmod 755)
//   [SignIn]
//   AllowHandOver=             1, true or yes: the scheduler accepts the product's other
//                              programs' command-line hand-over "access type|user id" and
//                              signs that user in without a password; default off

#include <QString>
#include <optional>

namespace vl::win {

inline constexpr auto kMachinePolicyPath = "/etc/vlagenda/policy.ini";
inline constexpr qint64 kMachinePolicyMaxBytes = 64 * 1024;
// The process's user id map; in the initial user namespace it is "0 0 4294967295".
inline constexpr auto kUidMapPath = "/proc/self/uid_map";

struct MachinePolicy {
    QString sourceFile;
    bool fileFound = false;
    // "" when all is well; else one sentence for a message (the file is refused or cannot be
    // read), and every switch is off.
    QString problem;
    bool allowHandOver = false;
};

// Reads kMachinePolicyPath now, or answers the override when one is set.
MachinePolicy LoadMachinePolicy();
// Reads the given file, with the same checks, the user id map read from uidMapPath (tests).
MachinePolicy LoadMachinePolicy(const QString& path, const QString& uidMapPath = QString::fromLatin1(kUidMapPath));

// True when the text of a uid_map file is the identity map of the initial user namespace.
bool IsIdentityUidMap(const QByteArray& uidMap);

// Test seam: the answer of LoadMachinePolicy() until cleared with std::nullopt.
void SetMachinePolicyOverride(std::optional<MachinePolicy> policy);

}  // namespace vl::win
