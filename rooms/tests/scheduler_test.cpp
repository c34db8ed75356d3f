// The room scheduler and its booking dialog against the real server, with another user's
// connection changing rows underneath.

#include "rooms/tests/RoomsTest.h"

#include "core/AppointmentConflict.h"
#include "core/bookingguard.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctDays.h"
#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "rooms/frmRoomAppt.h"
#include "rooms/frmrooms.h"
#include "rooms/RoomsView.h"
#include "testsupport/TempFolder.h"
#include "views/common/ViewWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace vl::rooms::test {

using vl::core::State;
using namespace vl::ui;

// Drives the room scheduler form and its booking dialog with clicks, keys and direct handler
// calls, then compares the stored rows with what the grid shows. The form is built and loaded at
// the first View(), so a test prepares its rooms and shared settings before that and calls
// LoadRooms after later changes. db() prepares and reads rows, while other() is the second
// connection that acts as another user. Messages, dialogs and menus are queued on ui() before the
// step that raises them. Bookings are followed by key, because a reload can renumber grid items.
class RoomSchedulerTest : public RoomsTest {
protected:
    // Shown and made active before loading, because tests send it real mouse and key events. With
    // no rooms stored, Load opens the list editor at once, so InstallRoomList has to be called
    // before the first View().
    frmrooms& View() {
        if (!view_) {
            view_ = std::make_unique<frmrooms>(host());
            view_->resize(600, 900);
            view_->show();
            QApplication::setActiveWindow(view_.get());
            (void)QTest::qWaitForWindowExposed(view_.get());
            view_->Load();
        }
        return *view_;
    }
    vl::controls::ctDays& Grid() { return *View().ctDays1; }
    // Items count from 1, so 0 can mean that the booking is not shown. ItemExists is asked first
    // because a number within ItemCount may belong to a removed item.
    int ItemOf(std::int32_t key) {
        for (int i = 1; i <= Grid().ItemCount(); ++i)
            if (Grid().ItemExists(i) && Grid().ItemKey(i) == QString::number(key)) return i;
        return 0;
    }
    // Counts existing items instead of trusting ItemCount, which may include removed ones.
    int Shown() {
        int n = 0;
        for (int i = 1; i <= Grid().ItemCount(); ++i) n += Grid().ItemExists(i) ? 1 : 0;
        return n;
    }
    QStringList ComboRows() {
        QStringList rows;
        for (int i = 0; i < View().cborooms->count(); ++i) rows << View().cborooms->itemText(i);
        return rows;
    }
    vl::db::Recordset Booking(std::int32_t key) {
        return db().Query(QStringLiteral("SELECT * FROM roomschedule WHERE nKeyId = ?"), {key});
    }
    // Prepares a new booking in free time: deselects any booking, marks the range and sets the
    // selected time, without which mnuNew_Click just warns.
    void SelectRange(int from, int to) {
        Grid().SetSelectedItem(0);
        Grid().SetSelStart(from);
        Grid().SetSelEnd(to);
        Grid().SetSelectedTime(from);
    }
    // A drag of the booking's item to new times, as the grid reports it.
    void Drop(std::int32_t key, int start, int end) {
        const int i = ItemOf(key);
        // The order matters: BeforeMove is raised while the item still has its old times, then the
        // new times are set, and ctDays1_ItemMoved saves them.
        View().ctDays1->BeforeMove(i, start, end, 1, 0);
        Grid().SetItemStart(i, start);
        Grid().SetItemEnd(i, end);
        View().ctDays1_ItemMoved(i, start, end);
    }
    void InstallRoomList(std::function<void()> edit) {
        vl::views::SetDayWindow(QLatin1String(vl::views::win::frmlocs), [this, edit](const vl::views::HandOver&) {
            ++listEditorOpened;
            EXPECT_EQ(State().ListEditorKind, 2);
            edit();
            return QString();
        });
    }
    void TearDown() override {
        // The form was built on host(), so it goes before the base teardown.
        view_.reset();
        RoomsTest::TearDown();
    }
    int listEditorOpened = 0;

private:
    std::unique_ptr<frmrooms> view_;
};

TEST_F(RoomSchedulerTest, ShowsTheChosenRoomsBookingsOfItsDayWithLinkedOnesLocked) {
    const std::int32_t zeta = AddRoom("Zeta");
    // Lower case on purpose: sorted by character code, "alpha" would come after "Zeta", but the
    // list must put it first, where it is also the room chosen on opening.
    const std::int32_t alpha = AddRoom("alpha");
    AddRoom("Beta");
    const std::int32_t own = AddBooking(alpha, 600, 660, "Staff meeting");
    // The trailing 5 links this booking to an appointment, which is what locks it against moving
    // and resizing.
    const std::int32_t linked = AddBooking(alpha, 540, 600, "Smith, Ann", Day(), 5);
    AddBooking(alpha, 600, 660, "Other day", Day().addDays(1));
    AddBooking(zeta, 600, 660, "Other room");
    InstallRoomList([] {});

    EXPECT_EQ(ComboRows(), (QStringList{"alpha", "Beta", "Zeta", "...Add Room..."}));
    EXPECT_EQ(View().cborooms->currentIndex(), 0);
    EXPECT_EQ(Shown(), 2);
    const int a = ItemOf(own), b = ItemOf(linked);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Grid().ItemNote(a), "note");
    EXPECT_FALSE(Grid().ItemNoMove(a));
    EXPECT_TRUE(Grid().ItemNoMove(b));
    EXPECT_TRUE(Grid().ItemNoResize(b));
    EXPECT_EQ(Grid().ItemColor(b), 255);
    // 3 means 30-minute slots. The view runs from 480, 8:00, to 1079, the last minute before
    // 18:00.
    EXPECT_EQ(Grid().TimeInterval(), 3);
    EXPECT_EQ(Grid().ViewStart(), 480);
    EXPECT_EQ(Grid().ViewEnd(), 1079);

    // The main window's date step: the view takes the date box's day.
    host().SetCurrentDate(Day().addDays(1));
    // The date is copied into the form's own box by hand, because LoadRooms reads that box and not
    // the main window.
    View().txtdate->SetDateValue(host().box->DateValue());
    View().LoadRooms();
    EXPECT_EQ(Shown(), 1);
}

TEST_F(RoomSchedulerTest, TypingIntoFreeTimeBooksAtOnceAndStoresTheTypedText) {
    const std::int32_t room = AddRoom("Room A");
    View();
    // Minute 610 lies in the slot from 10:00 to 10:30, so the selection starts at 600.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().PointAt(1, 610));
    ASSERT_EQ(Grid().SelStart(), 600);
    // One key is enough: it opens the in-place editor and inserts a booking the length of the
    // slot, with a placeholder text.
    QTest::keyClicks(&Grid(), "B");
    ASSERT_TRUE(Grid().IsEditing());
    // Inserted before the typing ends.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE croomid = ? AND nStartTime = 600 AND nEndTime = 630 "
                    "AND croomtext = 'New mtg.' AND nApptDate = ?",
                    {room, Day()}),
              1);
    // With the B this makes 150 characters. In-place text ends at 100, so B and 99 of the x are
    // stored.
    QTest::keyClicks(Grid().InPlaceEditor(), QString(149, QLatin1Char('x')));
    QTest::keyClick(Grid().InPlaceEditor(), Qt::Key_Return);

    vl::db::Recordset r = db().Query(QStringLiteral("SELECT croomtext, apptid FROM roomschedule WHERE croomid = ?"), {room});
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.Text("croomtext"), QStringLiteral("B") + QString(99, QLatin1Char('x')));
    EXPECT_TRUE(r.Field("apptid").isNull());
}

TEST_F(RoomSchedulerTest, InPlaceEditsOfTheText) {
    const std::int32_t room = AddRoom("Room A");
    const std::int32_t key = AddBooking(room, 600, 660, "Staff meeting");
    const int i = ItemOf(key);
    Grid().SetSelectedItem(i);
    // The click makes the form remember the booking's text, which is what an emptied edit falls
    // back on.
    View().ctDays1_ItemClick(i);

    // Emptied: the text it had when selected comes back, nothing is written.
    Grid().SetItemText(i, QString());
    // The handler takes the key by reference, so it needs a variable; the temporary one lives
    // until the statement ends. The call also marks the edit as typed.
    View().ctDays1_KeyPress(*std::make_unique<int>('x'));
    View().ctDays1_TextEditDone(i);
    EXPECT_EQ(Grid().ItemText(i), "Staff meeting");
    EXPECT_EQ(Booking(key).Text("croomtext"), "Staff meeting");

    // The end of an edit without typing writes nothing, even after an earlier typed edit.
    other().Execute(QStringLiteral("UPDATE roomschedule SET croomtext = 'Changed by another user' WHERE nKeyId = ?"), {key});
    // No key came since the last finished edit, so nothing may be written. A save here would put
    // "Staff meeting" back over the other user's text.
    View().ctDays1_TextEditDone(i);
    EXPECT_EQ(Booking(key).Text("croomtext"), "Changed by another user");

    // Another user deleted it: told, nothing written back.
    other().Execute(QStringLiteral("DELETE FROM roomschedule WHERE nKeyId = ?"), {key});
    Grid().SetItemText(i, "Board");
    ui().ExpectMessage("Error saving. Another user may have deleted this assignment.", "Error", vbOK, vbExclamation);
    // Called directly, so the save runs without a typed key. It finds no row to update, reports
    // that and removes the item from the grid.
    View().saveappt(i);
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 0);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(RoomSchedulerTest, DragWritesOnlyTheTimesAndReportsWhatFails) {
    const std::int32_t room = AddRoom("Room A");
    const std::int32_t key = AddBooking(room, 600, 660, "Staff meeting");
    const std::int32_t gone = AddBooking(room, 720, 780, "Lunch");
    auto move = [&](int i, int s, int e) {
        View().ctDays1->BeforeMove(i, s, e, 1, 0);
        Grid().SetItemStart(i, s);
        Grid().SetItemEnd(i, e);
        View().ctDays1_ItemMoved(i, s, e);
    };
    const int i = ItemOf(key);
    // The grid still holds the old text. If the drag saved the whole item, this change would be
    // lost.
    other().Execute(QStringLiteral("UPDATE roomschedule SET croomtext = 'Renamed' WHERE nKeyId = ?"), {key});
    move(i, 630, 690);
    vl::db::Recordset r = Booking(key);
    EXPECT_EQ(r.Int("nStartTime"), 630);
    EXPECT_EQ(r.Int("nEndTime"), 690);
    EXPECT_EQ(r.Text("croomtext"), "Renamed");

    vl::db::FailNextStatement("UPDATE roomschedule");
    ui().ExpectMessage("Error saving. injected failure", "Error", vbOK, vbExclamation);
    move(i, 900, 960);
    // Back to 630, the last stored start, not to the 600 it had when loaded.
    EXPECT_EQ(Grid().ItemStart(i), 630);
    EXPECT_EQ(Booking(key).Int("nStartTime"), 630);

    other().Execute(QStringLiteral("DELETE FROM roomschedule WHERE nKeyId = ?"), {gone});
    const int g = ItemOf(gone);
    ui().ExpectMessage("Error saving. Another user may have deleted this assignment.", "Error", vbOK, vbExclamation);
    move(g, 800, 860);
    // The failed update must not turn into an insert that revives the booking, and the item leaves
    // the grid.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE nKeyId = ?", {gone}), 0);
    EXPECT_FALSE(Grid().ItemExists(g));
}

// Another desk books the room's hour while this desk's drop waits for the room's day: the
// drop sees that booking and asks; rescheduling writes nothing and shows the other booking,
// accepting moves it. A booking another desk moved since it was shown is not moved.
TEST_F(RoomSchedulerTest, ADropOntoAnHourAnotherDeskIsBookingAsksAgain) {
    const std::int32_t room = AddRoom("Room A");
    const std::int32_t key = AddBooking(room, 600, 660, "Staff meeting");
    auto move = [&](int s, int e) { Drop(key, s, e); };
    struct Case {
        const char* name;
        int start;  // the other desk's booking, 60 minutes
        bool accept;
        int stored;  // where the dragged booking is afterwards
    };
    // Both cases drag the same booking, so their order matters: the refused drop leaves it at 600,
    // and the accepted one then moves it to 840.
    for (const Case& c : {Case{"rescheduled", 720, false, 600}, Case{"accepted", 840, true, 840}}) {
        SCOPED_TRACE(c.name);
        (void)View();
        // The other desk's transaction stays open, so its lock on the room's day is held and its
        // new booking stays invisible here until it commits.
        other().Execute(QStringLiteral("BEGIN"));
        vl::core::Placement held;
        held.date = Day();
        held.start = c.start;
        held.end = c.start + 60;
        held.roomId = room;
        // Takes the same lock that the drop will ask for, which is what makes the drop wait.
        vl::core::LockPlacements(other(), {held});
        const std::int32_t theirs = static_cast<std::int32_t>(
            other().Query(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext) "
                                         "VALUES (?, ?, ?, ?, 'Held') RETURNING nKeyId"),
                          {room, Day(), c.start, c.start + 60}).Int("nKeyId"));
        bool asked = false;
        ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [&](QDialog* d) {
            asked = true;
            // The question must come after the transaction has ended; otherwise the day would stay
            // locked for other desks while the user decides.
            EXPECT_FALSE(vl::core::MainDb().InTransaction());
            auto* dialog = static_cast<vl::core::AppointmentConflict*>(d);
            if (c.accept) dialog->cmdaccept_Click();
            else dialog->cmdreschedule_Click();
            return c.accept ? QDialog::Accepted : QDialog::Rejected;
        });
        {
            // Set up before the drop, because the drop blocks this test until the other connection
            // commits. Waited() then tells whether it really had to wait.
            vl::test::CommitWhenBlocked commit(other());
            move(c.start, c.start + 60);
            EXPECT_TRUE(commit.Waited()) << "the drop waits for the other desk's day";
        }
        EXPECT_TRUE(asked);
        EXPECT_EQ(Booking(key).Int("nStartTime"), c.stored);
        EXPECT_EQ(Grid().ItemStart(ItemOf(key)), c.stored);
        if (!c.accept) {
            // Their booking was made after this grid was loaded, so it can be found only if the
            // day was read again.
            EXPECT_GT(ItemOf(theirs), 0);  // the day was read again
        }
    }

    // The grid still shows the booking at 840 while it is stored at 1000. The drop on 960 must
    // notice the difference, write nothing and show 1000.
    other().Execute(QStringLiteral("UPDATE roomschedule SET nStartTime = 1000, nEndTime = 1060 WHERE nKeyId = ?"), {key});
    ui().ExpectMessage("Another user has changed the time of this booking since it was shown. It was not moved: "
                       "the schedule now shows where it is.",
                       "Booking Changed", vbOK, vbExclamation);
    move(960, 1020);
    EXPECT_EQ(Booking(key).Int("nStartTime"), 1000);
    EXPECT_EQ(Grid().ItemStart(ItemOf(key)), 1000);
}

// Another desk writes the room's day while this desk books it, through the dialog or by typing
// into free time: the booking waits for that desk's day lock, and a drag that tests the room
// under the lock afterwards asks about it.
TEST_F(RoomSchedulerTest, ABookingWaitsForAnotherDeskWritingTheRoomsDay) {
    const std::int32_t room = AddRoom("Room A");
    // Queues the dialog's answers first and then calls open, which returns once the dialog is
    // closed. The times overwrite whatever the dialog proposed, so each case ends up at 10:00 to
    // 10:30.
    auto throughDialog = [&](const std::function<void()> open) {
        ui().ExpectDialog("frmRoomAppt", [&](QDialog* d) {
            auto* dlg = static_cast<frmRoomAppt*>(d);
            dlg->ctstart->SetTimeValue(600);
            dlg->ctend->SetTimeValue(630);
            dlg->txtsubject->setPlainText("Board");
            dlg->cmdOk_Click();
            EXPECT_TRUE(dlg->Saved());
            return dlg->result();
        });
        open();
    };
    struct Case {
        const char* name;
        std::function<void()> book;  // books 10:00 to 10:30
    };
    const Case cases[] = {
        {"new in the dialog",
         [&] {
             SelectRange(600, 660);
             throughDialog([&] { View().mnuNew_Click(); });
         }},
        {"moved there in the dialog",
         [&] {
             // Starts at 13:00, so saving it at 10:00 is a real move to another time in the same
             // room.
             const std::int32_t lunch = AddBooking(room, 780, 840, "Lunch");
             View().LoadRooms();
             Grid().SetSelectedItem(ItemOf(lunch));
             throughDialog([&] { View().mnuEdit_Click(); });
         }},
        {"typed into free time",
         [&] {
             QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().PointAt(1, 610));
             QTest::keyClicks(&Grid(), "B");
             QTest::keyClick(Grid().InPlaceEditor(), Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind, then reloads so the grid has no stale items.
        db().Execute(QStringLiteral("DELETE FROM roomschedule"));
        View().LoadRooms();
        other().Execute(QStringLiteral("BEGIN"));
        // A date and a room without times are enough here, since the lock covers the room's whole
        // day.
        vl::core::Placement day;
        day.date = Day();
        day.roomId = room;
        vl::core::LockPlacements(other(), {day});
        // Booked for 15:00 to 16:00, clear of 10:00 to 10:30: the booking has to wait for the lock
        // but meets no conflict.
        const auto theirs = static_cast<std::int32_t>(
            other().Query(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext) "
                                         "VALUES (?, ?, 900, 960, 'Held') RETURNING nKeyId"),
                          {room, Day()}).Int("nKeyId"));
        {
            vl::test::CommitWhenBlocked commit(other());
            c.book();
            EXPECT_TRUE(commit.Waited()) << "the booking waits for the other desk's day";
        }
        const vl::db::Recordset mine = db().Query(QStringLiteral(
            "SELECT croomtext FROM roomschedule WHERE croomid = ? AND nApptDate = ? AND nStartTime = 600 AND nEndTime = 630"),
            {room, Day()});
        ASSERT_EQ(mine.RecordCount(), 1);
        // Their booking came from the other connection, so it needs a reload before it has an item
        // to drag.
        View().LoadRooms();
        QStringList listed;
        ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [&](QDialog* d) {
            auto* dialog = static_cast<vl::core::AppointmentConflict*>(d);
            // Column 4 holds the description of the conflicting booking.
            for (int r = 0; r < dialog->ctList1->ListCount(); ++r) listed << dialog->ctList1->CellText(r, 4);
            dialog->cmdreschedule_Click();
            return QDialog::Rejected;
        });
        // Dropped on 10:00 to 11:00, their booking overlaps the new one by 30 minutes. The dialog
        // must list that one and nothing else, and choosing to reschedule leaves theirs at 900.
        Drop(theirs, 600, 660);
        EXPECT_EQ(listed, QStringList{mine.Text("croomtext")});
        EXPECT_EQ(Booking(theirs).Int("nStartTime"), 900);
    }
}

TEST_F(RoomSchedulerTest, BookingsOfAnAppointmentCannotBeChangedOrDeletedHere) {
    const std::int32_t room = AddRoom("Room A");
    const std::int32_t key = AddBooking(room, 540, 600, "Smith, Ann", Day(), 5);
    const int i = ItemOf(key);
    Grid().SetSelectedItem(i);
    // Selecting the item is not enough: the click handler is what records the booking for the
    // calls that follow.
    View().ctDays1_ItemClick(i);
    const QString why = " This room slot is associated with a scheduled event or appointment.";

    ui().ExpectMessage("Unable to edit times or duration in Room Scheduler." + why, "ZEVaduvarur", vbOK, vbInformation);
    View().ctDays1_BeforeDrag(i);

    ui().ExpectMessage("Unable to edit the description in Room Scheduler." + why, "ZEVaduvarur", vbOK, vbInformation);
    int key1 = 'x';
    View().ctDays1_KeyPress(key1);
    // The handler sets the key to 0, which swallows it so that no editing begins.
    EXPECT_EQ(key1, 0);

    ui().ExpectMessage("Unable to delete in Room Scheduler. Delete or change the appointment instead." + why, "ZEVaduvarur",
                       vbOK, vbInformation);
    View().mnuDelete_Click();
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 1);

    // Edit and the double-click open nothing on it.
    View().mnuEdit_Click();
    View().ctDays1_DblClick();

    // Linked by another user after the load: the in-place save leaves it alone.
    const std::int32_t later = AddBooking(room, 700, 760, "Meeting");
    View().LoadRooms();
    // The grid was loaded before the link was made and still takes the booking for a free one, so
    // the save has to look at the stored row.
    other().Execute(QStringLiteral("UPDATE roomschedule SET apptid = 9 WHERE nKeyId = ?"), {later});
    const int l = ItemOf(later);
    Grid().SetItemText(l, "Renamed");
    ui().ExpectMessage("Unable to edit the description in Room Scheduler." + why, "ZEVaduvarur", vbOK, vbInformation);
    View().saveappt(l);
    EXPECT_EQ(Booking(later).Text("croomtext"), "Meeting");
}

TEST_F(RoomSchedulerTest, DeleteAsksThenDeletesAndReportsAFailure) {
    const std::int32_t room = AddRoom("Room A");
    const std::int32_t key = AddBooking(room, 600, 660);
    const int i = ItemOf(key);
    Grid().SetSelectedItem(i);
    View().ctDays1_ItemClick(i);
    EXPECT_TRUE(View().mnuDelete->isEnabled());

    ui().ExpectMessage("Are you sure you want to delete this meeting?", "Delete Meeting", vbNo, vbYesNo);
    View().mnuDelete_Click();
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 1);
    // Answering No also turns the command off, so the attempts below call deleteappt directly.
    EXPECT_FALSE(View().mnuDelete->isEnabled());

    vl::db::FailNextStatement("DELETE FROM roomschedule");
    // Two messages in order: the question, answered Yes, and then the failure. The item must stay,
    // as its row is still stored.
    ui().ExpectMessage("Are you sure you want to delete this meeting?", "Delete Meeting", vbYes)
        .ExpectMessage("Error deleting room assignment. injected failure", "Error", vbOK, vbExclamation);
    View().deleteappt();
    EXPECT_TRUE(Grid().ItemExists(i));

    ui().ExpectMessage("Are you sure you want to delete this meeting?", "Delete Meeting", vbYes);
    View().deleteappt();
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 0);
    EXPECT_FALSE(Grid().ItemExists(i));
}

TEST_F(RoomSchedulerTest, NewBookingThroughTheDialogUsesTheViewsOwnDate) {
    const std::int32_t a = AddRoom("Room A");
    const std::int32_t b = AddRoom("Room B");
    View();
    ui().ExpectMessage("No Appointment Time is Currently Selected", "Warning", vbOK, vbExclamation);
    // -1 means that no time is selected.
    Grid().SetSelectedTime(-1);
    View().mnuNew_Click();

    // The room search moved the view to another room and day; the main window stays.
    ASSERT_TRUE(View().GoToRoom(b, Day().addDays(3)));
    SelectRange(600, 660);
    ui().ExpectDialog("frmRoomAppt", [&](QDialog* d) {
        auto* dlg = static_cast<frmRoomAppt*>(d);
        EXPECT_EQ(dlg->lblRoom->text(), "Room B");
        EXPECT_EQ(dlg->ctstart->TimeValue(), 600);
        EXPECT_EQ(dlg->ctend->TimeValue(), 660);
        EXPECT_EQ(vl::controls::SerialToDate(dlg->ctedate->DateValue()), Day().addDays(3));
        dlg->txtsubject->setPlainText("   ");  // blanks pass and are stored as typed
        dlg->cmdOk_Click();
        return dlg->result();
    });
    View().mnuNew_Click();
    // Matches room, day, times and the three blanks exactly, which proves that the text was not
    // trimmed.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE croomid = ? AND nApptDate = ? AND nStartTime = 600 "
                    "AND nEndTime = 660 AND croomtext = '   '",
                    {b, Day().addDays(3)}),
              1);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE croomid = ?", {a}), 0);
}

TEST_F(RoomSchedulerTest, TheDialogChecksItsInputInOrder) {
    AddRoom("Room A");
    View();
    struct Case {
        const char* what;
        int date, start, end;
        const char* subject;
        const char* text;
        const char* title;
        const char* focus;
    };
    const int day = vl::controls::DateToSerial(Day());
    // Each row spoils one input and names the control that must get the focus. An end of 0 is also
    // before the start, yet the message is about the end itself, so that check comes before the
    // comparison.
    const Case cases[] = {
        {"no date", 1, 600, 660, "x", "Enter a valid date.", "Missing Data", "ctedate"},
        {"start cleared", day, -1, 660, "x", "Enter valid start time.", "Missing Data", "ctstart"},
        {"end cleared", day, 600, -1, "x", "Enter valid end time.", "Missing Data", "ctend"},
        {"end at midnight", day, 600, 0, "x", "Enter valid end time.", "Missing Data", "ctend"},
        {"equal times", day, 600, 600, "x", "End time must be greater than start time", "Invalid Data", "ctstart"},
        {"no subject", day, 600, 660, "", "No Subject for appointment time entered.", "Missing Data", "txtsubject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmRoomAppt d(&View());
        // The dialog is created here without the form's commands, so its mode and room are filled
        // in by hand.
        d.OkTag = "NEW";
        d.RoomId = View().ChosenRoom();
        d.show();
        // Focus can be checked only in an active window.
        QApplication::setActiveWindow(&d);
        d.ctedate->SetDateValue(c.date);
        d.ctstart->SetTimeValue(c.start);
        d.ctend->SetTimeValue(c.end);
        d.txtsubject->setPlainText(QString::fromLatin1(c.subject));
        ui().ExpectMessage(c.text, c.title, vbOK, vbExclamation);
        d.cmdOk_Click();
        EXPECT_FALSE(d.Saved());
        // 0 means the dialog was not closed by OK and can still be corrected.
        EXPECT_EQ(d.result(), 0);
        QWidget* named = d.findChild<QWidget*>(QString::fromLatin1(c.focus));
        QWidget* focus = QApplication::focusWidget();
        // The date and time controls may give the focus to a child widget, so an ancestor counts
        // as well.
        EXPECT_TRUE(named && focus && (focus == named || named->isAncestorOf(focus)));
    }
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 0);
}

TEST_F(RoomSchedulerTest, TheDialogTakesWhatTheColumnHoldsAndSpinsWithinTheDay) {
    AddRoom("Room A");
    frmRoomAppt d(&View());
    // The limit is compared with the column's real width from the database catalogue, so a schema
    // that differs from the dialog is noticed.
    const int width = static_cast<int>(
        db().Query(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns "
                                  "WHERE table_name = 'roomschedule' AND column_name = 'croomtext'"))
            .Int("character_maximum_length"));
    EXPECT_EQ(d.DescriptionLimit(), std::min(width, 1000));
    EXPECT_EQ(width, 1000) << "the updated schema holds the whole Description";
    // 200 characters too many, even when set by code; the surplus is cut off.
    d.txtsubject->setPlainText(QString(1200, QLatin1Char('a')));
    EXPECT_EQ(d.txtsubject->toPlainText().size(), d.DescriptionLimit());

    d.ctend->SetTimeValue(1440);
    // Spin(0) goes up and Spin(1) goes down. At 1440 and at 0 the time stays put instead of
    // wrapping round to the other end of the day.
    d.ctend->Spin(0);
    EXPECT_EQ(d.ctend->TimeValue(), 1440);
    d.ctstart->SetTimeValue(0);
    d.ctstart->Spin(1);
    EXPECT_EQ(d.ctstart->TimeValue(), 0);
    d.ctedate->SetDateValue(vl::controls::DateToSerial(Day()));
    d.ctedate->Spin(0);
    EXPECT_EQ(vl::controls::SerialToDate(d.ctedate->DateValue()), Day().addDays(1));
}

TEST_F(RoomSchedulerTest, EditMovesTheBookingAndTellsWhenItIsGone) {
    const std::int32_t room = AddRoom("Room A");
    const std::int32_t key = AddBooking(room, 600, 660, "Staff meeting");
    const int i = ItemOf(key);
    Grid().SetSelectedItem(i);
    // The callback does the user's part: it checks what was loaded, changes day and text, and
    // presses OK before returning the result to the form.
    ui().ExpectDialog("frmRoomAppt", [&](QDialog* d) {
        auto* dlg = static_cast<frmRoomAppt*>(d);
        EXPECT_EQ(dlg->txtsubject->toPlainText(), "Staff meeting");
        EXPECT_TRUE(dlg->ctedate->isEnabled());
        dlg->ctedate->SetDateValue(vl::controls::DateToSerial(Day().addDays(1)));
        dlg->txtsubject->setPlainText("Board");
        dlg->cmdOk_Click();
        return dlg->result();
    });
    View().mnuEdit_Click();
    vl::db::Recordset r = Booking(key);
    EXPECT_EQ(r.Field("nApptDate").toDate(), Day().addDays(1));
    EXPECT_EQ(r.Text("croomtext"), "Board");
    EXPECT_EQ(Shown(), 0);  // it left the shown day

    const std::int32_t gone = AddBooking(room, 700, 760, "Lunch");
    View().LoadRooms();
    Grid().SetSelectedItem(ItemOf(gone));
    ui().ExpectDialog("frmRoomAppt", [&](QDialog* d) {
        auto* dlg = static_cast<frmRoomAppt*>(d);
        // Deleted while the dialog is open, so the row existed when editing began and is missing
        // at the save.
        other().Execute(QStringLiteral("DELETE FROM roomschedule WHERE nKeyId = ?"), {gone});
        dlg->cmdOk_Click();
        return dlg->result();
    });
    ui().ExpectMessage("Error saving. Another user may have deleted this assignment.", "Error", vbOK, vbExclamation);
    View().mnuEdit_Click();
    // After the message the view no longer shows the deleted booking.
    EXPECT_EQ(Shown(), 0);

    ui().ExpectMessage("No appoinyment time is currently selected.", "ZEVaduvarur", vbOK, vbInformation);
    // 0 selects no booking, so Edit has nothing to open and says so.
    Grid().SetSelectedItem(0);
    View().mnuEdit_Click();
}

TEST_F(RoomSchedulerTest, AFailedSaveKeepsTheDialogOpenWithItsInput) {
    AddRoom("Room A");
    View();
    SelectRange(600, 660);
    // Armed before the dialog opens; it strikes the insert that OK attempts.
    vl::db::FailNextStatement("INSERT INTO roomschedule");
    ui().ExpectDialog("frmRoomAppt", [&](QDialog* d) {
        auto* dlg = static_cast<frmRoomAppt*>(d);
        dlg->txtsubject->setPlainText("Board");
        dlg->cmdOk_Click();
        // Still 0 after OK: the failed save did not close the dialog, and the typed subject can be
        // saved again or given up.
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_EQ(dlg->txtsubject->toPlainText(), "Board");
        return QDialog::Rejected;
    });
    ui().ExpectMessage("Error saving. injected failure", "Error", vbOK, vbExclamation);
    View().mnuNew_Click();
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 0);
}

TEST_F(RoomSchedulerTest, AFailedInPlaceInsertIsReportedAndLeavesNoItem) {
    AddRoom("Room A");
    View();
    // The slot is selected first, so the single key below is what triggers the failing insert.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().PointAt(1, 610));
    vl::db::FailNextStatement("INSERT INTO roomschedule");
    ui().ExpectMessage("Error saving. injected failure", "Error", vbOK, vbExclamation);
    QTest::keyClicks(&Grid(), "B");
    // Typing must not go on without a stored booking behind it, so the editor closes and the
    // provisional item disappears.
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(Shown(), 0);
}

TEST_F(RoomSchedulerTest, ReadOnlyUsersOnlyLook) {
    // Set before the first View(), because the form takes its rights while it is built and loaded.
    State().SchedulerAccess = 1;
    const std::int32_t room = AddRoom("Room A");
    AddBooking(room, 600, 660);
    InstallRoomList([] {});
    // The list editor is installed, yet the add-room row is absent, so here it is the access right
    // that leaves it out.
    EXPECT_EQ(ComboRows(), QStringList{"Room A"});
    EXPECT_TRUE(Grid().ReadOnly());
    EXPECT_FALSE(View().mnuNew->isEnabled());
    EXPECT_FALSE(View().mnuEdit->isEnabled());
    EXPECT_FALSE(View().mnuDelete->isEnabled());
    // Selects free time, where a double-click or a key could otherwise start a new booking.
    SelectRange(700, 730);
    View().ctDays1_DblClick();  // opens nothing
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().PointAt(1, 800));
    QTest::keyClicks(&Grid(), "x");
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 1);
}

TEST_F(RoomSchedulerTest, WithoutRoomsTheAddRoomRowOpensTheRoomList) {
    // The list editor adds a room: it is chosen and its bookings load.
    InstallRoomList([this] { AddBooking(AddRoom("New room"), 600, 660); });
    View();
    EXPECT_EQ(listEditorOpened, 1);
    EXPECT_EQ(ComboRows(), (QStringList{"New room", "...Add Room..."}));
    EXPECT_EQ(View().cborooms->currentIndex(), 0);
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(Grid().isEnabled());
}

TEST_F(RoomSchedulerTest, WithoutRoomsAndNoRoomAddedTheGridStaysOff) {
    InstallRoomList([] {});
    View();
    EXPECT_EQ(listEditorOpened, 1);
    EXPECT_FALSE(Grid().isEnabled());
    EXPECT_FALSE(View().mnuPrint->isEnabled());
    // The add-room row must not stay chosen, as it is no room whose bookings could be loaded.
    EXPECT_EQ(View().cborooms->currentIndex(), -1);
    // A date step with no room chosen reloads nothing and says nothing.
    View().cycledate(1);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(RoomSchedulerTest, WithoutTheListEditorTheAddRoomRowIsOff) {
    AddRoom("Room A");
    View();
    EXPECT_FALSE(View().mnuRoomList->isEnabled());
    const int last = View().cborooms->count() - 1;
    EXPECT_EQ(View().cborooms->itemText(last), "...Add Room...");
    EXPECT_FALSE(View().cborooms->model()->flags(View().cborooms->model()->index(last, 0)) & Qt::ItemIsEnabled);
}

TEST_F(RoomSchedulerTest, AFailedLoadIsReported) {
    AddRoom("Room A");
    // The first load has to succeed; the failure is armed afterwards and meets just the explicit
    // reload.
    View();
    vl::db::FailNextStatement("FROM roomschedule");
    ui().ExpectMessage("Error loading room assignments. injected failure", "Error", vbOK, vbExclamation);
    View().LoadRooms();
}

TEST_F(RoomSchedulerTest, ThePrintoutTakesItsLayoutFromTheIniFile) {
    AddRoom("Room A");
    vl::test::TempFolder folder;
    // Leaves out the time font, which must then fall back to Arial. TimeUnits is given as 2.6 and
    // has to arrive as 3, rounded and not cut to 2.
    State().SchedulerIni = folder.Write("dezazida.ini",
                                        "[PrintLayout]\r\nTitleFont=Times New Roman\r\nTitleFontBold=1\r\nTitleFontSize=14.5\r\n"
                                        "TimeUnits=2.6\r\nTimeStats=1\r\n");
    struct Case {
        int order;
        const char* title;
    };
    // Order 0 puts the month before the day, order 1 the day before the month.
    for (const Case& c : {Case{0, "Tuesday  March 12, 2024"}, Case{1, "Tuesday, 12 March 2024"}}) {
        SCOPED_TRACE(c.order);
        State().DateOrder = static_cast<std::int16_t>(c.order);
        // The preview is dismissed at once; the layout set for it stays on the grid and can be
        // read afterwards.
        ui().ExpectDialog("PreviewDialog", [](QDialog*) { return QDialog::Rejected; });
        View().printS();
        EXPECT_EQ(Grid().PrintTitle(), c.title);
        EXPECT_EQ(Grid().PrintSubtitle(), "Room A");
        EXPECT_EQ(Grid().PrintTitleFont().family(), "Times New Roman");
        EXPECT_TRUE(Grid().PrintTitleFont().bold());
        EXPECT_DOUBLE_EQ(Grid().PrintTitleFont().pointSizeF(), 14.5);
        EXPECT_EQ(Grid().PrintTimeFont().family(), "Arial");
        EXPECT_EQ(Grid().PrintTimeUnits(), 3);
        EXPECT_TRUE(Grid().PrintTimeStats());
        // The printout covers the working day from 8:00 to 18:00; its end is 1080, where the view
        // on screen ends at 1079.
        EXPECT_EQ(Grid().PrintStart(), 480);
        EXPECT_EQ(Grid().PrintEnd(), 1080);
    }
}

// A right-click on a booking selects it and offers its commands; Delete there removes that
// booking, whatever was selected before.
TEST_F(RoomSchedulerTest, TheContextMenuOffersEditAndDeleteOnly) {
    const std::int32_t room = AddRoom("Room A");
    // The local name hides the fixture's other(), so the second connection cannot be called by
    // that name in this test.
    const std::int32_t other = AddBooking(room, 540, 570);
    const std::int32_t key = AddBooking(room, 600, 660);
    View().resize(900, 700);
    View().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View()));
    // Selects the first booking, so Delete would hit the wrong one if the right-click did not move
    // the selection.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().ItemRect(ItemOf(other)).center());
    // Runs while the menu is open, when New and Find are hidden. The action it returns is the one
    // chosen, and the confirmation follows.
    ui().ExpectMenu([&](QMenu* menu) -> QAction* {
        EXPECT_FALSE(View().mnuNew->isVisible());
        EXPECT_FALSE(View().mnuFind->isVisible());
        EXPECT_TRUE(View().mnuEdit->isVisible());
        EXPECT_EQ(menu, View().mnuSchedule);
        return View().mnuDelete;
    });
    ui().ExpectMessage("Are you sure you want to delete this meeting?", "Delete Meeting", vbYes);
    QTest::mouseClick(&Grid(), Qt::RightButton, {}, Grid().ItemRect(ItemOf(key)).center());
    EXPECT_EQ(ui().Pending(), 0);
    // The same commands serve the form's ordinary menu, so they must be visible again once the
    // context menu is closed.
    EXPECT_TRUE(View().mnuNew->isVisible());
    EXPECT_TRUE(View().mnuFind->isVisible());
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE nKeyId = ?", {key}), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule"), 1);

    // Free time offers nothing.
    QTest::mouseClick(&Grid(), Qt::RightButton, {}, Grid().PointAt(1, 900));
    // No menu was queued for this click, because free time must not open one.
    EXPECT_EQ(ui().Pending(), 0);
}

TEST_F(RoomSchedulerTest, ThePreferencesDisplayReachesTheRoomGrid) {
    AddRoom("Room A");
    RoomsView view(host());
    view.Reload();
    // The slot length comes from the shared state and not from the options, so it is set before
    // they are applied.
    State().TimeUnit = 10;
    vl::shell::GridOptions o;
    o.workStart = o.viewStart = o.scrollToTime = 420;
    o.workEnd = 1200;
    // One less than the work end of 1200, 20:00: the view's end is the last minute shown, as with
    // 1079 for a day ending at 18:00.
    o.viewEnd = 1199;
    o.use24Hour = true;
    EXPECT_TRUE(view.ApplyGridOptions(o));
    EXPECT_EQ(view.Form()->ctDays1->TimeInterval(), 3);  // 10 minutes: 30-minute slots
    EXPECT_EQ(view.Form()->ctDays1->ViewStart(), 420);
    EXPECT_EQ(view.Form()->ctDays1->ViewEnd(), 1199);
    EXPECT_TRUE(view.Form()->ctDays1->Use24Hour());
}

}  // namespace vl::rooms::test
