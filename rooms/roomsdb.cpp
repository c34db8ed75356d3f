// The room and booking reads, and the booking writers with their right checks and row locks.
#include "rooms/roomsdb.h"

#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "platform/db/Connection.h"

#include <utility>

namespace vl::rooms {

using vl::core::MainDb;
using vl::db::Recordset;

namespace {

// Reads rooms and bookings into plain structs and writes one booking at a time. Insert and save
// follow one order: the right check, a transaction, the lock on the room's day, then the row. A
// drag leaves the transaction and the clash question to PlaceInTransaction and supplies the row
// check and the update as a callback. A delete is a single statement that carries its own
// condition. The insert returns the new key, the other writers a WriteOutcome that tells why
// nothing was written.
Booking BookingOf(const Recordset& rs, bool withRoomName) {
    Booking b;
    b.key = static_cast<std::int32_t>(rs.Int(QStringLiteral("nKeyId")));
    b.room = static_cast<std::int32_t>(rs.Int(QStringLiteral("croomid")));
    b.date = rs.Field(QStringLiteral("nApptDate")).toDateTime().date();
    b.start = static_cast<int>(rs.Int(QStringLiteral("nStartTime")));
    b.end = static_cast<int>(rs.Int(QStringLiteral("nEndTime")));
    b.text = rs.Text(QStringLiteral("croomtext"));
    b.note = rs.Text(QStringLiteral("CroomNOTE"));
    b.apptid = static_cast<std::int32_t>(rs.Int(QStringLiteral("apptid")));
    if (withRoomName) b.roomName = rs.Text(QStringLiteral("room"));
    return b;
}

// After a write that touched no row: gone, or belonging to an appointment.
WriteOutcome WhyNotWritten(std::int32_t key) {
    // This runs after the write failed and only explains it: a row that still exists is reported
    // as linked, because the delete's condition passes over no other kind.
    Recordset rs = MainDb().Query(QStringLiteral("SELECT apptid FROM roomschedule WHERE nKeyId = ?"), {key});
    return rs.Eof() ? WriteOutcome::Vanished : WriteOutcome::Linked;
}

}  // namespace

std::vector<Room> ReadRooms() {
    std::vector<Room> rooms;
    Recordset rs = MainDb().Query(QStringLiteral("SELECT roomid, room FROM rooms ORDER BY lower(room), roomid"));
    for (; !rs.Eof(); rs.MoveNext())
        rooms.push_back(Room{static_cast<std::int32_t>(rs.Int(QStringLiteral("roomid"))), rs.Text(QStringLiteral("room"))});
    return rooms;
}

std::vector<Booking> ReadRoomDay(std::int32_t roomId, const QDate& date) {
    std::vector<Booking> out;
    Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT nKeyId, croomid, nApptDate, nStartTime, nEndTime, croomtext, CroomNOTE, apptid FROM roomschedule "
        "WHERE nApptDate = ? AND croomid = ? ORDER BY nStartTime, nKeyId"),
        {date, roomId});
    // The select above has no room column, hence false; roomName stays empty here.
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(BookingOf(rs, false));
    return out;
}

std::vector<Booking> ReadAllRoomsDay(const QDate& date) {
    std::vector<Booking> out;
    Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT s.nKeyId, s.croomid, s.nApptDate, s.nStartTime, s.nEndTime, s.croomtext, s.CroomNOTE, s.apptid, r.room "
        "FROM roomschedule s JOIN rooms r ON r.roomid = s.croomid "
        "WHERE s.nApptDate = ? ORDER BY s.croomid, s.nStartTime, s.nKeyId"),
        {date});
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(BookingOf(rs, true));
    return out;
}

namespace {

// Names the room, day and span for the locks. The other members keep their defaults unless the
// caller sets them, as MoveBooking does with key and roomOwner.
vl::core::Placement RoomDay(std::int32_t roomId, const QDate& date, int start, int end) {
    vl::core::Placement p;
    p.date = date;
    p.start = start;
    p.end = end;
    p.roomId = roomId;
    return p;
}

}  // namespace

std::int32_t InsertBooking(std::int32_t roomId, const QDate& date, int start, int end, const QString& text) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return 0;
    vl::db::Connection& db = MainDb();
    // The room's day is locked, so a desk that tests the room under that lock sees this booking.
    vl::db::Transaction tx(db);
    vl::core::LockPlacements(db, {RoomDay(roomId, date, start, end)});
    // RETURNING gives the new key in the same statement, so no second read can pick up another
    // desk's row.
    Recordset rs = db.Query(QStringLiteral(
        "INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext) VALUES (?, ?, ?, ?, ?) "
        "RETURNING nKeyId"),
        {roomId, date, start, end, text});
    const auto key = static_cast<std::int32_t>(rs.Int(QStringLiteral("nKeyId")));
    tx.Commit();
    return key;
}

WriteOutcome SaveBooking(std::int32_t key, const BookingChange& c) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return WriteOutcome::Refused;
    vl::db::Connection& db = MainDb();
    auto roomDayOf = [](const Recordset& rs) {
        return std::pair{rs.Int(QStringLiteral("croomid")), rs.Field(QStringLiteral("nApptDate")).toDateTime().date()};
    };
    // The day the booking takes is locked before its row, as a drag does. A booking another
    // desk moved to another room or day between the two reads is saved again from there.
    for (;;) {
        // Each round opens a transaction of its own, so a repeat starts with fresh reads and
        // locks.
        vl::db::Transaction tx(db);
        // This first read takes no row lock; it only finds out which room and day to lock where
        // the change leaves them as stored.
        Recordset seen = db.Query(QStringLiteral("SELECT croomid, nApptDate FROM roomschedule WHERE nKeyId = ?"), {key});
        if (seen.Eof()) return WriteOutcome::Vanished;
        const auto stored = roomDayOf(seen);
        // With c.room 0, a booking stored in room 3 locks room 3; with c.room 5 it locks room 5.
        // The day is chosen likewise: the new one with withDateAndText, else the stored one.
        vl::core::LockPlacements(db, {RoomDay(c.room > 0 ? c.room : static_cast<std::int32_t>(stored.first),
                                              c.withDateAndText ? c.date : stored.second, c.start, c.end)});
        // The order matters: two desks taking the day lock and the row lock in opposite orders
        // could each wait for the other. From here on the row cannot change under this save.
        Recordset row = db.Query(QStringLiteral("SELECT croomid, nApptDate, apptid FROM roomschedule WHERE nKeyId = ? FOR UPDATE"),
                                 {key});
        if (row.Eof()) return WriteOutcome::Vanished;
        if (row.Int(QStringLiteral("apptid")) > 0) return WriteOutcome::Linked;
        // The day lock was chosen from the first read. If the booking has since gone elsewhere,
        // that lock may cover the wrong day, so nothing is written in this round.
        if (roomDayOf(row) != stored) continue;
        // Values are bound by position, so each optional part adds its column and its value
        // together, and the key comes last for the WHERE. A change that only adds room 5 binds
        // start, end, 5, key.
        QString sql = QStringLiteral("UPDATE roomschedule SET nStartTime = ?, nEndTime = ?");
        vl::db::Params params{c.start, c.end};
        if (c.withDateAndText) {
            sql += QStringLiteral(", nApptDate = ?, croomtext = ?");
            params.push_back(c.date);
            params.push_back(c.text);
        }
        if (c.room > 0) {
            sql += QStringLiteral(", croomid = ?");
            params.push_back(c.room);
        }
        if (c.withNote) {
            sql += QStringLiteral(", CroomNOTE = ?");
            params.push_back(c.note);
        }
        sql += QStringLiteral(" WHERE nKeyId = ?");
        params.push_back(key);
        db.Execute(sql, params);
        tx.Commit();
        return WriteOutcome::Written;
    }
}

WriteOutcome MoveBooking(const BookingMove& m, vl::core::AcceptedClashes& accepted, const vl::core::ClashQuestion& ask) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return WriteOutcome::Refused;
    vl::db::Connection& db = MainDb();
    vl::core::Placement place = RoomDay(m.room, m.date, m.start, m.end);
    place.key = m.key;
    place.roomOwner = 0;  // the key is the booking's own
    // The callback answers only true or false, so its reason travels out through this variable;
    // Written stands until one of the checks replaces it.
    WriteOutcome outcome = WriteOutcome::Written;
    const vl::core::Placed placed = vl::core::PlaceInTransaction(db, {place}, accepted, ask, [&]() -> bool {
        // The row is locked and compared with what the grid showed before it is changed. A booking
        // shown at 540 to 600 but now stored at 555 to 615 gives MovedMeanwhile. With fromStart at
        // -1 only the room and day are compared.
        Recordset rs = db.Query(QStringLiteral("SELECT croomid, nApptDate, nStartTime, nEndTime, apptid FROM roomschedule "
                                               "WHERE nKeyId = ? FOR UPDATE"),
                                {m.key});
        // The order of the tests counts: a missing row has no fields to read, and a linked booking
        // is reported as linked even when it has also moved.
        if (rs.Eof()) outcome = WriteOutcome::Vanished;
        else if (rs.Int(QStringLiteral("apptid")) > 0) outcome = WriteOutcome::Linked;
        else if (rs.Int(QStringLiteral("croomid")) != m.room ||
                 rs.Field(QStringLiteral("nApptDate")).toDateTime().date() != m.date ||
                 (m.fromStart >= 0 && (rs.Int(QStringLiteral("nStartTime")) != m.fromStart ||
                                       rs.Int(QStringLiteral("nEndTime")) != m.fromEnd)))
            outcome = WriteOutcome::MovedMeanwhile;
        if (outcome != WriteOutcome::Written) return false;
        // Only the times are set; the checks above made sure the row still stands in the room and
        // on the day of the placement.
        db.Execute(QStringLiteral("UPDATE roomschedule SET nStartTime = ?, nEndTime = ? WHERE nKeyId = ?"), {m.start, m.end, m.key});
        return true;
    });
    // Declined is tested first, because outcome can still say Written when the user declined and
    // no update was made.
    return placed == vl::core::Placed::Declined ? WriteOutcome::Declined : outcome;
}

WriteOutcome DeleteBooking(std::int32_t key) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Delete)) return WriteOutcome::Refused;
    // The test for a linked booking is part of the DELETE, so no appointment can take the booking
    // between a check and the removal. A Null apptid counts as 0 and therefore as stand-alone.
    if (MainDb().Execute(QStringLiteral("DELETE FROM roomschedule WHERE nKeyId = ? AND COALESCE(apptid, 0) <= 0"), {key}) > 0)
        return WriteOutcome::Written;
    return WhyNotWritten(key);
}

int BookingTextWidth() {
    return vl::core::TextColumnLength(QStringLiteral("roomschedule"), QStringLiteral("croomtext"), 100, 1000);
}

int BookingNoteWidth() {
    return vl::core::TextColumnLength(QStringLiteral("roomschedule"), QStringLiteral("CroomNOTE"), 200, 4000);
}

}  // namespace vl::rooms
