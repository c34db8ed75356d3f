#pragma once
// Indexes that belong to the PostgreSQL port, like the C collation: the programs compare
// text keys without regard to case (lower(col) = lower(?)) and search names by their
// beginning, which without these indexes would read the whole table each time.

#include "dbupdate/runner/Runner.h"

#include <vector>

namespace vl::dbupdate {

struct PortIndex {
    const char* name;
    const char* table;
    std::vector<const char*> columns;  // every column the index reads must exist
    const char* keys;                  // the index's key expressions
};
const std::vector<PortIndex>& PortIndexes();

// Creates each index that is missing (probed, and IF NOT EXISTS), on every pass, where its
// table and columns exist.
void AddPortIndexes(StepContext& ctx);

}  // namespace vl::dbupdate
