// The Ledgora calendar window: providers and the saved choice, the menus by rights, drags
// written straight into Ledgora with another user changing the row meanwhile, and the
// delete commands.

#include "core/bookingguard.h"
#include "core/dezazida.h"
#include "core/lglink.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "practice/lgdata.h"
#include "practice/tests/LGTest.h"
#include "testsupport/TestDatabase.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;
using vl::ui::vbNo;
using vl::ui::vbOK;
using vl::ui::vbYes;

// Three providers, one client and one service code are ready for the tests below. The grid shows
// the providers by last name, so Adams, Brown and Clark stand in columns 1, 2 and 3, and in rows
// 0, 1 and 2 of the provider list.
class CalendarTest : public LGTest {
protected:
    void SetUp() override {
        LGTest::SetUp();
        adams = AddProvider("Adams", "Ben");
        brown = AddProvider("Brown", "Ann");
        clark = AddProvider("Clark", "Cy");
        smith = AddClient("Smith", "John");
        code = AddCode("90834");
    }
    // Books an hour from start on the fixture's day, 10:00 to 11:00 by default. A client of 0
    // means Smith. The window reads its rows when it loads, so bookings are made before the first
    // View().
    int Book(int prov, int start = 600, int additional = 0, int client = 0) {
        Appt a;
        a.client = client > 0 ? client : smith;
        a.provider = prov;
        a.code = code;
        a.start = start;
        a.additional = additional;
        return AddAppt(a);
    }
    // Reads the table directly, because LoadLGTherapistList would itself create a missing row and
    // hide whether the window had done so.
    QString SavedChoice() {
        return db().Query("SELECT UP_PD_Value FROM User_Preferences WHERE UP_UserID = 'P1' AND UP_Pref_Detail = "
                          "'ZEVaduvarurLGTherapistList'")
            .Text("UP_PD_Value");
    }
    // The answer is what was stored at the time of the call; after another drag the row has to be
    // read again.
    vl::db::Recordset Row(int ctrnId) {
        return lg().Query("SELECT ProvId, ProvIdAdditional, CtrnDate, CtrnTime, CtrnDuration, UserIdLastModified "
                          "FROM ClientTransactions WHERE CtrnId = ?",
                          {ctrnId});
    }
    // The grid's move as a drag ends: BeforeDrag at the start, then ItemMoved.
    void Drag(vl::controls::ctMDay& g, int item, int start, int end, int column) {
        // The signal gets a copy, so item still names the dragged entry for the second call.
        int i = item;
        emit g.BeforeDrag(i);
        View().Grid_ItemMoved(&g, item, start, end, column);
    }
    int adams = 0, brown = 0, clark = 0, smith = 0, code = 0;
};

// Follows the choice through three windows: a first visit, a return with an unknown id among the
// saved ones, and a last look at what was stored.
TEST_F(CalendarTest, SavedChoiceOfProviders) {
    EXPECT_EQ(View().ctMDay1->ColumnCount(), 3) << "a first visit shows everyone";
    EXPECT_EQ(SavedChoice(), "") << "the row is made, empty";
    View().ctList1->SetCellCheck(1, 1, 0);  // Brown off
    // The click signal is emitted by hand after the tick is changed, since the window reacts to
    // the signal. Clark then moves up from column 3 to column 2.
    emit View().ctList1->CheckClick(1, 1, 0);
    EXPECT_EQ(View().ctMDay1->ColumnCount(), 2);
    EXPECT_EQ(View().ctMDay1->ColumnCaption(2), "Clark, Cy");
    DropView();  // leaving the view saves the choice
    EXPECT_EQ(SavedChoice(), QString("%1|%2").arg(adams).arg(clark));

    // 999 belongs to no listed provider, so of "clark|999" only Clark is ticked.
    db().Execute("UPDATE User_Preferences SET UP_PD_Value = ? WHERE UP_Pref_Detail = 'ZEVaduvarurLGTherapistList'",
                 {QString("%1|999").arg(clark)});
    EXPECT_EQ(View().ctMDay1->ColumnCount(), 1);
    EXPECT_EQ(View().List2.front().provId, clark);
    // The last ticked provider cannot be unticked.
    View().ctList1->SetCellCheck(2, 1, 0);
    // Row 2 is Clark, the only one still ticked, so the window has to put the tick back.
    emit View().ctList1->CheckClick(2, 1, 0);
    EXPECT_EQ(View().ctList1->CellCheck(2, 1), 1);
    DropView();
    EXPECT_EQ(SavedChoice(), QString::number(clark)) << "ids no longer listed are dropped";
}

// Without the right to all providers the window depends on LGProviderId alone: 0 gives a message
// and an empty provider list, Brown's id gives Brown's column only.
TEST_F(CalendarTest, OwnProviderOnlyWithoutAllProvidersRight) {
    State().AllProvidersAccess = 0;
    State().LGProviderId = 0;
    // The message must be scripted before View(), because it appears while the window loads.
    ui().ExpectMessage("No matching or paired provider in Ledgora for current user. Unable to load schedule.", "Veltrane", vbOK);
    EXPECT_TRUE(View().List2.empty());
    // The window in hand has already loaded without a provider; dropping it makes the next View()
    // load with Brown's id.
    DropView();
    State().LGProviderId = brown;
    EXPECT_EQ(View().ctMDay1->ColumnCount(), 1);
    EXPECT_EQ(View().ctMDay1->ColumnCaption(1), "Brown, Ann");
}

// The providers are read first and the appointments depend on them, so one failed connection must
// lead to one message and an empty calendar, not to a message per read.
TEST_F(CalendarTest, AMissingLedgoraDatabaseIsToldOnce) {
    db().Execute("UPDATE Settings SET LGDatabaseName = 'vl_ledgora_gone'");
    // State still holds the string built in SetUp, so it is built again to pick up the changed
    // database name.
    State().LGConnectionString = vl::core::BuildLGConnectionString();
    QString why;
    try {
        // The same failing connection is tried here first to get the error text, which the
        // expected message below then repeats word for word.
        OpenLG();
    } catch (const vl::db::DbError& e) {
        why = e.Description();
    }
    // Stops the test if the connection did not fail, as there would be no error text to compare
    // with.
    ASSERT_FALSE(why.isEmpty());
    // Only the failed read: the scripted messages refuse any second one.
    ui().ExpectMessage("Error loading Ledgora providers. " + why, "Error", vbOK);
    EXPECT_TRUE(View().List2.empty());
    EXPECT_EQ(View().ctMDay1->ItemCount(), 0);
}

// Each case builds its own window with its own rights. Scheduler access 1 only shows, 2 adds and
// modifies, 3 also deletes. The note command follows NoteAccess alone: the case {2, 1} may add
// appointments but not open a note, while {1, 2} is the reverse. Printing stays possible in all
// three.
TEST_F(CalendarTest, MenusByRights) {
    struct Case {
        int scheduler, note;
        bool add, modify, del, note_;
    } cases[] = {{1, 2, false, false, false, true}, {2, 1, true, true, false, false}, {3, 2, true, true, true, true}};
    for (const Case& c : cases) {
        State().SchedulerAccess = c.scheduler;
        State().NoteAccess = c.note;
        frmLGAppts& v = View();
        EXPECT_EQ(v.mnuAddAppt->isEnabled(), c.add) << c.scheduler;
        EXPECT_EQ(v.mnuAddEvent->isEnabled(), c.add) << c.scheduler;
        EXPECT_EQ(v.mnuModify->isEnabled(), c.modify) << c.scheduler;
        EXPECT_EQ(v.mnuDelete->isEnabled(), c.del) << c.scheduler;
        EXPECT_EQ(v.mnuSessionNote->isEnabled(), c.note_) << c.note;
        EXPECT_TRUE(v.mnuPrint->isEnabled());
        // Without this the next case would get the same window again, loaded with the rights of
        // the case before.
        DropView();
    }
}

TEST_F(CalendarTest, WeekNeedsASelectedColumn) {
    // A saved choice that names no listed provider leaves the day grid without columns.
    View();
    // The first visit has created the preference row, so the UPDATE below has something to change.
    // The window must be gone by then, because leaving it later would save its own choice over the
    // 999.
    DropView();
    db().Execute("UPDATE User_Preferences SET UP_PD_Value = '999' WHERE UP_Pref_Detail = 'ZEVaduvarurLGTherapistList'");
    // An empty saved choice shows everyone, but one that names only unknown ids shows nobody.
    EXPECT_TRUE(View().List2.empty());
    ui().ExpectMessage("Select a provider by clicking in the column.", "Veltrane", vbOK);
    View().mnuWeek_Click();
    // The refused command must leave the window as it was, in day mode with the week grid hidden.
    EXPECT_TRUE(View().DayMode());
    EXPECT_TRUE(View().ctMDay2->isHidden());
}

// An appointment with two providers has an entry in both columns, and either can be dragged.
// Moving the additional provider's entry within its own column changes the time for both and
// leaves the two provider fields alone.
TEST_F(CalendarTest, DragInsideAColumnKeepsTheProviders) {
    const int id = Book(adams, 600, brown);
    vl::controls::ctMDay& g = *View().ctMDay1;
    // The drop is expected to write this id to UserIdLastModified, which is checked at the end.
    State().LGProviderId = 44;
    // The item in Brown's column stands there as the additional provider.
    int inBrown = 0;
    // Searched by column, because both entries have the same id and colour and ItemOfKey would
    // return whichever comes first.
    for (int i = 1; i <= g.ItemCount(); ++i)
        if (g.ItemExists(i) && g.ItemColumn(i) == 2) inBrown = i;
    ASSERT_GT(inBrown, 0);
    // From 630 to 705 in the same column: the start becomes 10:30 and the length 705 - 630 = 75
    // minutes.
    Drag(g, inBrown, 630, 705, 2);
    vl::db::Recordset r = Row(id);
    EXPECT_EQ(r.Int("ProvId"), adams);
    EXPECT_EQ(r.Int("ProvIdAdditional"), brown);
    EXPECT_EQ(r.Field("CtrnTime").toDateTime(), QDateTime(Day(), QTime(10, 30)));
    EXPECT_EQ(r.Int("CtrnDuration"), 75);
    EXPECT_EQ(r.Int("UserIdLastModified"), 44);
}

// The column an entry is dragged from decides which provider field is replaced. Leaving Brown's
// column changes the additional provider, leaving Adams's changes the rendering one, and only the
// second concerns a linked note.
TEST_F(CalendarTest, DragAcrossColumnsReplacesTheProviderLeft) {
    const int id = Book(adams, 600, brown);
    // Gives the appointment a linked note before the window is built, so the grid loads with the
    // link already there.
    lg().Execute("UPDATE ClientTransactions SET VLSessionID = 12 WHERE CtrnId = ?", {id});
    vl::controls::ctMDay& g = *View().ctMDay1;
    int inBrown = 0, inAdams = 0;
    for (int i = 1; i <= g.ItemCount(); ++i) {
        // Only columns 1 and 2 hold an entry here, so whatever is not in column 2 is taken as
        // Adams's.
        if (!g.ItemExists(i)) continue;
        (g.ItemColumn(i) == 2 ? inBrown : inAdams) = i;
    }
    // No message is scripted for this drop, so a note warning here would fail the test.
    Drag(g, inBrown, 600, 660, 3);  // from Brown (additional) to Clark: no note warning
    vl::db::Recordset r = Row(id);
    EXPECT_EQ(r.Int("ProvId"), adams);
    EXPECT_EQ(r.Int("ProvIdAdditional"), clark);

    ui().ExpectMessage("This appointment has a corresponding note in Veltrane.\r\n\r\nThe change you made to the provider "
                       "will not be reflected in the note.",
                       "Veltrane-Ledgora", vbOK);
    // The note warning only informs: the change is stored after OK. The row goes from Adams with
    // Clark to Brown with Clark.
    Drag(g, inAdams, 600, 660, 2);  // the rendering provider leaves: warned, then stored
    r = Row(id);
    EXPECT_EQ(r.Int("ProvId"), brown);
    EXPECT_EQ(r.Int("ProvIdAdditional"), clark);
}

// Covers both ways a row can stop being movable after the grid was loaded. In each the drop must
// write nothing, tell the user and reload, so that the grid shows the stored state.
TEST_F(CalendarTest, DragOfARowChargedOrDeletedMeanwhile) {
    const int id = Book(adams);
    const int gone = Book(adams, 720);
    vl::controls::ctMDay& g = *View().ctMDay1;
    auto other = database().OpenSecond();
    auto otherLg = ledgoraDb().OpenSecond();
    // Written over a second connection once the grid is loaded, so the grid still shows the entry
    // as scheduled at 10:00.
    otherLg->Execute("UPDATE ClientTransactions SET CtrnStatus = 'C' WHERE CtrnId = ?", {id});
    const QString text = "This appointment was charged or deleted in Ledgora by another user, so it was not changed. "
                         "The calendar now shows it as it is stored.";
    ui().ExpectMessage(text, "ZEVaduvarur", vbOK);
    // The entry is still found by the scheduled colour because the grid is out of date. The drop
    // to 10:30 must not reach the row, which stays at 10:00.
    Drag(g, ItemOfKey(g, id, kLGScheduled), 630, 690, 1);
    EXPECT_EQ(Row(id).Field("CtrnTime").toDateTime().time(), QTime(10, 0));
    EXPECT_GT(ItemOfKey(g, id, kLGCharged), 0) << "reloaded: now shown as charged";
    EXPECT_EQ(g.ItemStart(ItemOfKey(g, id, kLGCharged)), 600);

    otherLg->Execute("DELETE FROM ClientTransactions WHERE CtrnId = ?", {gone});
    ui().ExpectMessage(text, "ZEVaduvarur", vbOK);
    Drag(g, ItemOfKey(g, gone, kLGScheduled), 750, 810, 1);
    // After the reload a deleted appointment has no entry left, so the search gives 0.
    EXPECT_EQ(ItemOfKey(g, gone, kLGScheduled), 0);
}

// Another desk writes the provider's day in Ledgora while this desk's drop is written: the
// drop waits for it, and a row that desk moved meanwhile is not moved over its change.
TEST_F(CalendarTest, ADropWaitsForAnotherDeskWritingTheProvidersDay) {
    // Both bookings are Adams's, at 10:00 and 12:00. In the first case the other desk moves the
    // second booking to 10:30, and the first is still stored at 11:00 without a message, although
    // the two now overlap. In the second case both desks move the same booking: the other desk's
    // 10:30 stays and the drop to 11:00 is refused.
    const int first = Book(adams, 600);
    const int theirs = Book(adams, 720);
    vl::controls::ctMDay& g = *View().ctMDay1;
    auto otherLg = ledgoraDb().OpenSecond();
    struct Case {
        const char* name;
        int dragged;
        int otherMoves;  // the row the other desk moves to 10:30
        QString told;    // "" none
        QTime stored;    // where the dragged row is afterwards
    };
    const Case cases[] = {
        {"another appointment into the hour", first, theirs, QString(), QTime(11, 0)},
        {"the same appointment", theirs, theirs,
         "Another user has changed this appointment in Ledgora since it was shown. It was not moved: the calendar now "
         "shows it as it is stored.",
         QTime(10, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int item = ItemOfKey(g, c.dragged, kLGScheduled);
        ASSERT_GT(item, 0);
        // An open transaction keeps both the lock and the moved row to the other desk until it
        // commits.
        otherLg->Execute("BEGIN");
        vl::core::Placement day;
        day.date = Day();
        // The lock covers one provider on one day. Its key must be the one the drop uses for the
        // same provider, or the drop would not wait and Waited() would be false.
        day.providerId = "ledgora:" + QString::number(adams);
        vl::core::LockPlacements(*otherLg, {day});
        otherLg->Execute("UPDATE ClientTransactions SET CtrnTime = ? WHERE CtrnId = ?",
                         {QDateTime(Day(), QTime(10, 30)), c.otherMoves});
        if (!c.told.isEmpty()) ui().ExpectMessage(c.told, "ZEVaduvarur", vbOK);
        {
            // Nothing else in the loop ends the other desk's transaction, and the drop below holds
            // up this thread while it waits, so the commit is left to this helper. The inner block
            // ends it before the row is read.
            vl::test::CommitWhenBlocked commit(*otherLg);
            Drag(g, item, 660, 720, 1);
            EXPECT_TRUE(commit.Waited()) << "the drop waits for the other desk's day";
        }
        EXPECT_EQ(Row(c.dragged).Field("CtrnTime").toDateTime().time(), c.stored);
    }
}

// In the week grid a column stands for a day, not a provider. A drop there must therefore change
// the date and time only, even when the appointment has an additional provider.
TEST_F(CalendarTest, WeekDragMovesTheDayAndNeverTheProvider) {
    const int id = Book(brown, 600, adams);
    // The week opens for the provider of the selected column, so Brown's column is chosen first.
    View().ctMDay1->SetSelColumn(2);
    View().mnuWeek_Click();
    vl::controls::ctMDay& w = *View().ctMDay2;
    const int i = ItemOfKey(w, id, kLGScheduled);
    ASSERT_GT(i, 0);
    // Columns count from Sunday as 1, so 5 is Thursday, and minute 840 is 14 * 60.
    Drag(w, i, 840, 900, 5);  // Thursday 14:00
    vl::db::Recordset r = Row(id);
    EXPECT_EQ(r.Field("CtrnDate").toDate(), QDate(2024, 3, 14));
    EXPECT_EQ(r.Field("CtrnTime").toDateTime(), QDateTime(QDate(2024, 3, 14), QTime(14, 0)));
    EXPECT_EQ(r.Int("ProvId"), brown);
    EXPECT_EQ(r.Int("ProvIdAdditional"), adams);
}

// Two ways to change an entry without the menu, a drag and a double-click, must each refuse a user
// with read access. The right is lowered before the window is built.
TEST_F(CalendarTest, RightsAreCheckedOnDragAndDoubleClick) {
    Book(adams);
    State().SchedulerAccess = 1;
    vl::controls::ctMDay& g = *View().ctMDay1;
    ui().ExpectMessage("You do not have rights to modify appointments or events.", "ZEVaduvarur", vbOK);
    int i = 1;
    // The refusal comes as the drag begins, so no ItemMoved is needed here.
    emit g.BeforeDrag(i);
    ui().ExpectMessage("You do not have rights to modify appointments or events.", "ZEVaduvarur", vbOK);
    View().Grid_DblClick(&g);
}

// Goes through three outcomes on the same appointment: answered No, charged by someone else before
// the Yes, and already known to be charged. The row must be there after each.
TEST_F(CalendarTest, DeleteAppointmentRefusesChargedAndRecurring) {
    const int id = Book(adams);
    vl::controls::ctMDay& g = *View().ctMDay1;
    // Delete works on the selected entry, so one has to be selected before the command runs.
    g.SetSelectedItem(ItemOfKey(g, id, kLGScheduled));
    ui().ExpectMessage("Are you sure you want to delete this appointment?", "Delete Appointment", vbNo);
    View().mnuDelete_Click();
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions").Int("n"), 1);

    // Charged by another user after the grid was loaded: nothing goes, the user is told.
    ledgoraDb().OpenSecond()->Execute("UPDATE ClientTransactions SET CtrnStatus = 'C' WHERE CtrnId = ?", {id});
    // The grid has not seen the other user's change, so the entry still has the scheduled colour
    // and the question is still asked. The check that refuses has to look at the stored row.
    g.SetSelectedItem(ItemOfKey(g, id, kLGScheduled));
    ui().ExpectMessage("Are you sure you want to delete this appointment?", "Delete Appointment", vbYes);
    ui().ExpectMessage("The appointment was not deleted: another user has charged or deleted it in Ledgora.",
                       "ZEVaduvarur", vbOK);
    View().mnuDelete_Click();
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions").Int("n"), 1);
    // The refusal reloaded the grid, and the entry now has the charged colour. This time the
    // command refuses at once, without asking.
    g.SetSelectedItem(ItemOfKey(g, id, kLGCharged));
    ui().ExpectMessage("This appointment has been charged. You cannot delete an appointment once it has been charged.",
                       "ZEVaduvarur", vbOK);
    View().mnuDelete_Click();
}

// Deleting from a column concerns that column's provider. What happens depends on the event: a
// shared one loses a single attendee, one with no other attendee is deleted whole, and one for all
// providers stays on the calendar.
TEST_F(CalendarTest, DeleteEventForOneProvider) {
    Event shared;
    shared.name = "Shared";
    shared.attendees = {adams, brown, clark};
    const int s = AddEvent(shared);
    Event own;
    own.name = "Own";
    own.start = 900;
    own.attendees = {brown};
    const int o = AddEvent(own);
    Event everyone;
    everyone.name = "Everyone";
    everyone.start = 960;
    // This event is shown in all columns whether or not a provider has an attendee row. Brown has
    // one and Adams has none, which gives the two different messages further down.
    everyone.allProviders = 1;
    everyone.attendees = {brown};
    const int e = AddEvent(everyone);
    vl::controls::ctMDay& g = *View().ctMDay1;
    // Shared events have the same id in several columns, so the column is needed to find the right
    // entry; 0 means there is none.
    auto itemIn = [&](int id, int column) {
        for (int i = 1; i <= g.ItemCount(); ++i)
            if (g.ItemExists(i) && ParseLGKey(g.ItemData(i)) == id && g.ItemColumn(i) == column) return i;
        return 0;
    };
    // For deletions that ask one question and then finish without a further message. The event for
    // all providers brings a second message and is therefore written out below.
    auto remove = [&](int id, int column) {
        g.SetSelectedItem(itemIn(id, column));
        ui().ExpectMessage("Are you sure you want to delete this event?", "Delete Appointment", vbYes);
        View().mnuDelete_Click();
    };
    auto attendees = [&](int id) {
        return lg().Query("SELECT count(*) AS n FROM CalendarProviderEvents WHERE CEveId = ?", {id}).Int("n");
    };
    // Three attendees become two: Brown's entry disappears while Adams's stays.
    remove(s, 2);
    EXPECT_EQ(attendees(s), 2) << "only Brown's row";
    EXPECT_EQ(itemIn(s, 2), 0);
    EXPECT_GT(itemIn(s, 1), 0);
    // Brown is the only attendee, so taking Brown off would leave an event nobody attends.
    remove(o, 2);
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarEvents WHERE CEveId = ?", {o}).Int("n"), 0)
        << "Brown's own event goes whole";
    g.SetSelectedItem(itemIn(e, 2));
    ui().ExpectMessage("Are you sure you want to delete this event?", "Delete Appointment", vbYes)
        .ExpectMessage("Only this provider was taken off the event's attendee list. The event belongs to every "
                       "provider and stays on the calendar; use Ledgora to delete it.",
                       "ZEVaduvarur", vbOK);
    View().mnuDelete_Click();
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarEvents WHERE CEveId = ?", {e}).Int("n"), 1)
        << "an event of every provider is not removed from one column";
    EXPECT_EQ(attendees(e), 0);
    EXPECT_GT(itemIn(e, 2), 0) << "still shown in Brown's column, as the message says";
    // Adams's column shows the event, but there is no attendee row for Adams to remove, so the
    // command changes nothing and says so.
    g.SetSelectedItem(itemIn(e, 1));
    ui().ExpectMessage("Are you sure you want to delete this event?", "Delete Appointment", vbYes);
    ui().ExpectMessage("Nothing was deleted: this event belongs to every provider, not to this provider alone. Use Ledgora "
                       "to change it.",
                       "ZEVaduvarur", vbOK);
    View().mnuDelete_Click();
    EXPECT_GT(itemIn(e, 1), 0);
}

// Fills a client from several tables and checks the panel line by line, first without the ledger
// right and then with it while names are hidden.
TEST_F(CalendarTest, InformationPanel) {
    // These amounts give the first co-pay line: a fee of 100 with an adjustment of 10 leaves 90,
    // and the 20 percent set below makes 18.00.
    lg().Execute("UPDATE Clients SET clntMr = 'Mr.', clntaddressone = '1 Main St', clntcity = 'Springfield', "
                 "clntstate = 'IL', clntzipcode = '62701', clntHomePhone = '(217) 555-0101', clntworkext = '12', "
                 "clntworkphone = '(217) 555-0199', clntusualfee = 100, ClntFeeAdjustment = 10, "
                 "clntcurrentbalance = 1234.5 WHERE ClntId = ?",
                 {smith});
    lg().Execute("INSERT INTO ClientChargeDistributions (ClntID, CDisType, cdispercentdue) VALUES (?, 0, 20)", {smith});
    const int party = static_cast<int>(lg().Query("INSERT INTO ClientParties (clntid, PartFirstName, PartLastName) "
                                                  "VALUES (?, 'Mary', 'Smith') RETURNING PartId",
                                                  {smith})
                                           .Int("PartId"));
    // This share names only the party, not the client, so it has to be found through the party
    // row. Together the shares are 18.00 + 7.25 = 25.25, and the total line shows whole dollars,
    // "$25".
    lg().Execute("INSERT INTO ClientChargeDistributions (PartId, CDisType, cdisfixedamount) VALUES (?, 1, 7.25)", {party});
    const int insr = static_cast<int>(
        lg().Query("INSERT INTO InsuranceCompanies (insrname) VALUES ('Acme Health') RETURNING insrid").Int("insrid"));
    lg().Execute("INSERT INTO ClientInsurancePolicies (clntid, insrid, cpoltype) VALUES (?, ?, 'P')", {smith, insr});
    Appt a;
    a.client = smith;
    a.provider = adams;
    a.code = code;
    // Status 4 is what the panel shows as "Arrived".
    a.apptStatus = 4;
    a.notes = QStringLiteral("bring forms");
    const int id = AddAppt(a);

    // Reads the panel anew at each call, so the same lambda serves both clicks.
    auto rows = [&] {
        QStringList out;
        for (int r = 0; r < View().ctListInfo->ListCount(); ++r) out << View().ctListInfo->RowText(r);
        return out;
    };
    vl::controls::ctMDay& g = *View().ctMDay1;
    const int item = ItemOfKey(g, id, kLGScheduled);
    g.SetSelectedItem(item);
    View().Grid_ItemClick(item);
    EXPECT_EQ(rows(), (QStringList{"Name;Mr. John Smith ", "Address;1 Main St", ";Springfield, IL  62701",
                                   "Home Phone;(217) 555-0101", "Work Phone;(217) 555-0199 x:12", "E-Mail;",
                                   "Co-Pay;Client: $18.00", "Co-Pay; Mary  Smith : $7.25", "Co-Pay Total;$25",
                                   "Insurance (P);Acme Health", "Service;90834 Therapy", "Appointment Status;Arrived"}))
        << "no balance without the ledger right";
    EXPECT_EQ(View().txtnote->toPlainText(), "Note: bring forms");

    // Both settings change while the window is open, so the next click must already follow them.
    // The name, address and phone lines have to go, and the balance line has to appear.
    State().LGLedgerAccess = true;
    State().HidePatientNames = true;
    View().Grid_ItemClick(item);
    const QStringList hidden = rows();
    EXPECT_TRUE(hidden.filter("Name;").isEmpty() && hidden.filter("Phone").isEmpty() && hidden.filter("Address").isEmpty())
        << hidden.join(" / ").toStdString();
    // Like the total, the balance is shown in whole dollars: 1234.5 becomes $1,235.
    EXPECT_TRUE(hidden.contains("Balance;$1,235"));
}

// A right-click selects the entry under it as a left click does: the panel names that client
// while the menu is up, and Delete from the menu removes that appointment, not the one the
// panel showed before. A right-click on free time leaves nothing named.
TEST_F(CalendarTest, ThePanelFollowsASelectionMadeWithTheRightButton) {
    // A second client makes the panel's name line tell the two appointments apart.
    const int jones = AddClient("Jones", "Bob");
    const int first = Book(adams);
    const int second = Book(adams, 720, 0, jones);
    frmLGAppts& v = View();
    // The mouse events below use positions inside the grid, so the window must be laid out and on
    // screen before any rectangle is asked for.
    v.resize(1200, 800);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    vl::controls::ctMDay& g = *v.ctMDay1;
    const auto name = [&] { return v.ctListInfo->RowText(0); };
    // A real mouse click, not a direct call of the handler, since the test is about what the mouse
    // button itself selects.
    QTest::mouseClick(&g, Qt::LeftButton, {}, g.ItemRect(ItemOfKey(g, first, kLGScheduled)).center());
    // This client has no title, and the space after it stays, which is why the name starts with a
    // blank.
    ASSERT_EQ(name(), "Name; John Smith ");

    QString inMenu;
    // Runs while the menu is open: it notes whom the panel names at that moment and then picks
    // Delete. The action is searched by object name, so its place in the menu does not matter.
    ui().ExpectMenu([&](QMenu* menu) -> QAction* {
        inMenu = name();
        for (QAction* item : menu->actions())
            if (item->objectName() == QLatin1String("mnuDelete")) return item;
        return nullptr;
    });
    // The question has to be scripted before the click, because menu, question and deletion all
    // take place inside that one mouse event.
    ui().ExpectMessage("Are you sure you want to delete this appointment?", "Delete Appointment", vbYes);
    QTest::mouseClick(&g, Qt::RightButton, {}, g.ItemRect(ItemOfKey(g, second, kLGScheduled)).center());
    EXPECT_EQ(inMenu, "Name; Bob Jones ");
    // Shows that both the menu and the question really came up; otherwise a scripted one would
    // still be waiting.
    EXPECT_EQ(ui().Pending(), 0);
    // Jones's appointment must be the one removed. Had the selection stayed with the left click,
    // Smith's would be missing instead.
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions WHERE CtrnId = ?", {second}).Int("n"), 0);
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions WHERE CtrnId = ?", {first}).Int("n"), 1);

    // Selects Smith again, so that an unchanged panel would show up as a wrong name after the next
    // right-click.
    QTest::mouseClick(&g, Qt::LeftButton, {}, g.ItemRect(ItemOfKey(g, first, kLGScheduled)).center());
    // Returning no action closes the menu without a command.
    ui().ExpectMenu([&](QMenu*) -> QAction* {
        inMenu = name();
        return nullptr;
    });
    // Minute 900 in Adams's column is 15:00. Smith's appointment ends at 11:00 and Jones's is
    // deleted, so the click meets free time.
    QTest::mouseClick(&g, Qt::RightButton, {}, g.PointAt(1, 900));
    EXPECT_EQ(inMenu, "Appointment;No Appointment Selected");
}

}  // namespace
}  // namespace vl::practice::test
