#pragma once
// The machine-wide policy: switches that grant rights without a password. They are read
// only from one file at a fixed path that no environment variable or setting moves, and only
// while root owns it and no one else may change it, so a user cannot turn them on for
// themselves. A missing or refused file leaves every switch off.
//
//   /etc/vlagenda/policy.ini   (profile-string ini text, UTF-8; e.g. chown root, chmod 644)
//   [SignIn]
//   AllowHandOver=             1, true or yes: the scheduler accepts the product's other
//                              programs' command-line hand-over "access type|user id" and
//                              signs that user in without a password; default off

#include <QString>
#include <optional>

namespace vl::win {

inline constexpr auto kMachinePolicyPath = "/etc/vlagenda/policy.ini";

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
// Reads the given file, with the same checks (tests).
MachinePolicy LoadMachinePolicy(const QString& path);

// Test seam: the answer of LoadMachinePolicy() until cleared with std::nullopt.
void SetMachinePolicyOverride(std::optional<MachinePolicy> policy);

}  // namespace vl::win
