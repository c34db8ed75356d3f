#pragma once
// Writing a repeating series: dated copies of one appointment (the series head) on the
// dates of a pattern. Under the provider's day locks one statement tests every date not yet
// accepted and, when none clashes, writes the head's series marks, the copies and their room
// bookings, so a series is written whole or not at all. A clash rolls back; the user is asked
// about its dates and the write runs again with the answers.

#include "core/bookingguard.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vl::series {

// What the series dialog takes from the selected calendar item: which entry, and the times
// the user may change. Everything else a copy carries is read from the entry's row as stored,
// since the grid may show it from before another user's change.
struct SeriesSource {
    std::int32_t headKey = 0;  // the item's appointments.nkeyid
    int start = -1;            // minutes of every copy
    int end = -1;
};

// The status of a copy: the patient status codes start again as Pending (Tentative stays
// Tentative, with its icon); every other code (no status, Pending, group sessions,
// activities, categories) is copied unchanged.
struct CopyStatus {
    std::int32_t ncolor = 0;
    int tentIcon = 0;
};
CopyStatus CopyStatusOf(std::int32_t headColor);

enum class SeriesOutcome {
    Written,   // the copies are stored (possibly none, when every date was declined)
    Refused,   // nothing written and nothing more to do: the head is gone, or the user may not write (told)
    Failed,    // nothing written; the error was shown and the dialog may try again
};

struct SeriesResult {
    SeriesOutcome outcome = SeriesOutcome::Failed;
    int copies = 0;  // rows written
};

// Writes the copies on `dates` (ascending). The head row's own date is left out, the copies
// go to the head row's provider and carry its text, note, location, patient, account, status
// (by CopyStatusOf), appttype and appointment_type as stored (Null included). For each date on which that provider already has an entry that overlaps the
// copy's times (bounds inclusive, so touching entries conflict) the user is asked "Add
// anyway?"; No leaves the date out. When the head has a room booking the user is asked
// whether the copies take the room too (room conflicts are not tested).
SeriesResult SaveProviderApt(const SeriesSource& source, const std::vector<QDate>& dates);

// The provider's dates among `dates` that hold an entry overlapping start to end, in one
// query. Throws vl::db::DbError.
std::vector<QDate> ConflictingDates(const QString& providerId, const std::vector<QDate>& dates, int start, int end);

// What the copies take from the head, as stored.
struct SeriesHead {
    QString provider, patient, account, text;
    QDate date;
    vl::db::Value apptType, category, note, location;
    std::int32_t color = 0;
    std::int32_t roomId = 0;  // its first room booking; 0 none, or the copies go without it
    QString roomName;
};
// nullopt when the head is gone. Throws vl::db::DbError.
std::optional<SeriesHead> ReadSeriesHead(std::int32_t headKey);
QString SeriesHeadSql();  // the statement ReadSeriesHead sends, its one marker the head's key

// The two statements of one attempt of SaveProviderApt, in its transaction: the provider's
// day locks on `wanted`, then the test of `untested` with the write of `wanted`. The write's
// rows are the clashing dates in date order (one row with a Null date when there is none),
// each with the number of heads marked and copies written.
struct SeriesStatement {
    QString sql;
    vl::db::Params params;
};
vl::core::LockStatement SeriesLockStatement(const SeriesSource& source, const SeriesHead& head,
                                            const std::vector<QDate>& wanted);
SeriesStatement SeriesWriteStatement(const SeriesSource& source, const SeriesHead& head, const std::vector<QDate>& wanted,
                                     const std::vector<QDate>& untested);

}  // namespace vl::series
