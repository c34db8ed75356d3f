#pragma once
// The write of an activity with attendees: its appointments row (clinicianid "~EVT", the
// activity colour) and one AppointmentsEvents row per attendee, in one transaction under the
// day locks of every provider who attends, so that a desk testing one of those days under its
// lock waits for the activity. Activities run no conflict test and write no audit row.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vl::series {

inline constexpr int kActivityTextMax = 100;     // appointments.cappttext as activities are written
inline constexpr int kActivityLocationMax = 50;  // appointments.CLOCATION

struct ActivityWrite {
    std::int32_t key = 0;  // the stored activity; 0 for a new one (set once written)
    QDate date;
    int start = 0;
    int end = 0;
    QString text;      // cut to kActivityTextMax
    QString location;  // cut to kActivityLocationMax; "" none
    QStringList attendees;  // the ticked providers' ids, in list order
    // For a stored activity: the attendee rows of the providers in `shown` are written anew;
    // attendees the window does not show (archived since) keep their rows.
    bool replaceAttendees = false;
    QStringList shown;
};

enum class ActivityOutcome { Written, Refused, Vanished };

// Checks the write right (telling a refusal); Vanished: the stored activity is gone and
// nothing was written. Throws vl::db::DbError with nothing written.
ActivityOutcome WriteActivity(ActivityWrite& activity);

// "?, ?, ?" for n bound values of an IN list.
QString ValueMarkers(qsizetype n);

}  // namespace vl::series
