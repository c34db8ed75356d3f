#pragma once
// Finding lines in text read back from files (exports, printouts as text).
#include <QString>
#include <QStringList>

namespace vl::test {

// The first line of the text that holds all the parts, in this order; "" when none does.
QString LineWith(const QString& text, const QStringList& parts);

}  // namespace vl::test
