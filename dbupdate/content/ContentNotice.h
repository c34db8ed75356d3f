#pragma once
// What the content loaders tell the person running the update: a message box, or a line
// on standard error when the run is silent (an installer run has nobody to click OK, but
// its log must still say that content is missing or was refused).

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

inline const QString kContentTitle = QStringLiteral("Veltrane Update");
inline const QString kContentErrorTitle = QStringLiteral("Veltrane Update Error");

// A notice about content that was loaded only in part or not at all.
void ContentNotice(const StepContext& ctx, const QString& text);
// A content load or fix-up that failed and was rolled back.
void ContentError(const StepContext& ctx, const QString& text);

}  // namespace vl::dbupdate
