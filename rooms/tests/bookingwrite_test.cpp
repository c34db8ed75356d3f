// The booking writers with other desks at work on the same rooms: the room's day a save
// locks is the one the booking goes to, and the one it stands in once the lock is held.

#include "rooms/tests/RoomsTest.h"

#include "core/bookingguard.h"
#include "rooms/roomsdb.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace vl::rooms::test {
namespace {

class BookingWriteTest : public RoomsTest {
protected:
    // The connection's own transaction, holding the room's day.
    static void HoldRoomDay(vl::db::Connection& c, std::int32_t room, const QDate& day) {
        c.Execute(QStringLiteral("BEGIN"));
        vl::core::Placement p;
        p.date = day;
        p.roomId = room;
        vl::core::LockPlacements(c, {p});
    }
    static BookingChange Times(int start, int end) {
        BookingChange c;
        c.start = start;
        c.end = end;
        return c;
    }
    vl::db::Recordset Booking(std::int32_t key) {
        return db().Query(QStringLiteral("SELECT croomid, nApptDate, nStartTime FROM roomschedule WHERE nKeyId = ?"), {key});
    }
};

// A save that moves a booking to another day or room waits for the desk writing that day.
TEST_F(BookingWriteTest, ASaveWaitsForTheRoomsDayTheBookingGoesTo) {
    const std::int32_t a = AddRoom(QStringLiteral("Room A")), b = AddRoom(QStringLiteral("Room B"));
    struct Case {
        const char* name;
        BookingChange change;
        std::int32_t room;
        QDate day;
    };
    BookingChange toDay = Times(600, 630);
    toDay.withDateAndText = true;
    toDay.date = Day().addDays(1);
    toDay.text = QStringLiteral("Board");
    BookingChange toRoom = Times(600, 630);
    toRoom.room = b;
    const Case cases[] = {
        {"to another day", toDay, a, Day().addDays(1)},
        {"to another room", toRoom, b, Day()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t key = AddBooking(a, 540, 570);
        HoldRoomDay(other(), c.room, c.day);
        {
            vl::test::CommitWhenBlocked commit(other());
            EXPECT_EQ(SaveBooking(key, c.change), WriteOutcome::Written);
            EXPECT_TRUE(commit.Waited()) << "the save did not wait for the day the booking goes to";
        }
        const vl::db::Recordset rs = Booking(key);
        EXPECT_EQ(rs.Int("croomid"), c.room);
        EXPECT_EQ(rs.Field("nApptDate").toDateTime().date(), c.day);
        EXPECT_EQ(rs.Int("nStartTime"), 600);
    }
}

// Another desk moves the booking to another room while this save waits for the room it was
// read in: once that lock is held the save reads the booking again, and then waits for the
// room it now stands in.
TEST_F(BookingWriteTest, ABookingMovedToAnotherRoomMeanwhileIsSavedUnderThatRoomsLock) {
    const std::int32_t a = AddRoom(QStringLiteral("Room A")), b = AddRoom(QStringLiteral("Room B"));
    const std::int32_t key = AddBooking(a, 540, 570);
    const std::unique_ptr<vl::db::Connection> third = database().OpenSecond();
    HoldRoomDay(*third, b, Day());
    HoldRoomDay(other(), a, Day());
    other().Execute(QStringLiteral("UPDATE roomschedule SET croomid = ? WHERE nKeyId = ?"), {b, key});
    {
        vl::test::CommitWhenBlocked moved(other());
        vl::test::CommitWhenBlocked roomB(*third);
        EXPECT_EQ(SaveBooking(key, Times(600, 630)), WriteOutcome::Written);
        EXPECT_TRUE(moved.Waited());
        EXPECT_TRUE(roomB.Waited()) << "the save did not wait for the room the booking stands in now";
    }
    const vl::db::Recordset rs = Booking(key);
    EXPECT_EQ(rs.Int("croomid"), b);
    EXPECT_EQ(rs.Int("nStartTime"), 600);
}

}  // namespace
}  // namespace vl::rooms::test
