#pragma once
// Filling the Ledgora day and week grids. A reload reads everything it shows in a fixed
// number of queries, whatever the number of providers, items or recurring events: the
// appointments, the events with their attendees, the patterns and exceptions of the
// recurring events, and the courtesy-call pictures. Nothing is added to the grid until every
// query has answered, so a failed load leaves an empty grid, never a partial day.

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <cstdint>

namespace vl::controls {
class ctMDay;
}

namespace vl::practice {

// One grid column: a provider of the day grid (column from 1), or the one provider of the
// week grid (column 0: the items carry their dates instead).
struct LGColumn {
    std::int32_t provId = 0;
    int column = 0;
};

struct LGLoadOptions {
    bool sessionIdColumnExists = false;
    int schedulerAccess = 0;
    bool hidePatientNames = false;
    int dayStart = 8;  // whole hours
    int dayEnd = 18;
};

// The grid's working and shown hours before any item widens them.
void PrepareLGRange(vl::controls::ctMDay& grid, const LGLoadOptions& options);

// Empties the grid and loads the columns' items of the days from first to last. Throws
// DbError when a query fails (the grid is then empty).
void LoadLGItems(vl::db::Connection& lg, vl::controls::ctMDay& grid, const QList<LGColumn>& columns,
                 const QDate& first, const QDate& last, const LGLoadOptions& options);

}  // namespace vl::practice
