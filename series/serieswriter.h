#pragma once
// Writing a repeating series: dated copies of one appointment (the series head) on the
// dates of a pattern. The conflict tests of all dates are one query and their questions are
// asked before anything is written; the head's series marks, the copies and their room
// bookings are then written in one transaction, so a series is written whole or not at all.

#include <QDate>
#include <QString>
#include <cstdint>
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

}  // namespace vl::series
