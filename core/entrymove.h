#pragma once
// The write of a drag or resize in the calendar grids: the entry and its room booking move
// together, under the day locks and with the tests run again inside the transaction, and
// only from where the user saw it: an entry another user moved meanwhile is not moved.

#include "core/bookingguard.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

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

}  // namespace vl::core
