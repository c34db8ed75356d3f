// Drags, in-place edits and the status commands against the real server, with another
// user's connection changing or deleting the row in between.

#include "views/day/tests/DayTest.h"

#include "core/AppointmentConflict.h"
#include "core/apptcodes.h"
#include "platform/controls/ctMDay.h"

#include <QAction>
#include <QDialog>

namespace vl::views::day::test {
namespace {

using namespace vl::core;

// Runs moves, text edits and status commands through the view's event methods, then compares the
// stored row, the room booking, the audit log and the grid. The connection from other() plays the
// second workstation.
class DragTest : public DayTest {
protected:
    // The grid has already moved the item when it reports the move.
    void Move(int i, int start, int end) {
        Grid().SetItemStart(i, start);
        Grid().SetItemEnd(i, end);
        View().ctMDay1_ItemMoved(i, start, end);
    }
};

// Times are minutes since midnight: the entry goes from 540 to 630, which the audit text gives as
// 9:00 AM and 10:30 AM.
TEST_F(DragTest, MoveWritesTimesBookingAndAuditOnly) {
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    Entry e;
    e.remind = 1;
    const std::int32_t key = AddAppt(e);
    AddBooking(room, key, 540, 600);
    // The first ItemOf builds the view and loads the day, so the other user's change below comes
    // after the grid has read the entry.
    const int i = ItemOf(key);
    // Another user sets a reminder text and a location meanwhile: the move keeps them.
    other().Execute(QStringLiteral("UPDATE appointments SET CLOCATION = 'Annex', BremindIco = 1 WHERE nkeyid = ?"), {key});
    // The date box may hold another date that is not shown yet: the move keeps the shown one.
    host().box->SetText(QStringLiteral("04/01/2024"));

    Move(i, 630, 690);

    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Int("nStartTime"), 630);
    EXPECT_EQ(r.Int("nEndTime"), 690);
    // The date box holds April 1 by now, so this would fail if the move took its date from there.
    EXPECT_EQ(r.Field("dapptdate").toDate(), Day());
    EXPECT_EQ(r.Text("CLOCATION"), QStringLiteral("Annex"));
    EXPECT_EQ(r.Int("BremindIco"), 1);
    EXPECT_EQ(r.Text("lastmodifieduid"), QStringLiteral("P1"));
    // The booking has to follow the entry to the new times and keep its date and text; a count of
    // 1 proves all of that in one query.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE apptid = ? AND nStartTime = 630 AND nEndTime = 690 "
                    "AND nApptDate = ? AND croomtext = 'booked'",
                    {key, Day()}),
              1);
    vl::db::Recordset audit = db().Query(QStringLiteral("SELECT LogNotes, LogListID, LogDescription FROM AuditLog"));
    ASSERT_EQ(audit.RecordCount(), 1);
    EXPECT_EQ(audit.Text("LogNotes"),
              QStringLiteral("Modified Appointment (03/12/2024 at 9:00 AM) to 03/12/2024 at 10:30 AM for Smith, Ann"));
    EXPECT_EQ(audit.Text("LogListID"), QStringLiteral("-"));
    EXPECT_EQ(ItemOf(key), i);
}

// Another desk moved the entry after the grid showed it: the drag writes nothing, says so
// and shows where the entry is now.
TEST_F(DragTest, ADragOfAnEntryAnotherUserMovedMeanwhileIsToldAndReloads) {
    const std::int32_t key = AddAppt(Entry{});
    const int i = ItemOf(key);
    other().Execute(QStringLiteral("UPDATE appointments SET nStartTime = 660, nEndTime = 720 WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Another user has changed the time of this appointment since it was shown. It was not "
                                      "moved: the schedule now shows where it is."),
                       QStringLiteral("Appointment Changed"), vl::ui::vbOK);
    // The signal is sent by hand with the same item and times, after the other user's change,
    // because Move itself reports just the finished drag.
    emit Grid().BeforeMove(i, 630, 690, 1, 0);
    Move(i, 630, 690);
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(Row(key).Int("nStartTime"), 660);
    // The item is looked up by key again, since the reload builds the grid's items anew.
    EXPECT_EQ(Grid().ItemStart(ItemOf(key)), 660);
    EXPECT_EQ(Count("SELECT count(*) FROM AuditLog"), 0);
}

TEST_F(DragTest, RowDeletedMeanwhileIsReportedAndTheItemRemoved) {
    const std::int32_t key = AddAppt(Entry{});
    const int i = ItemOf(key);
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "),
                       QStringLiteral("Error"), vl::ui::vbOK);
    // The grid still shows the entry, but its row is gone. The move has to find that out from the
    // write itself, then drop the item and log nothing.
    Move(i, 630, 690);
    EXPECT_EQ(ItemOf(key), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM AuditLog"), 0);
}

TEST_F(DragTest, RoomTakenAndRescheduleLeavesEverything) {
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    const std::int32_t key = AddAppt(Entry{});
    AddBooking(room, key, 540, 600);
    // Key 0 ties the booking to no entry. It covers 630 to 660, the first half hour of the new
    // time, so the move to 630 to 690 runs into it.
    AddBooking(room, 0, 630, 660);  // a stand-alone booking of the room at the new time
    ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [](QDialog* d) {
        // The dialog is answered through its own button handler, so the view sees the choice a
        // user would have made.
        static_cast<AppointmentConflict*>(d)->cmdreschedule_Click();
        return QDialog::Rejected;
    });
    Move(ItemOf(key), 630, 690);
    EXPECT_EQ(Row(key).Int("nStartTime"), 540);
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE apptid = ? AND nStartTime = 540", {key}), 1);
    EXPECT_EQ(Grid().ItemStart(ItemOf(key)), 540);  // the day was reloaded: back in its place
}

TEST_F(DragTest, FailedBookingMoveUndoesTheNewTimes) {
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    const std::int32_t key = AddAppt(Entry{});
    AddBooking(room, key, 540, 600);
    // The failure is set for the booking's statement, not for the one on the appointment, so the
    // test shows that both are undone together.
    vl::db::FailNextStatement(QStringLiteral("UPDATE roomschedule"));
    // While the message is up, another workstation can change the entry: no lock is held.
    bool changedMeanwhile = false;
    ui().ExpectMessage(QStringLiteral("Error saving room booking. injected failure"), QStringLiteral("Error"), vl::ui::vbOK,
                       [&] {
                           // The rollback has to come before the message: a transaction left open
                           // would hold its locks for as long as the user takes to answer.
                           EXPECT_FALSE(MainDb().InTransaction());
                           vl::db::Transaction tx(other());
                           // NOWAIT makes the query fail at once on a locked row, where a plain
                           // FOR UPDATE would wait. Reading 540 also shows that the new time has
                           // already been undone.
                           EXPECT_EQ(other().Query(QStringLiteral("SELECT nStartTime FROM appointments WHERE nkeyid = ? "
                                                                  "FOR UPDATE NOWAIT"),
                                                   {key}).Int("nStartTime"),
                                     540);
                           tx.Commit();
                           changedMeanwhile = true;
                       });
    Move(ItemOf(key), 630, 690);
    // Proves that the checks inside the message callback really ran.
    EXPECT_TRUE(changedMeanwhile);
    EXPECT_EQ(Row(key).Int("nStartTime"), 540);
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE apptid = ? AND nStartTime = 540", {key}), 1);
    EXPECT_EQ(Grid().ItemStart(ItemOf(key)), 540);
    EXPECT_EQ(Count("SELECT count(*) FROM AuditLog"), 0);
}

TEST_F(DragTest, FailedWriteIsReportedAndTheItemGoesBack) {
    const std::int32_t key = AddAppt(Entry{});
    vl::db::FailNextStatement(QStringLiteral("UPDATE appointments SET lastmodifieddate"));
    ui().ExpectMessage(QStringLiteral("Error saving appointment. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    Move(ItemOf(key), 630, 690);
    EXPECT_EQ(Row(key).Int("nStartTime"), 540);
    // Move had already put the item at 630 in the grid, so 540 here means that the view set it
    // back.
    EXPECT_EQ(Grid().ItemStart(ItemOf(key)), 540);
}

TEST_F(DragTest, InPlaceEditWritesOnlyTheText) {
    Entry e;
    e.remind = 1;
    e.ncolor = 33023;
    e.appttype = 4;
    e.category = 33023;
    // The pipes make the note look like several fields; it has to come back exactly as stored.
    e.capptNote = QStringLiteral("90834|note|with|pipes");
    e.clinician = QStringLiteral("~EVT");
    const std::int32_t key = AddAppt(e);
    // Two attendees belong to one entry. After the reload further down the grid must still show
    // one item, not one for each attendee.
    db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents VALUES (?, 'P1'), (?, 'P2')"), {key, key});
    const int i = ItemOf(key);
    View().ctMDay1_ItemClick(i);
    // Changes the end time behind the grid's back. The 620 checked below shows that saving the
    // text does not write back the times the grid had loaded.
    other().Execute(QStringLiteral("UPDATE appointments SET nEndTime = 620 WHERE nkeyid = ?"), {key});
    // 8 + 120 = 128 characters, of which the stored text keeps the first 100: "Renamed " and 92
    // times x.
    Grid().SetItemText(i, QStringLiteral("Renamed ") + QString(120, QLatin1Char('x')));
    View().ctMDay1_TextChanged();
    View().ctMDay1_TextEditDone(i);

    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Text("cappttext").size(), 100);
    EXPECT_TRUE(r.Text("cappttext").startsWith(QStringLiteral("Renamed x")));
    EXPECT_EQ(r.Int("BremindIco"), 1);
    EXPECT_EQ(r.Int("ncolor"), 33023);
    EXPECT_EQ(r.Text("clinicianid"), QStringLiteral("~EVT"));
    EXPECT_EQ(r.Text("CapptNote"), QStringLiteral("90834|note|with|pipes"));
    EXPECT_EQ(r.Text("patientid"), QStringLiteral("PT1"));
    EXPECT_EQ(r.Int("nEndTime"), 620);
    EXPECT_EQ(r.Text("lastmodifieduid"), QStringLiteral("P1"));
    View().LoadDayView();
    EXPECT_EQ(ItemCountShown(), 1);

    // An emptied text puts the old one back and writes nothing.
    const int j = ItemOf(key);
    View().ctMDay1_ItemClick(j);
    Grid().SetItemText(j, QString());
    View().ctMDay1_TextChanged();
    View().ctMDay1_TextEditDone(j);
    // r was read before the reload, so the text expected here is the stored one of 100 characters.
    EXPECT_EQ(Grid().ItemText(j), r.Text("cappttext"));
}

TEST_F(DragTest, InPlaceEditOfADeletedRow) {
    const std::int32_t key = AddAppt(Entry{});
    const int i = ItemOf(key);
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                       QStringLiteral("Appointment not found"), vl::ui::vbOK);
    Grid().SetItemText(i, QStringLiteral("New text"));
    View().ctMDay1_TextChanged();
    View().ctMDay1_TextEditDone(i);
    EXPECT_EQ(ItemOf(key), 0);
    // A failed save must also end the edit, or the view would go on holding a change for an entry
    // that is gone.
    EXPECT_FALSE(View().ItemEditPending);
}

TEST_F(DragTest, ReadOnlyWritersRefuse) {
    // Set before ItemOf builds the view, so that the view loads at read-only level.
    State().SchedulerAccess = 1;
    const std::int32_t key = AddAppt(Entry{});
    const int i = ItemOf(key);
    Grid().SetSelectedItem(i);
    const QString refusal = QStringLiteral("You do not have permissions for this function.");
    // One refusal is expected for each of the three writers below: the move, the cancel status and
    // Kept.
    ui().ExpectMessage(refusal, QStringLiteral("ZEVaduvarur"), vl::ui::vbOK)
        .ExpectMessage(refusal, QStringLiteral("ZEVaduvarur"), vl::ui::vbOK)
        .ExpectMessage(refusal, QStringLiteral("ZEVaduvarur"), vl::ui::vbOK);
    // The title has to be set before the first refusal, because the message boxes are expected to
    // carry it.
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    Move(i, 630, 690);
    Grid().SetSelectedItem(ItemOf(key));
    View().SetCancelStatus(kColorMissed);
    View().mnuAKept_Click();
    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Int("nStartTime"), 540);
    EXPECT_EQ(r.Int("ncolor"), kColorPending);
}

TEST_F(DragTest, StatusCommands) {
    Entry e;
    // The entry starts as checked in, which the grid marks with status icon 3. Leaving that status
    // has to clear the icon and refresh the checked-in list once.
    e.ncolor = static_cast<long long>(kColorCheckedIn);
    e.remind = 1;
    const std::int32_t key = AddAppt(e);
    int i = ItemOf(key);
    Grid().SetSelectedItem(i);
    EXPECT_EQ(Grid().ItemStatusIcon(i), 3);

    View().SetCancelStatus(kColorMissed);
    EXPECT_EQ(Grid().ItemColor(i), kColorMissed);
    EXPECT_EQ(Grid().ItemStatusIcon(i), 0);
    EXPECT_TRUE(View().mnuAMissed->isChecked());
    EXPECT_FALSE(View().mnuAKept->isChecked());
    EXPECT_EQ(Row(key).Int("ncolor"), kColorMissed);
    EXPECT_TRUE(Row(key).Field("lastmodifieddate").isNull());  // only the code changes
    EXPECT_EQ(host().checkedInRefreshed, 1);

    View().mnuAKept_Click();
    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Int("ncolor"), kColorKept);
    EXPECT_EQ(r.Int("BremindIco"), 1);
    // Unlike SetCancelStatus above, which left this field null, the Kept command also stamps the
    // change date.
    EXPECT_FALSE(r.Field("lastmodifieddate").isNull());
    EXPECT_EQ(Grid().ItemColor(i), kColorKept);
    EXPECT_TRUE(View().mnuAKept->isChecked());

    // A failed write keeps the old status and says so.
    vl::db::FailNextStatement(QStringLiteral("UPDATE appointments SET ncolor"));
    ui().ExpectMessage(QStringLiteral("Error saving appointment. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    View().SetCancelStatus(kColorPatientCancelled);
    // The grid still shows Kept, so the new colour must not stay on the item when the write fails.
    EXPECT_EQ(Grid().ItemColor(i), kColorKept);
    EXPECT_EQ(Row(key).Int("ncolor"), kColorKept);

    // A row another user deleted is reported and its item goes.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                       QStringLiteral("Appointment not found"), vl::ui::vbOK);
    View().SetCancelStatus(kColorTherapistCancelled);
    EXPECT_EQ(ItemOf(key), 0);
}

TEST_F(DragTest, CheckInThroughTheArrivalWindow) {
    AddPatient(QStringLiteral("PT1"), QStringLiteral("P1"));
    const std::int32_t key = AddAppt(Entry{});
    int answers = 0;
    SetDayWindow(QString::fromLatin1(win::frmarrivalTime), [&](const HandOver&) {
        ++answers;
        if (answers == 2) State().CheckInApptKey = 0;  // Cancel
        else other().Execute(QStringLiteral("UPDATE appointments SET ncolor = 16777215 WHERE nkeyid = ?"), {State().CheckInApptKey});
        return QString();
    });
    const int i = ItemOf(key);
    Grid().SetSelectedItem(i);
    View().mnuCheckediN_Click();
    EXPECT_EQ(Grid().ItemColor(i), kColorCheckedIn);
    EXPECT_EQ(Grid().ItemStatusIcon(i), 3);
    EXPECT_TRUE(View().mnuCheckediN->isChecked());
    EXPECT_EQ(host().checkedInRefreshed, 1);
    // Puts back the grid's colour alone, so that a cancelled check-in that still coloured the item
    // would be noticed.
    Grid().SetItemColor(i, kColorPending);
    View().mnuCheckediN_Click();
    EXPECT_EQ(Grid().ItemColor(i), kColorPending);
}

}  // namespace
}  // namespace vl::views::day::test
