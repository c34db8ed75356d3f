// The booking locks (keys of provider, room and day), the clash search inside the transaction,
// and the placing of entries that asks about new clashes only.
#include "core/bookingguard.h"

#include <QStringList>
#include <algorithm>

namespace vl::core {

namespace {

// The class of the scheduler's booking locks (the two-number form of the lock key, so no
// single-number lock of another program can meet them).
constexpr std::int32_t kBookingLockClass = 0x564C4147;

// FNV-1a: the same number in every process, whatever its hash seed. A key is the hash of
// "what|id|yyyy-MM-dd"; the state after "what|id|" is worked out once per id.
constexpr std::uint32_t kFnvBasis = 2166136261u;

std::uint32_t Fnv(std::uint32_t h, QByteArrayView bytes) {
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// The day as "yyyy-MM-dd", without QDate::toString's cost (a microsecond a day, and a series
// holds hundreds of days).
QByteArray DayText(const QDate& date) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1000 || year > 9999) return date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const char text[] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                         char('0' + year % 10), '-', char('0' + month / 10), char('0' + month % 10), '-',
                         char('0' + day / 10), char('0' + day % 10)};
    return QByteArray(text, sizeof text);
}

}  // namespace

namespace {

// The hash state after "what|id|", kept for the id seen last (the placings of a series share
// their provider).
class KeyPrefix {
public:
    explicit KeyPrefix(const char* what) : what_(what) {}
    std::uint32_t For(const QString& id) {
        if (!known_ || id != id_) {
            id_ = id;
            hash_ = Fnv(kFnvBasis, (QLatin1String(what_) + QLatin1Char('|') + id.toLower() + QLatin1Char('|')).toUtf8());
            known_ = true;
        }
        return hash_;
    }

private:
    const char* what_;
    QString id_;
    std::uint32_t hash_ = 0;
    bool known_ = false;
};

std::vector<std::int32_t> LockKeys(const std::vector<Placement>& placements) {
    std::vector<std::int32_t> keys;
    KeyPrefix provider("provider"), patient("patient"), room("room");
    auto key = [&keys](std::uint32_t prefix, const QByteArray& day) {
        keys.push_back(static_cast<std::int32_t>(Fnv(prefix, day)));
    };
    for (const Placement& p : placements) {
        const QByteArray day = DayText(p.date);
        if (!p.providerId.isEmpty()) {
            key(provider.For(p.providerId), day);
            if (!p.patientId.isEmpty()) key(patient.For(p.patientId), day);
        }
        if (p.roomId > 0) key(room.For(QString::number(p.roomId)), day);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// One round trip whatever the number of keys; the keys are taken in the order of the array
// (sorted), one row after the other. True when every lock is held (a waiting function
// always holds them).
LockStatement LockStatementOf(const std::vector<std::int32_t>& keys, const char* function) {
    const bool tries = QLatin1String(function).contains(QLatin1String("_try_"));
    QStringList numbers;
    for (const std::int32_t k : keys) numbers << QString::number(k);
    const QString call = QLatin1String(function) + QStringLiteral("(CAST(? AS integer), k)");
    return {QStringLiteral("SELECT ") + (tries ? QStringLiteral("bool_and(") + call + QLatin1Char(')')
                                               : QStringLiteral("count(") + call + QLatin1Char(')')) +
                QStringLiteral(" AS held FROM unnest(CAST(? AS integer[])) WITH ORDINALITY AS u(k, n)"),
            {kBookingLockClass, QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}')}};
}

bool TakeLocks(vl::db::Connection& db, const std::vector<std::int32_t>& keys, const char* function) {
    if (keys.empty()) return true;
    const bool tries = QLatin1String(function).contains(QLatin1String("_try_"));
    const LockStatement lock = LockStatementOf(keys, function);
    const vl::db::Recordset rs = db.Query(lock.sql, lock.params);
    return !tries || rs.Field(0).toSwitch();
}

}  // namespace

void LockPlacements(vl::db::Connection& db, const std::vector<Placement>& placements) {
    TakeLocks(db, LockKeys(placements), "pg_advisory_xact_lock");
}

LockStatement LockPlacementsStatement(const std::vector<Placement>& placements) {
    return LockStatementOf(LockKeys(placements), "pg_advisory_xact_lock");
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
    const std::vector<std::int32_t> keys = LockKeys(placements);
    // While another desk writes the day, the desks waiting for it test what it wrote side by
    // side (shared locks) instead of one after the other; after this many turns a desk
    // waits its turn for the exclusive locks.
    constexpr int kTurns = 20;
    for (int turn = 1;; ++turn) {
        Clashes found;
        bool held = false;
        {
            vl::db::Transaction tx(db);
            held = TakeLocks(db, keys, turn < kTurns ? "pg_try_advisory_xact_lock" : "pg_advisory_xact_lock");
            if (held) {
                found = FindClashes(db, placements);
                if (accepted.Covers(found)) {
                    if (!write()) return Placed::Abandoned;
                    tx.Commit();
                    return Placed::Written;
                }
            }
        }
        if (!held) {
            // Rolled back, nothing held: wait for the writer with the others, then test.
            {
                vl::db::Transaction tx(db);
                TakeLocks(db, keys, "pg_advisory_xact_lock_shared");
                found = FindClashes(db, placements);
            }
            if (accepted.Covers(found)) continue;
        }
        // Rolled back: the question waits for no lock. A list whose clashes were all accepted
        // is not shown again.
        Clashes toAsk = found;
        if (accepted.Covers(Clashes{found.entries, {}})) toAsk.entries.clear();
        if (accepted.Covers(Clashes{{}, found.rooms})) toAsk.rooms.clear();
        if (!ask(toAsk)) return Placed::Declined;
        accepted.Accept(found);
    }
}

}  // namespace vl::core
