#pragma once
// The recurring events of the Ledgora calendar: one RecurringEvents row is a pattern that the
// series' date rule answers for, RecurringEventExceptions take single days out of it (for one
// provider, or for every provider when provID is Null or 0).
//
// The grids load the patterns and the exceptions of every recurring event they show in one
// query each, and then ask per shown day without touching the database again.

#include "platform/db/Connection.h"
#include "series/recurrence.h"

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace vl::practice {

struct RecurrenceException {
    QDate date;
    std::int32_t provId = 0;  // 0: every provider
};

class RecurringEvent {
public:
    std::int32_t RecrId = 0;
    bool Found = false;  // the pattern row was loaded and can be used
    // Why a loaded pattern cannot be used ("" when it can): a column the pattern needs is
    // Null, or its interval is below 1. Such an event is left out, never the rest.
    QString Problem;
    QDate EventStart;  // CEveDate
    QDate EventEnd;    // CEveEndDate; invalid: no end
    int RecrMaxEvents = 0;  // loaded, never applied
    vl::series::RecurrencePattern Pattern;

    // Reads one pattern row (columns of RecurringEvents) into the object.
    void LoadRow(const vl::db::Recordset& rs);
    // The event's own range; without a last day it occurs without limit.
    void SetRange(const QDate& first, const QDate& last);

    // Whether the event occurs on the day for the provider, the exceptions given.
    bool IsDateInSeries(const QDate& day, std::int32_t provId,
                        const std::vector<RecurrenceException>& exceptions) const;
};

// The patterns of the ids, in one query; an id without a row is missing from the map.
std::map<std::int32_t, RecurringEvent> LoadRecurringPatterns(vl::db::Connection& lg, const QList<std::int32_t>& ids);
// The exceptions of the ids on the days from first to last, in one query.
std::map<std::int32_t, std::vector<RecurrenceException>> LoadRecurrenceExceptions(
    vl::db::Connection& lg, const QList<std::int32_t>& ids, const QDate& first, const QDate& last);

// An id list as an array parameter ("{1,2,3}").
QString IdArray(const QList<std::int32_t>& ids);

}  // namespace vl::practice
