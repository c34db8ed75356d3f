#include "core/bookingguard.h"

#include <QStringList>
#include <algorithm>

namespace vl::core {

namespace {

// The class of the scheduler's booking locks (the two-number form of the lock key, so no
// single-number lock of another program can meet them).
constexpr std::int32_t kBookingLockClass = 0x564C4147;

// FNV-1a: the same number in every process, whatever its hash seed.
std::int32_t LockKey(const QString& text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

QString DayText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

void LockPlacements(vl::db::Connection& db, const std::vector<Placement>& placements) {
    std::vector<std::int32_t> keys;
    for (const Placement& p : placements) {
        const QString day = DayText(p.date);
        if (!p.providerId.isEmpty()) {
            keys.push_back(LockKey(QStringLiteral("provider|") + p.providerId.toLower() + QLatin1Char('|') + day));
            if (!p.patientId.isEmpty())
                keys.push_back(LockKey(QStringLiteral("patient|") + p.patientId.toLower() + QLatin1Char('|') + day));
        }
        if (p.roomId > 0) keys.push_back(LockKey(QStringLiteral("room|%1|").arg(p.roomId) + day));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.empty()) return;
    // One round trip; the target list is taken from left to right, so the order holds.
    QStringList calls;
    vl::db::Params params;
    for (const std::int32_t k : keys) {
        calls << QStringLiteral("pg_advisory_xact_lock(?, ?)");
        params.emplace_back(kBookingLockClass);
        params.emplace_back(k);
    }
    db.Query(QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")), params);
}

Clashes FindClashes(vl::db::Connection& db, const std::vector<Placement>& placements) {
    Clashes c;
    auto add = [](std::vector<ConflictRow>& to, std::vector<ConflictRow> rows) {
        for (ConflictRow& r : rows)
            if (std::none_of(to.begin(), to.end(), [&](const ConflictRow& t) { return t.key == r.key; }))
                to.push_back(std::move(r));
    };
    for (const Placement& p : placements) {
        if (!p.providerId.isEmpty())
            add(c.entries, FindApptConflicts(db, p.key, p.date, p.start, p.end, p.patientId, p.providerId));
        if (p.roomId > 0)
            add(c.rooms, FindRoomConflicts(db, p.key, p.date, p.start, p.end, p.roomId, p.roomOwner != 0 ? p.key : 0));
    }
    return c;
}

bool AcceptedClashes::Covers(const Clashes& found) const {
    for (const ConflictRow& r : found.entries)
        if (!entries_.contains(r.key)) return false;
    for (const ConflictRow& r : found.rooms)
        if (!rooms_.contains(r.key)) return false;
    return true;
}

void AcceptedClashes::Accept(const Clashes& shown) {
    AcceptEntries(shown.entries);
    for (const ConflictRow& r : shown.rooms) rooms_.insert(r.key);
}

void AcceptedClashes::AcceptEntries(const std::vector<ConflictRow>& shown) {
    for (const ConflictRow& r : shown) entries_.insert(r.key);
}

bool AskWithConflictDialog(const Clashes& clashes) {
    if (!clashes.entries.empty() && AskAboutConflicts(clashes.entries, false)) return false;
    if (!clashes.rooms.empty() && AskAboutConflicts(clashes.rooms, true)) return false;
    return true;
}

Placed PlaceInTransaction(vl::db::Connection& db, const std::vector<Placement>& placements, AcceptedClashes& accepted,
                          const ClashQuestion& ask, const std::function<bool()>& write) {
    for (;;) {
        Clashes found;
        {
            vl::db::Transaction tx(db);
            LockPlacements(db, placements);
            found = FindClashes(db, placements);
            if (accepted.Covers(found)) {
                if (!write()) return Placed::Abandoned;
                tx.Commit();
                return Placed::Written;
            }
        }
        // Rolled back: the question waits for no lock.
        if (!ask(found)) return Placed::Declined;
        accepted.Accept(found);
    }
}

}  // namespace vl::core
