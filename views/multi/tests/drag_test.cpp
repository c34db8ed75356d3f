// Drags and changes in place in the week and all-providers grids against the real server,
// with another user's connection changing or deleting the row in between; the status
// commands that change the item in place.

#include "views/multi/tests/MultiTest.h"

#include "core/AppointmentConflict.h"
#include "core/apptcodes.h"
#include "platform/controls/ctMDay.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;

// Drags an item with the mouse so that its start lands on the minute of a column.
void MouseDrag(vl::controls::ctMDay& g, int item, int column, int minute) {
    g.show();
    // Scrolls to the first shown hour, so that the points worked out below are taken from a known
    // position.
    g.SetTopTime(g.ViewStart());
    // Items of the all-providers grid have a column of their own. In the week grid the column
    // follows from the date: with Monday 11 March shown first, an item on Tuesday the 12th is 1
    // day on, so it is in column 2.
    const int fromColumn = g.ItemColumn(item) > 0 ? g.ItemColumn(item)
                                                  : static_cast<int>(g.ShownDate().daysTo(g.ItemDate(item))) + 1;
    // The distance is measured from start to start, while the item is held at its centre. Moving
    // the mouse by this distance therefore puts the item's start, and not the mouse pointer, on
    // the wanted minute.
    const QPoint delta = g.PointAt(column, minute) - g.PointAt(fromColumn, g.ItemStart(item));
    const QPoint from = g.ItemRect(item).center();
    QTest::mousePress(&g, Qt::LeftButton, {}, from);
    // The mouse goes in quarters of the way, so the grid sees a movement and not one jump. The
    // fourth step is the full distance, the same point at which the button is released.
    for (int k = 1; k <= 4; ++k) QTest::mouseMove(&g, from + delta * k / 4);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, from + delta);
}

// Two providers give the all-providers grid two columns, Adams in 1 and Baker in 2. The drags
// between columns below count on that order.
class MultiDragTest : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        AddProvider(QStringLiteral("P1"), QStringLiteral("Adams"));
        AddProvider(QStringLiteral("P2"), QStringLiteral("Baker"));
        AddUser(QStringLiteral("P1"));
        AddUser(QStringLiteral("P2"));
    }
};

TEST_F(MultiDragTest, LocksBeforeADragByKindAndLevel) {
    struct Case {
        const char* what;
        vl::db::Value ncolor, appttype;
        // What the week grid allows at levels 2 and 3. At level 1 nothing may be moved or resized,
        // which the checks add with level >= 2. Only activities and availability blocks can change
        // their length.
        bool weekMove, weekResize;
    } cases[] = {
        {"patient appointment", kColorPending, {}, true, false},
        {"kept", kColorKept, {}, true, false},
        {"group session", kColorGroupSession, {}, true, false},
        {"type block", 255, kApptTypeBlock, true, false},
        {"activity", kColorActivity, {}, true, true},
        {"availability", kColorAvailability, {}, true, true},
    };
    QList<std::int32_t> keys;
    int minute = 480;
    for (const Case& c : cases) {
        Entry e;
        e.ncolor = c.ncolor;
        e.appttype = c.appttype;
        e.start = minute;
        // Raises the minute and uses the new value as the end: the first entry runs from 480 to
        // 510 and the next from 510 to 540, so no two overlap.
        e.end = minute += 30;
        keys << AddAppt(e);
    }
    AddHoliday(QStringLiteral("Founders Day"), Day());
    for (int level : {3, 2, 1}) {
        SignIn(QStringLiteral("P1"), level);
        // Fresh views for each level; Week() and All() would hand back the ones loaded under the
        // first sign-in.
        frmweekv week(host());
        week.Load();
        frmall all(host());
        all.Load();
        for (int k = 0; k < keys.size(); ++k) {
            const Case& c = cases[k];
            const int i = ItemOf(*week.ctMDay1, keys[k]);
            // The handler sets the item's no-move and no-resize flags just before a drag, so the
            // flags are read only after this call.
            week.ctMDay1_BeforeItemDrag(i);
            EXPECT_EQ(!week.ctMDay1->ItemNoMove(i), c.weekMove && level >= 2) << c.what << " level " << level;
            EXPECT_EQ(!week.ctMDay1->ItemNoResize(i), c.weekResize && level >= 2) << c.what << " level " << level;
            const int j = ItemOf(*all.ctMDay1, keys[k]);
            all.ctMDay1_BeforeItemDrag(j);
            EXPECT_EQ(!all.ctMDay1->ItemNoMove(j), level >= 2) << c.what;
            EXPECT_TRUE(all.ctMDay1->ItemNoResize(j)) << c.what << ": nothing is resized among all providers";
        }
        // Key 0 finds the holiday item. It is fixed at every level, the highest included.
        const int holiday = ItemOf(*week.ctMDay1, 0);
        week.ctMDay1_BeforeItemDrag(holiday);
        EXPECT_TRUE(week.ctMDay1->ItemNoMove(holiday));
        EXPECT_TRUE(week.ctMDay1->ItemNoResize(holiday));
    }
}

TEST_F(MultiDragTest, WeekDragToAnotherDayWritesPlaceBookingAndAudit) {
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    Entry e;
    e.remind = 1;
    const std::int32_t key = AddAppt(e);
    AddBooking(room, key, 540, 600);
    // The week is loaded here, before the other connection's update, so the grid still holds the
    // old text and knows of no location. Had the move written the whole item back, both changes
    // would be lost.
    vl::controls::ctMDay& g = *Week().ctMDay1;
    const int i = ItemOf(g, key);
    // Another user sets a location meanwhile: the move keeps it.
    other().Execute(QStringLiteral("UPDATE appointments SET CLOCATION = 'Annex', cappttext = 'Smith, Ann B.' WHERE nkeyid = ?"),
                    {key});

    MouseDrag(g, i, 4, 630);  // Thursday 10:30

    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Field("dapptdate").toDate(), QDate(2024, 3, 14));
    EXPECT_EQ(r.Int("nStartTime"), 630);
    // The drag keeps the length: 540 to 600 becomes 630 to 690.
    EXPECT_EQ(r.Int("nEndTime"), 690);
    EXPECT_EQ(r.Text("CLOCATION"), QStringLiteral("Annex"));
    EXPECT_EQ(r.Text("cappttext"), QStringLiteral("Smith, Ann B."));
    EXPECT_EQ(r.Text("clinicianid"), QStringLiteral("P1"));
    EXPECT_EQ(r.Text("lastmodifieduid"), QStringLiteral("P1"));
    // The booking follows the appointment to its new date and times. Its text stays "booked",
    // since a move within the week does not change the provider.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE apptid = ? AND nStartTime = 630 AND nEndTime = 690 "
                    "AND nApptDate = ? AND croomtext = 'booked'",
                    {key, QDate(2024, 3, 14)}),
              1);
    // The audit note has the patient's name without the other user's change, although the row
    // itself keeps "Smith, Ann B.".
    EXPECT_EQ(AuditNotes(),
              QStringList{"Modified Appointment (03/12/2024 at 9:00 AM) to 03/14/24 at 10:30 AM for Smith, Ann"});
}

TEST_F(MultiDragTest, WeekResizeOfAnActivityAndTheCopyGestureRefused) {
    Entry e;
    e.ncolor = kColorAvailability;
    e.patient = vl::db::Value();
    e.text = QStringLiteral("Unavailable");
    const std::int32_t key = AddAppt(e);
    frmweekv& w = Week();
    const int i = ItemOf(*w.ctMDay1, key);
    w.ctMDay1_BeforeItemDrag(i);
    ASSERT_FALSE(w.ctMDay1->ItemNoResize(i));
    // The item is given its new end first and the handler is then told of it, as after a resize
    // with the mouse. Column 2 is Tuesday, the day the entry is already on.
    w.ctMDay1->SetItemEnd(i, 660);
    w.ctMDay1_ItemMoved(i, 540, 660, 2);
    EXPECT_EQ(Row(key).Int("nEndTime"), 660);

    // A move reported with the copy flag is refused before anything is written.
    w.ctMDay1_BeforeItemMove(i, 600, 720, 2, 1);
    EXPECT_EQ(Row(key).Int("nStartTime"), 540);
}

TEST_F(MultiDragTest, RowDeletedOrRoomTakenWritesNothing) {
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    const std::int32_t gone = AddAppt(Entry{});
    Entry second;
    second.start = 700;
    second.end = 730;
    const std::int32_t key = AddAppt(second);
    AddBooking(room, key, 700, 730);
    // This booking belongs to another appointment key, 0, so it counts as a conflict when the
    // second entry is moved to 780.
    AddBooking(room, 0, 780, 810);  // the room is taken at the new time
    frmweekv& w = Week();
    vl::controls::ctMDay& g = *w.ctMDay1;

    // The row goes after the week was loaded, so the grid still shows an item with nothing behind
    // it.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {gone});
    ui().ExpectMessage(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "),
                       QStringLiteral("Error"), vl::ui::vbOK);
    const int i = ItemOf(g, gone);
    g.SetItemStart(i, 630);
    w.ctMDay1_ItemMoved(i, 630, 690, 2);
    // After the message the item is gone from the grid too, so it cannot be dragged a second time.
    EXPECT_EQ(ItemOf(g, gone), 0);

    // Answers the conflict window by choosing to reschedule, which gives up the move. It has to be
    // queued before the move, because the window opens inside ctMDay1_ItemMoved.
    ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [](QDialog* d) {
        static_cast<AppointmentConflict*>(d)->cmdreschedule_Click();
        return QDialog::Rejected;
    });
    const int j = ItemOf(g, key);
    g.SetItemStart(j, 780);
    g.SetItemEnd(j, 810);
    w.ctMDay1_ItemMoved(j, 780, 810, 2);
    EXPECT_EQ(Row(key).Int("nStartTime"), 700);
    EXPECT_EQ(g.ItemStart(ItemOf(g, key)), 700) << "the reload puts the item back";
    // The booking is checked along with the row: appointment and room have to stay at the same
    // time. The empty audit log covers both failed moves.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE apptid = ? AND nStartTime = 700", {key}), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM AuditLog"), 0);
}

TEST_F(MultiDragTest, AllProvidersDropIntoAnotherColumnReassignsTheProvider) {
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    const std::int32_t key = AddAppt(Entry{});
    AddBooking(room, key, 540, 600);
    frmall& a = All();
    vl::controls::ctMDay& g = *a.ctMDay1;
    const int i = ItemOf(g, key);
    ASSERT_EQ(g.ItemColumn(i), 1);

    // Column 2 belongs to Baker and 600 is 10:00, so this one drop changes both the provider and
    // the time.
    MouseDrag(g, i, 2, 600);

    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Text("clinicianid"), QStringLiteral("P2"));
    EXPECT_EQ(r.Int("nStartTime"), 600);
    EXPECT_EQ(r.Field("dapptdate").toDate(), Day());
    // When the provider changes, the text of the booking becomes the new provider's name, besides
    // the new time.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE apptid = ? AND nStartTime = 600 AND croomtext = 'Baker'", {key}), 1);
    // The provider box follows the drop, so Go would now open Baker's day.
    EXPECT_EQ(a.cboprovs->currentText(), QStringLiteral("Baker"));

    // Within the same column: no old provider named, the new one still is.
    const int j = ItemOf(g, key);
    g.SetItemStart(j, 660);
    g.SetItemEnd(j, 720);
    a.ctMDay1_ItemMoved(j, 660, 720, 2);
    // The old provider is named only when the column changed: the first note has "with Adams", the
    // second does not. Each note gives the old time as it was before its own move, so the second
    // starts from 10:00.
    EXPECT_EQ(AuditNotes(), (QStringList{
                                "Modified Appointment (03/12/2024 at 9:00 AM with Adams) to 03/12/24 at 10:00 AM for Smith, Ann with Baker",
                                "Modified Appointment (03/12/2024 at 10:00 AM) to 03/12/24 at 11:00 AM for Smith, Ann with Baker"}));
}

TEST_F(MultiDragTest, AllProvidersOverlapTestBeforeTheMove) {
    const std::int32_t key = AddAppt(Entry{});
    // With the default times this entry keeps Baker busy from 9:00 to 10:00, with a different
    // patient from the one being dragged.
    Entry busy;
    busy.clinician = QStringLiteral("P2");
    busy.patient = QStringLiteral("PT9");
    busy.text = QStringLiteral("Other, Pat");
    AddAppt(busy);
    Entry block;
    block.ncolor = kColorAvailability;
    block.patient = vl::db::Value();
    block.start = 700;
    block.end = 730;
    const std::int32_t blockKey = AddAppt(block);
    frmall& a = All();
    vl::controls::ctMDay& g = *a.ctMDay1;

    // Baker is busy at 9: declining vetoes the move, nothing is written.
    ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [](QDialog* d) {
        static_cast<AppointmentConflict*>(d)->cmdreschedule_Click();
        return QDialog::Rejected;
    });
    // The minute stays 540 and only the column changes, so the conflict comes from the new
    // provider's other entry alone.
    MouseDrag(g, ItemOf(g, key), 2, 540);
    EXPECT_EQ(Row(key).Text("clinicianid"), QStringLiteral("P1"));
    EXPECT_EQ(g.ItemColumn(ItemOf(g, key)), 1);

    // A block without a patient moves without the test.
    MouseDrag(g, ItemOf(g, blockKey), 2, 540);
    EXPECT_EQ(Row(blockKey).Text("clinicianid"), QStringLiteral("P2"));
    EXPECT_EQ(ui().Pending(), 0);
}

TEST_F(MultiDragTest, InPlaceChangeWritesOnlyTheText) {
    Entry act;
    // The row holds a marker in place of a provider, and the attendee row is what puts the
    // activity in the week of P1. Saving the text must not replace the marker with the shown
    // provider.
    act.clinician = QString::fromLatin1(kActivityClinician);
    act.ncolor = kColorActivity;
    act.patient = vl::db::Value();
    act.capptNote = QStringLiteral("|agenda");
    act.text = QStringLiteral("Staff meeting");
    const std::int32_t key = AddAppt(act);
    AddAttendee(key, QStringLiteral("P1"));
    frmweekv& w = Week();
    vl::controls::ctMDay& g = *w.ctMDay1;
    const int i = ItemOf(g, key);
    w.ctMDay1_ItemClick(i);
    // Note and colour change behind the grid's back. Both must survive the commit, which shows
    // that only the text column is written.
    other().Execute(QStringLiteral("UPDATE appointments SET CapptNote = '|new agenda', ncolor = ? WHERE nkeyid = ?"),
                    {kColorAvailability, key});

    // An edit in place is played through its handlers: the click, the new text in the item, the
    // change and then the commit. The commit is the step that writes to the database.
    g.SetItemText(i, QStringLiteral("Team meeting"));
    w.ctMDay1_ItemChanged();
    w.ctMDay1_ItemCommit(i);
    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Text("cappttext"), QStringLiteral("Team meeting"));
    EXPECT_EQ(r.Text("clinicianid"), QString::fromLatin1(kActivityClinician)) << "the attendee marker stays";
    EXPECT_EQ(r.Text("CapptNote"), QStringLiteral("|new agenda"));
    EXPECT_EQ(r.Int("ncolor"), kColorAvailability);

    // An emptied text comes back and nothing is written.
    w.ctMDay1_ItemClick(i);
    g.SetItemText(i, QString());
    w.ctMDay1_ItemChanged();
    w.ctMDay1_ItemCommit(i);
    // The text that returns is the last one saved, "Team meeting", and not the "Staff meeting" the
    // week was loaded with.
    EXPECT_EQ(g.ItemText(i), QStringLiteral("Team meeting"));
    EXPECT_EQ(Row(key).Text("cappttext"), QStringLiteral("Team meeting"));

    // Deleted meanwhile: told, the item goes.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                       QStringLiteral("Appointment not found"), vl::ui::vbOK);
    // The text has to differ from the saved one, so that the commit has something to write and
    // finds the row missing.
    g.SetItemText(i, QStringLiteral("Gone"));
    w.ctMDay1_ItemChanged();
    w.ctMDay1_ItemCommit(i);
    EXPECT_EQ(ItemOf(g, key), 0);
}

TEST_F(MultiDragTest, PatientTextsCannotBeEditedWhileNamesAreHidden) {
    // Set before Week() is first called, because the view loads its items during that call.
    State().HidePatientNames = true;
    const std::int32_t key = AddAppt(Entry{});
    Entry act;
    act.ncolor = kColorActivity;
    act.patient = vl::db::Value();
    act.start = 700;
    act.end = 730;
    const std::int32_t activity = AddAppt(act);
    vl::controls::ctMDay& g = *Week().ctMDay1;
    g.show();
    for (const auto& [k, editable] : {std::pair{key, false}, std::pair{activity, true}}) {
        const int i = ItemOf(g, k);
        g.SetSelectedItem(i);
        // Typing on a selected item opens the editor in the grid. The patient's item must refuse
        // it, while the activity, which shows no patient name, allows it.
        QTest::keyClicks(&g, "x");
        EXPECT_EQ(g.IsEditing(), editable) << k;
        // Escape closes the editor without saving, so the next steps do not meet an open edit.
        if (g.IsEditing()) QTest::keyClick(g.InPlaceEditor(), Qt::Key_Escape);
    }
    // Still movable.
    const int i = ItemOf(g, key);
    Week().ctMDay1_BeforeItemDrag(i);
    // The text is protected without locking the item, as a lock would also stop the appointment
    // from being moved.
    EXPECT_FALSE(g.ItemLocked(i));
    EXPECT_FALSE(g.ItemNoMove(i));
}

TEST_F(MultiDragTest, StatusCommandsWriteTheirColumnAndNoAudit) {
    const std::int32_t key = AddAppt(Entry{});
    Entry second;
    second.start = 700;
    second.end = 760;
    // A tentative entry, used to show that marking it as missed changes its colour and leaves
    // BTentIco at 1.
    second.tent = 1;
    const std::int32_t tentative = AddAppt(second);
    frmweekv& w = Week();
    vl::controls::ctMDay& g = *w.ctMDay1;
    // The new text is written after the week was loaded. It must still be there once Kept is
    // stored, so the command may write its own column only.
    other().Execute(QStringLiteral("UPDATE appointments SET cappttext = 'Renamed', clinicianid = 'P1' WHERE nkeyid = ?"), {key});

    g.SetSelectedItem(ItemOf(g, key));
    w.mnuAKept->trigger();
    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Int("ncolor"), kColorKept);
    EXPECT_EQ(r.Text("cappttext"), QStringLiteral("Renamed"));
    EXPECT_EQ(g.ItemColor(ItemOf(g, key)), kColorKept);
    EXPECT_TRUE(w.mnuAKept->isChecked());

    g.SetSelectedItem(ItemOf(g, tentative));
    w.mnuAMissed->trigger();
    EXPECT_EQ(Row(tentative).Int("ncolor"), kColorMissed);
    EXPECT_EQ(Row(tentative).Int("BTentIco"), 1);
    // The tick marks follow the status of the selected item: Missed is now ticked, and the tick
    // set on Kept for the first appointment is gone.
    EXPECT_TRUE(w.mnuAMissed->isChecked());
    EXPECT_FALSE(w.mnuAKept->isChecked());
    EXPECT_EQ(host().checkedInRefreshed, 1);
    EXPECT_EQ(Count("SELECT count(*) FROM AuditLog"), 0);

    // Kept on a row another user deleted: told, the item goes.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                       QStringLiteral("Appointment not found"), vl::ui::vbOK);
    // The grid still has the item of the deleted row, so it can be selected and the command
    // reaches the database before it finds nothing to update.
    g.SetSelectedItem(ItemOf(g, key));
    w.mnuAKept->trigger();
    EXPECT_EQ(ItemOf(g, key), 0);
}

TEST_F(MultiDragTest, EachCancelCommandWritesItsOwnCodeInBothViews) {
    // Both views stay open together. All() is called last, so the host's reload belongs to it, and
    // the loop therefore loads the view of each case itself.
    frmweekv& w = Week();
    frmall& a = All();
    const struct {
        const char* view;
        MultiDayForm* form;
        QAction* action;
        std::int32_t code;
    } cases[] = {
        {"week", &w, w.mnuAMissed, kColorMissed},
        {"week", &w, w.mnuAPCancel, kColorPatientCancelled},
        {"week", &w, w.mnuATCancel, kColorTherapistCancelled},
        {"all providers", &a, a.mnuAMissed, kColorMissed},
        {"all providers", &a, a.mnuAPCancel, kColorPatientCancelled},
        {"all providers", &a, a.mnuTCancel, kColorTherapistCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.action->objectName().toStdString());
        // Each case starts with a new appointment, so no colour from the previous command is left
        // on it. The view was built before this row existed and has to be loaded again to show it.
        const std::int32_t key = AddAppt(Entry{});
        c.form->loadmdayview();
        vl::controls::ctMDay& g = *c.form->ctMDay1;
        g.SetSelectedItem(ItemOf(g, key));
        c.action->trigger();
        EXPECT_EQ(Row(key).Int("ncolor"), c.code);
        EXPECT_EQ(g.ItemColor(ItemOf(g, key)), c.code);
        EXPECT_TRUE(c.action->isChecked());
        // Removing the row keeps the appointments from piling up at the same time of day, where a
        // later case would have them overlap.
        db().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    }
}

TEST_F(MultiDragTest, CheckInThroughTheArrivalTimeWindow) {
    const std::int32_t key = AddAppt(Entry{});
    // The window and the view talk through State().CheckInApptKey: it holds the appointment's key
    // on opening, and afterwards 0 for cancelled or the key for checked in. The opener holds this
    // variable by reference, so changing it below changes the next answer.
    std::int32_t answer = 0;
    vl::views::SetDayWindow(QString::fromLatin1(vl::views::win::frmarrivalTime), [&](const vl::views::HandOver&) {
        EXPECT_EQ(State().CheckInApptKey, key);
        State().CheckInApptKey = answer;
        return QString();
    });
    frmall& a = All();
    vl::controls::ctMDay& g = *a.ctMDay1;
    g.SetSelectedItem(ItemOf(g, key));
    a.mnuaCheckin->trigger();  // cancelled
    // A cancelled check-in leaves the colour as it was and the command without a tick.
    EXPECT_EQ(g.ItemColor(ItemOf(g, key)), kColorPending);
    EXPECT_FALSE(a.mnuaCheckin->isChecked());
    answer = key;
    a.mnuaCheckin->trigger();
    // The colour, the status icon and the tick all change on the item already in the grid.
    EXPECT_EQ(g.ItemColor(ItemOf(g, key)), kColorCheckedIn);
    EXPECT_EQ(g.ItemStatusIcon(ItemOf(g, key)), 3);
    EXPECT_TRUE(a.mnuaCheckin->isChecked());
    // One refresh of the checked-in list for two uses of the command: the cancelled one must not
    // ask for it.
    EXPECT_EQ(host().checkedInRefreshed, 1);
}

}  // namespace
}  // namespace vl::views::multi::test
