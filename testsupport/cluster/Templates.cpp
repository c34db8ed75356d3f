#include "testsupport/cluster/Templates.h"

namespace vl::test {

void BuildExtraTemplates(vl::db::Connection&, const std::function<QString(const QString&)>&) {}

}  // namespace vl::test
