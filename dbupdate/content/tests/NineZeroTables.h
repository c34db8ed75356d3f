#pragma once
// Rows a 9.0 practice holds in the tables the content steps change (the tables themselves
// are in the base schema of db/base).

#include "platform/db/Connection.h"

namespace vl::test {

// The first five measures of the outcome catalogue (ids 1 to 5).
void CreateNineZeroContentTables(vl::db::Connection& conn);

}  // namespace vl::test
