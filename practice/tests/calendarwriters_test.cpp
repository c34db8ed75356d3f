// The Ledgora calendar's own writers, called as the window calls them: each checks the
// signed-in user's scheduler right itself, tells a refusal and leaves the rows as they were.

#include "core/dezazida.h"
#include "practice/lgappt.h"
#include "practice/lgevent.h"
#include "practice/tests/LGTest.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;
using vl::ui::vbOK;

class CalendarWritersTest : public LGTest {};

TEST_F(CalendarWritersTest, EachWriterChecksTheRightItNeeds) {
    const int adams = AddProvider("Adams", "Ben");
    const int smith = AddClient("Smith", "John");
    const int code = AddCode("90834");
    struct Case {
        int level;
        bool moves, deletes;
    } const cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        State().SchedulerAccess = static_cast<std::int16_t>(c.level);
        Appt a;
        a.client = smith;
        a.provider = adams;
        a.code = code;
        const int moved = AddAppt(a);
        a.start = 720;
        const int deleted = AddAppt(a);
        Event e;
        e.attendees = {adams};
        const int event = AddEvent(e);
        const int refusals = (c.moves ? 0 : 1) + (c.deletes ? 0 : 2);
        for (int i = 0; i < refusals; ++i)
            ui().ExpectMessage("You do not have permissions for this function.", "ZEVaduvarur", vbOK);

        LGApptMove m;
        m.date = Day();
        m.start = 630;
        m.end = 690;
        m.shownDate = Day();
        m.shownStart = 600;
        m.shownEnd = 660;
        m.shownProv = adams;
        m.user = 44;
        EXPECT_EQ(MoveLGAppointment(moved, m), c.moves ? LGWriteOutcome::Written : LGWriteOutcome::Refused);
        EXPECT_EQ(lg().Query("SELECT CtrnTime FROM ClientTransactions WHERE CtrnId = ?", {moved})
                      .Field("CtrnTime")
                      .toDateTime()
                      .time(),
                  c.moves ? QTime(10, 30) : QTime(10, 0));

        EXPECT_EQ(DeleteScheduledLGAppointment(deleted), c.deletes ? LGWriteOutcome::Written : LGWriteOutcome::Refused);
        EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions WHERE CtrnId = ?", {deleted}).Int("n"),
                  c.deletes ? 0 : 1);

        EXPECT_EQ(DeleteLGEventForProvider(event, adams),
                  c.deletes ? LGEventDeletion::Whole : LGEventDeletion::Refused);
        EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarEvents WHERE CEveId = ?", {event}).Int("n"),
                  c.deletes ? 0 : 1);
        EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarProviderEvents WHERE CEveId = ?", {event}).Int("n"),
                  c.deletes ? 0 : 1);
        EXPECT_EQ(ui().Pending(), 0);
    }
}

// Another desk adds an attendee to a provider's own event while this desk deletes it from that
// provider's column: the delete waits for that desk and then sees two attendees, so only the
// provider's row goes and the event stays for the one added.
TEST_F(CalendarWritersTest, AnEventDeleteDecidesOnTheAttendeesAfterTheWait) {
    const int adams = AddProvider("Adams", "Ben");
    const int brown = AddProvider("Brown", "Ann");
    Event own;
    own.attendees = {brown};
    const int event = AddEvent(own);
    auto otherLg = ledgoraDb().OpenSecond();
    otherLg->Execute("BEGIN");
    otherLg->Execute("UPDATE CalendarEvents SET CEveName = 'Staff meeting, both' WHERE CEveId = ?", {event});
    otherLg->Execute("INSERT INTO CalendarProviderEvents (CEveId, ProvId) VALUES (?, ?)", {event, adams});
    {
        vl::test::CommitWhenBlocked commit(*otherLg);
        EXPECT_EQ(DeleteLGEventForProvider(event, brown), LGEventDeletion::Attendee);
        EXPECT_TRUE(commit.Waited());
    }
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarEvents WHERE CEveId = ?", {event}).Int("n"), 1);
    vl::db::Recordset left = lg().Query("SELECT ProvId FROM CalendarProviderEvents WHERE CEveId = ?", {event});
    ASSERT_EQ(left.RecordCount(), 1);
    EXPECT_EQ(left.Int("ProvId"), adams);
}

}  // namespace
}  // namespace vl::practice::test
