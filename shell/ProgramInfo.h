#pragma once
// The scheduler's own version information, shown by the sign-in dialog and the About box.

#include <QString>

namespace vl::shell {

inline constexpr int kVersionMajor = 12;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 5;

// "Version 12.0.5".
inline QString VersionText() {
    return QStringLiteral("Version %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

inline QString LegalNotice() {
    return QStringLiteral("Copyright \u00A9 Veltrane. All rights reserved.");
}

inline constexpr auto kProgramTitle = "ZEVaduvarur";
inline constexpr auto kAdministratorName = "System Administrator";

}  // namespace vl::shell
