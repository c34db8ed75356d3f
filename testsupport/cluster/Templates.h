// The templates the test cluster builds after the base one.
#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <functional>

namespace vl::test {

// Builds the templates that come after "vl_base" (which holds db/base). `admin` is a
// connection to the cluster's "postgres" database; `connectionString(db)` gives the
// product-shaped connection string of a database of this cluster. Throws on failure.
void BuildExtraTemplates(vl::db::Connection& admin, const std::function<QString(const QString&)>& connectionString);

}  // namespace vl::test
