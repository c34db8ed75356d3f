#pragma once
// Tables of a 9.0 product database that the content steps change but that the base
// schema of db/base does not carry: created here in their 9.0 shape for the tests.

#include "platform/db/Connection.h"

namespace vl::test {

void CreateNineZeroContentTables(vl::db::Connection& conn);

}  // namespace vl::test
