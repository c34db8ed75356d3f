#pragma once
// What the grid form's files share besides the class: the longest item text stored, and the
// messages of a refused or failed write.

#include <QString>

namespace vl::views::gridform {

inline constexpr int kMaxItemText = 100;

void Warn(const QString& text);
void ReportNotFoundOnSave();

}  // namespace vl::views::gridform
