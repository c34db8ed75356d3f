#pragma once
// The one delete command of the calendar grids, and the deletion of one entry with what
// hangs on it, which the series-dates dialog uses for each date it deletes.

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vl::db {
class Connection;
}

namespace vl::core {

// Deletes the entry selected in the shown day, week or all-providers view (CurrentView 1, 2
// or 4, through the registered CurrentViewGrid). Asks "Are you sure you want to delete this
// appointment?" unless NewApptMode is set; needs the Delete right (Write while NewApptMode is
// set: an editor is abandoning the entry it just made). The entry goes with its room
// bookings, group members and attendees in one transaction, then the audit row is written
// and the item taken out of the grid. A member of a series (repeating not 0 and
// repeating_ref above 0) goes to the series-dates dialog instead, and the view is reloaded.
// A failure is shown as "Error deleting appointment. " (title "Error Deleting") and leaves
// everything as it was.
void DeleteSelectedAppt();

enum class DeleteStatus { Deleted, NotFound, Failed };
struct DeleteOutcome {
    DeleteStatus status = DeleteStatus::NotFound;
    QString error;  // the database's description when Failed
};

// Deletes the appointments row of the key with its roomschedule, AppointmentsGroup and
// AppointmentsEvents rows in one transaction; shows nothing. NotFound when the row is gone
// (another user deleted it): nothing is changed then.
DeleteOutcome DeleteApptWithChildren(std::int32_t key);
// The same, with more writes of the caller in the same transaction, run after the entry's
// delete (a DbError they throw rolls the whole deletion back).
DeleteOutcome DeleteApptWithChildren(std::int32_t key, const std::function<void(vl::db::Connection&)>& alsoInTransaction);

// One member of a series as the series-dates dialog lists it.
struct SeriesMember {
    std::int32_t key = 0;
    QDate date;
    QString startText;  // MinutesToTimeText of nStartTime
    QString text;       // cappttext
    bool groupSession = false;
};

// Every member of the series (repeating 1 and that repeating_ref), in date and time order.
// Throws vl::db::DbError.
std::vector<SeriesMember> ReadSeriesMembers(std::int32_t repeatingRef);

// Deletes one member with its child rows (DeleteApptWithChildren) and its own audit row from
// its date, time and text, in one transaction; needs the Delete right. Reports nothing: the dialog
// goes on with the next date.
DeleteOutcome DeleteSeriesMember(const SeriesMember& member);

// The series-dates dialog: shown modally with the members (each to be listed ticked); it
// deletes the dates the user keeps ticked through DeleteSeriesMember. The series window
// installs it; while none is installed the series road shows nothing and only reloads.
using SeriesDatesDialog = std::function<void(const std::vector<SeriesMember>&)>;
void SetSeriesDatesDialog(SeriesDatesDialog dialog);
bool HasSeriesDatesDialog();
// Whether the entry of the key is a member of a series (the series road of the delete).
// Throws vl::db::DbError.
bool IsSeriesMember(std::int32_t key);

}  // namespace vl::core
