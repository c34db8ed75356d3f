#pragma once
// The writes of the calendar grids to an entry. A drag or resize: the entry and its room
// booking move together, under the day locks and with the tests run again inside the
// transaction, and only from where the user saw it. An in-place text or the Kept status.

#include "core/bookingguard.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace vl::core {

struct EntryMove {
    std::int32_t key = 0;
    // Where the grid showed the entry; an invalid date: not known, not compared.
    QDate fromDate;
    int fromStart = 0;
    int fromEnd = 0;
    QString fromProvider;  // compared only when the move writes a provider
    // Where it goes; its provider test (with patientId) only when provider is not "".
    Placement to;
    bool writeDate = false;
    bool writeProvider = false;
    QString provider;  // the provider written
    std::int32_t roomId = 0;  // the entry's booking moves with it (0 none)
    QString bookingText;      // the booking's new text; "" keeps it
    QString userId;
    QDateTime now;
    // The audit row's notes after "Modified Appointment (<stored place>)".
    QString auditTail;
};

enum class MoveOutcome { Moved, Refused, Declined, Gone, MovedMeanwhile, Failed };
struct MoveResult {
    MoveOutcome outcome = MoveOutcome::Failed;
    vl::db::DbError error{QString()};
    bool bookingFailed = false;  // Failed at the room booking
};

// Needs the Write right. Shows nothing but the clash questions, and those outside the
// transaction; accepted holds what the user accepted before (and gets what they accept).
MoveResult MoveEntry(vl::db::Connection& db, const EntryMove& m, AcceptedClashes& accepted, const ClashQuestion& ask);

// The grid's in-place writes: only that column and the stamps, never a row rebuilt from the
// grid, so the row keeps its provider, tag fields, reminders and other users' changes. One
// statement each, no audit row. Both need the Write right and show nothing.
enum class InPlaceOutcome { Written, Refused, Gone, Failed };
struct InPlaceResult {
    InPlaceOutcome outcome = InPlaceOutcome::Failed;
    vl::db::DbError error{QString()};
};
InPlaceResult WriteEntryText(vl::db::Connection& db, std::int32_t key, const QString& text, const QString& userId,
                             const QDateTime& now);
// With a tentative mark, BTentIco is written too (the views that show it on the item).
InPlaceResult WriteEntryKept(vl::db::Connection& db, std::int32_t key, std::optional<bool> tentative, const QString& userId,
                             const QDateTime& now);

}  // namespace vl::core
