#pragma once
// The rule of every write that places an entry in time, with many desks on one database:
// inside its transaction it locks what the entry will occupy (the provider's day, the
// patient's day, the room's day), runs the overlap tests again, and writes only when every
// clash found was shown to the user and accepted. A clash nobody was asked about ends the
// transaction with nothing written; the question is asked after it has ended and the write
// starts over.

#include "core/appthelpers.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vl::core {

// One place an entry (or a copy of a series) takes.
struct Placement {
    std::int32_t key = 0;  // the entry placed, 0 for a new one: never its own clash
    QDate date;
    int start = 0;
    int end = 0;
    QString providerId;        // the provider test; "" none
    QString patientId;         // with the provider test, the patient's other entries too
    std::int32_t roomId = 0;   // the room test; 0 none
    std::int32_t roomOwner = 1;  // as CheckRoomConflict's ownerFlag
};

struct Clashes {
    std::vector<ConflictRow> entries;
    std::vector<ConflictRow> rooms;
    bool Empty() const { return entries.empty() && rooms.empty(); }
};

// Transaction-scoped advisory locks on every day the placings occupy, taken in the order of
// their lock keys so that two writers never wait on each other in a circle.
void LockPlacements(vl::db::Connection& db, const std::vector<Placement>& placements);
// The statement LockPlacements sends (placings that lock nothing give an empty key array).
struct LockStatement {
    QString sql;
    vl::db::Params params;
};
LockStatement LockPlacementsStatement(const std::vector<Placement>& placements);
// The overlap tests of every placing; nothing is shown. Throws vl::db::DbError.
Clashes FindClashes(vl::db::Connection& db, const std::vector<Placement>& placements);

// What the user has accepted, by the key of the colliding entry or booking.
class AcceptedClashes {
public:
    bool Covers(const Clashes& found) const;
    void Accept(const Clashes& shown);
    void AcceptEntries(const std::vector<ConflictRow>& shown);

private:
    QSet<std::int64_t> entries_, rooms_;
};

// Asks about clashes; true when the user accepted them. The windows ask with the conflict
// dialog: the entries first, then the rooms.
using ClashQuestion = std::function<bool(const Clashes&)>;
bool AskWithConflictDialog(const Clashes& clashes);

enum class Placed {
    Written,   // committed
    Declined,  // the user chose to reschedule: nothing written
    Abandoned  // write() gave up (it says why once the transaction has ended): nothing written
};

// Runs write() in a transaction after the locks and the tests, and commits. A clash not yet
// accepted rolls back and asks; accepted, the write starts over (the accepted clashes stay
// accepted). write() returns false to end with nothing written. DbErrors of the tests,
// write() and the commit go on to the caller after the rollback.
Placed PlaceInTransaction(vl::db::Connection& db, const std::vector<Placement>& placements, AcceptedClashes& accepted,
                          const ClashQuestion& ask, const std::function<bool()>& write);

}  // namespace vl::core
