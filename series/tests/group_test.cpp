// Group sessions: members on a date, the session dialog and its one-transaction save,
// driven headless against the real server.
#include "series/frmgrptx.h"
#include "series/install.h"
#include "series/tests/SeriesTest.h"

#include "core/AppointmentConflict.h"
#include "core/apptcodes.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "views/common/ViewWindows.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::series::test {
namespace {

using vl::ui::vbNo;
using vl::ui::vbOK;
using vl::ui::vbYes;
using vl::views::HandOver;

// Drives frmgrptx directly, mostly without the installed windows. Two sources of members matter
// throughout: GroupMembers says who belongs to a group on a date, and AppointmentsGroup holds the
// members saved with one session. The helpers fill either table, open the dialog for a new or a
// stored session, and the tests then read its list or the rows written.
class GroupTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        AddGroup(1, QStringLiteral("Anger group"), QStringLiteral("P1"));
        AddGroup(2, QStringLiteral("Anger group evening"), QStringLiteral("NOBODY"));  // leader unknown
        const struct {
            const char* id;
            const char* last;
            const char* first;
        } patients[] = {{"PT1", "Smith", "Ann"}, {"PT2", "Adams", "Bo"}, {"PT3", "Smith", "Al"}, {"PT4", "Cole", "Cy"},
                        {"PT5", "Dunn", "Di"},   {"PT6", "Eve", "Ed"},   {"PT7", "Ford", "Fay"}, {"PT8", "Gray", "Gus"}};
        // Every patient has the same phones: ten digits at home, and fourteen for the second
        // number, the last four being an extension. The account number is the id with an A in
        // front, so PT2 has APT2.
        for (const auto& p : patients)
            db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, acctnbr, telephone_h, "
                                        "telephone_b, archive) VALUES (?, ?, ?, ?, '5551234567', '55598765431234', 0)"),
                         {p.id, p.last, p.first, QStringLiteral("A") + p.id});
        room = AddRoom(QStringLiteral("Blue"));
    }
    void AddGroup(int id, const QString& name, const QString& leader) {
        db().Execute(QStringLiteral("INSERT INTO Groups (GroupID, GroupName, Leader) VALUES (?, ?, ?)"), {id, name, leader});
    }
    // The dates are taken as database values so that a test can pass a null one for a membership
    // without a start or an end.
    void Member(int group, const QString& patient, const vl::db::Value& start, const vl::db::Value& end, int active = 1) {
        db().Execute(QStringLiteral("INSERT INTO GroupMembers (GroupID, PatientID, startDate, enddate, activestatus) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {group, patient, start, end, active});
    }
    // Column 2 holds the name. Column 1 is the scheduled tick, column 3 the attendance tick, and 4
    // and 5 are the two phones.
    static QStringList Names(const frmgrptx& d) {
        QStringList names;
        for (int row = 0; row < d.ctList1->ListCount(); ++row) names << d.ctList1->CellText(row, 2);
        return names;
    }
    // Lets the dialog go through being shown without leaving a window up or entering a modal loop;
    // the test then calls its handlers itself.
    static void Shown(frmgrptx& d) {
        d.show();
        d.hide();
    }
    // findText matches the whole text by default, so "Anger group" does not find "Anger group
    // evening". The click handler is called by hand after the index is set. ASSERT_GE needs a
    // function returning void, and its failure leaves only this helper.
    static void Choose(frmgrptx& d, const QString& group) {
        const int i = d.cbogroup->findText(group);
        ASSERT_GE(i, 0);
        d.cbogroup->setCurrentIndex(i);
        d.cbogroup_Click();
    }
    // The anger group with one member, opened at 10:00-11:00 over the provider's entry of 10:30-11:40.
    std::unique_ptr<frmgrptx> OpenOverTheProvidersEntry() {
        // The membership starts on the session date and has no end, so the list is not empty when
        // the group is chosen.
        Member(1, "PT1", QDateTime(Day(), QTime()), vl::db::Value());
        Entry busy;
        busy.start = 630;
        busy.end = 700;
        AddAppt(busy);
        auto d = OpenNew();
        Choose(*d, QStringLiteral("Anger group"));
        return d;
    }
    // A new session at 10:00-11:00 on Day() from the day view.
    std::unique_ptr<frmgrptx> OpenNew(int start = 600, int end = 660) {
        // The mode is set before the dialog is built, and the hand-over is given before it is
        // shown; keep this order.
        vl::core::State().NewApptMode = true;
        auto d = std::make_unique<frmgrptx>();
        HandOver h;
        h.start = start;
        h.end = end;
        h.date = Day();
        d->Preset(h);
        Shown(*d);
        return d;
    }
    // A stored session of group 1 with two saved members, PT2 kept.
    std::int32_t StoredSession() {
        Entry e;
        e.ncolor = vl::core::kColorGroupSession;
        e.text = QStringLiteral("Anger group");
        e.start = 600;
        e.end = 660;
        // A session has no patient of its own; its people are in AppointmentsGroup.
        e.patient = vl::db::Value();
        // The note is the second field of a text divided by bars, so "old note" stands between the
        // first and the second bar.
        e.capptNote = QStringLiteral("|old note|||");
        const std::int32_t key = AddAppt(e);
        // The saved name Smyth and the phone 555 differ on purpose from the patient's own row,
        // Smith and 5551234567, so a test can tell which source the dialog shows.
        db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientId, PatientAcct, PatientName, Kept, "
                                    "GroupId, HPhone) VALUES (?, 'PT1', 'APT1', 'Smyth, Ann', 0, 1, '555'), "
                                    "(?, 'PT2', 'APT2', 'Adams, Bo', 1, 1, '')"),
                     {key, key});
        AddBooking(room, key, 600, 660, Day());
        return key;
    }
    // Hands over what a view knows of a stored session. The group key and name can be varied to
    // test how the group is found; the rest matches StoredSession.
    std::unique_ptr<frmgrptx> OpenEdit(std::int32_t key, int groupId = 1, const QString& name = QStringLiteral("Anger group")) {
        vl::core::State().NewApptMode = false;
        auto d = std::make_unique<frmgrptx>();
        HandOver h;
        h.key = key;
        h.groupId = groupId;
        h.groupName = name;
        h.location = QStringLiteral("Hall");
        h.note = QStringLiteral("old note");
        h.start = 600;
        h.end = 660;
        h.date = Day();
        h.roomId = room;
        d->Preset(h);
        Shown(*d);
        return d;
    }
    std::int32_t room = 0;
};

TEST_F(GroupTest, TheMembersOfTheGroupOnTheSessionDate) {
    const QDateTime day(Day(), QTime(0, 0));
    Member(1, "PT1", day, vl::db::Value());                               // starts that day, open-ended
    Member(1, "PT2", day.addDays(-30), day);                              // ends that day
    Member(1, "PT3", QDateTime(Day(), QTime(14, 30)), vl::db::Value());   // starts later that day: a whole day
    Member(1, "PT4", day.addDays(-30), day.addDays(-1));                  // ended the day before
    Member(1, "PT5", day.addDays(1), vl::db::Value());                    // starts the day after
    Member(1, "PT6", vl::db::Value(), vl::db::Value());                   // no start
    Member(1, "PT7", day.addDays(-30), vl::db::Value(), 0);               // not active
    Member(1, "NOPATIENT", day, vl::db::Value());                         // no patient row
    Member(2, "PT8", day, vl::db::Value());                               // the group whose leader is unknown
    auto d = OpenNew();
    // With no group chosen there is nothing to save, so OK stays off until one is.
    EXPECT_FALSE(d->cmdOk->isEnabled());
    Choose(*d, QStringLiteral("Anger group"));
    // Both ends of a membership count as inside, and times of day are ignored. The rows come
    // sorted by name, last name first and then first name, not in the order they were added.
    EXPECT_EQ(Names(*d), QStringList({"Adams, Bo", "Smith, Al", "Smith, Ann"}));
    // The tag carries patient id, account and home phone as plain digits; the cells show the phone
    // formatted.
    EXPECT_EQ(d->ctList1->RowTag(0), QStringLiteral("PT2|APT2|5551234567"));
    EXPECT_EQ(d->ctList1->CellText(0, 4), QStringLiteral("(555) 123-4567"));
    EXPECT_EQ(d->ctList1->CellText(0, 5), QStringLiteral("(555) 987-6543 1234 "));  // five places for the extension
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(d->ctList1->CellCheck(row, 1), 1);
        EXPECT_EQ(d->ctList1->CellCheck(row, 3), 0);
    }
    EXPECT_EQ(d->cmdLoadMembers->text(), QStringLiteral("Refresh Members"));
    EXPECT_TRUE(d->cmdOk->isEnabled());
    // Choosing another group replaces the list. A leader who is not a known provider does not keep
    // the group or its members out.
    Choose(*d, QStringLiteral("Anger group evening"));
    EXPECT_EQ(Names(*d), QStringList({"Gray, Gus"}));
}

TEST_F(GroupTest, ANewSessionIsSavedWholeWithItsRoomMembersAndAuditRow) {
    Member(1, "PT1", QDateTime(Day().addDays(-7), QTime()), vl::db::Value());
    Member(1, "PT2", QDateTime(Day().addDays(-7), QTime()), vl::db::Value());
    auto d = OpenNew(0, 60);  // 00:00 is a time
    // Marking attendance for everybody belongs to a stored session, so the button is not offered
    // here.
    EXPECT_TRUE(d->cmdkept->isHidden());
    Choose(*d, QStringLiteral("Anger group"));
    // Row 1 is Smith, Ann, since Adams, Bo sorts first.
    d->ctList1->SetCellCheck(1, 1, 0);  // Smith not scheduled
    d->ctList1->CheckClick(0, 3, 1);    // attendance waits for a stored session
    EXPECT_EQ(d->ctList1->CellCheck(0, 3), 0);
    d->cbolocation->setEditText(QStringLiteral("Hall"));
    d->cborooms->setCurrentIndex(d->cborooms->findData(room));
    // Typed key by key so that the box sees each character. The bar is dropped because it divides
    // the fields of the stored note; let through, it would split "bring" and "forms" into two
    // fields.
    QTest::keyClicks(d->txtnotes, QStringLiteral("bring|forms"));
    EXPECT_EQ(d->txtnotes->toPlainText(), QStringLiteral("bringforms"));
    d->cmdOk_Click();
    ASSERT_EQ(d->result(), QDialog::Accepted);

    vl::db::Recordset a = db().Query(QStringLiteral(
        "SELECT nkeyid, clinicianid, dapptdate, nstarttime, nendtime, cappttext, clocation, blocateico, ncolor, "
        "btentico, capptnote FROM appointments"));
    // One appointment row stands for the whole session, however many members it has.
    ASSERT_EQ(a.RecordCount(), 1);
    const std::int32_t key = static_cast<std::int32_t>(a.Int("nkeyid"));
    EXPECT_EQ(d->SessionKey, key);
    EXPECT_EQ(a.Text("clinicianid"), QStringLiteral("P1"));
    EXPECT_EQ(a.Field("dapptdate").toDate(), Day());
    // Midnight is stored as 0 and must not be taken for a missing time.
    EXPECT_EQ(a.Int("nstarttime"), 0);
    EXPECT_EQ(a.Int("nendtime"), 60);
    EXPECT_EQ(a.Text("cappttext"), QStringLiteral("Anger group"));
    EXPECT_EQ(a.Text("clocation"), QStringLiteral("Hall"));
    EXPECT_EQ(a.Int("blocateico"), 1);
    EXPECT_EQ(a.Int("ncolor"), vl::core::kColorGroupSession);
    EXPECT_EQ(a.Text("capptnote"), QStringLiteral("|bringforms|||"));
    vl::db::Recordset b = db().Query(QStringLiteral("SELECT croomid, croomtext, nstarttime, nendtime FROM roomschedule WHERE apptid = ?"), {key});
    ASSERT_EQ(b.RecordCount(), 1);
    EXPECT_EQ(b.Text("croomtext"), QStringLiteral("Jones"));
    vl::db::Recordset m = db().Query(QStringLiteral(
        "SELECT PatientId, PatientAcct, PatientName, Kept, GroupId FROM AppointmentsGroup WHERE nKeyId = ?"), {key});
    // Only the ticked member is written. The unticked Smith leaves no row at all, not one with a
    // flag.
    ASSERT_EQ(m.RecordCount(), 1);
    EXPECT_EQ(m.Text("PatientId"), QStringLiteral("PT2"));
    EXPECT_EQ(m.Text("PatientAcct"), QStringLiteral("APT2"));
    EXPECT_EQ(m.Text("PatientName"), QStringLiteral("Adams, Bo"));
    EXPECT_EQ(m.Int("Kept"), 0);
    EXPECT_EQ(m.Int("GroupId"), 1);
    vl::db::Recordset log = db().Query(QStringLiteral("SELECT LogDescription, LogNotes FROM AuditLog"));
    // The session is logged once, not once for each member, and under its group's name and date.
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log.Text("LogDescription"), QStringLiteral("Add Appointment"));
    EXPECT_EQ(log.Text("LogNotes"), QStringLiteral("Added Group Appointment of 03/12/2024 for Anger group"));
}

TEST_F(GroupTest, OkChecksTheTimesAndTheShownDate) {
    Member(1, "PT1", QDateTime(Day(), QTime()), vl::db::Value());
    // Start and end are both 10:00. Equal times are refused, so the end has to be strictly later.
    auto d = OpenNew(600, 600);
    Choose(*d, QStringLiteral("Anger group"));
    ui().ExpectMessage(QStringLiteral("End time must be greater than start time"), QStringLiteral("Missing Data"), vbOK,
                       vl::ui::vbExclamation);
    d->cmdOk_Click();
    d->ctend->SetText(QString());
    EXPECT_FALSE(d->cmdOk->isEnabled());
    // One minute past the start is enough: 601 against 600 passes when this dialog is saved at the
    // end.
    d->ctend->SetTimeValue(601);
    // In the week view the date box is shown, and checked.
    vl::core::State().CurrentView = 2;
    auto w = OpenNew();
    Choose(*w, QStringLiteral("Anger group"));
    // Emptied after the group was chosen, so that the date is the one thing OK can object to.
    w->ctedate->SetText(QString());
    ui().ExpectMessage(QStringLiteral("Enter a valid date."), QStringLiteral("Missing Data"), vbOK);
    w->cmdOk_Click();
    // Neither refused OK wrote anything. The first dialog is still open with its corrected end
    // time, and its OK then adds the single row.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
    d->cmdOk_Click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
}

TEST_F(GroupTest, EditingShowsTheSavedMembersAndAnUnchangedOkWritesNothing) {
    const std::int32_t key = StoredSession();
    // Renamed since the session was saved: the stored group key still finds it.
    db().Execute(QStringLiteral("UPDATE Groups SET GroupName = 'Anger management' WHERE GroupID = 1"));
    // Handed the old name with the key. The key decides, so the renamed group is shown, and it
    // cannot be changed for a stored session.
    auto d = OpenEdit(key, 1, QStringLiteral("Anger group"));
    EXPECT_EQ(d->cbogroup->currentText(), QStringLiteral("Anger management"));
    EXPECT_FALSE(d->cbogroup->isEnabled());
    // No GroupMembers rows exist in this test, so these names can only come from the saved
    // session, which is also why the old spelling Smyth appears.
    EXPECT_EQ(Names(*d), QStringList({"Adams, Bo", "Smyth, Ann"}));
    // Attendance is read back for each member: PT2 was saved as kept, PT1 was not.
    EXPECT_EQ(d->ctList1->CellCheck(0, 3), 1);
    EXPECT_EQ(d->ctList1->CellCheck(1, 3), 0);
    EXPECT_EQ(d->ctList1->CellText(1, 4), QStringLiteral("(555) 123-4567"));  // the patient's current phone
    EXPECT_EQ(d->cborooms->currentData().toInt(), room);
    // Filling the fields on opening must not count as a change. OK relies on this flag's meaning:
    // an untouched session is accepted with no audit row and its booking left alone.
    EXPECT_FALSE(d->SessionChanged);
    EXPECT_TRUE(d->cmdOk->isEnabled());
    d->cmdOk_Click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE apptid = ?"), {key}), 1);

    // Mark All Kept, a later time and no room.
    auto e = OpenEdit(key);
    e->ctList1->SetCellCheck(1, 1, 1);
    // PT2 was kept already, so PT1 is the one whose saved value goes from 0 to 1, which brings the
    // count below to 2.
    e->cmdkept_Click();
    e->ctend->SetTimeValue(690);
    // The Delete key empties the room choice. Index -1 means no room, and saving then removes the
    // session's booking.
    QTest::keyClick(e->cborooms, Qt::Key_Delete);
    EXPECT_EQ(e->cborooms->currentIndex(), -1);
    e->cmdOk_Click();
    ASSERT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(Count(QStringLiteral("SELECT nendtime FROM appointments WHERE nkeyid = ?"), {key}), 690);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsGroup WHERE nKeyId = ? AND Kept = 1"), {key}), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule")), 0);
    // The unchanged OK before this wrote no audit row, so the only one is this change.
    EXPECT_EQ(db().Query(QStringLiteral("SELECT LogDescription FROM AuditLog")).Text("LogDescription"),
              QStringLiteral("Modify Appointment"));
}

TEST_F(GroupTest, AGroupNoLongerListedIsTold) {
    const std::int32_t key = StoredSession();
    db().Execute(QStringLiteral("DELETE FROM Groups WHERE GroupID = 1"));
    // Queued before the dialog is opened, because the message appears during opening.
    ui().ExpectMessage(QStringLiteral("The group of this session (Anger group) is no longer on the list of groups. Its "
                                      "members cannot be shown."),
                       QStringLiteral("Group Not Found"), vbOK);
    auto d = OpenEdit(key, 1);
    // The two saved member rows are still in the table; they are not shown while the group cannot
    // be found.
    EXPECT_EQ(d->ctList1->ListCount(), 0);
    // With no stored key the exact name finds it, not a group whose name only begins alike.
    AddGroup(3, QStringLiteral("Anger group"), QStringLiteral("P1"));
    // A group key of 0 means none was handed over. The name alone must then lead to group 3,
    // though "Anger group evening" begins the same way.
    auto e = OpenEdit(key, 0, QStringLiteral("Anger group"));
    EXPECT_EQ(e->cbogroup->currentData().toInt(), 3);
}

TEST_F(GroupTest, RefreshingMembersDeletesNothingUntilOk) {
    const std::int32_t key = StoredSession();
    // The sole member by effective date, and not one of the two saved ones, so a refresh visibly
    // swaps the whole list.
    Member(1, "PT3", QDateTime(Day().addDays(-3), QTime()), vl::db::Value());
    {
        // The inner scope ends this dialog before the second one opens on the same session.
        auto d = OpenEdit(key);
        ui().ExpectMessage(QStringLiteral("Refreshing members will delete the members displayed and re-load members based "
                                          "on their effective dates in group. You will need to re-check attendance for "
                                          "each. Continue?"),
                           QStringLiteral("Veltrane"), vbYes, vl::ui::vbYesNo);
        d->cmdLoadMembers_Click();
        // The refreshed list is only on the screen. The saved rows are replaced by OK, so after
        // Cancel both are still there.
        EXPECT_EQ(Names(*d), QStringList({"Smith, Al"}));
        EXPECT_EQ(d->ctList1->CellCheck(0, 1), 1);
        d->cmdcancel_Click();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsGroup WHERE nKeyId = ?"), {key}), 2);
    auto d = OpenEdit(key);
    ui().ExpectMessage(QStringLiteral("Refreshing members will delete the members displayed and re-load members based on "
                                      "their effective dates in group. You will need to re-check attendance for each. "
                                      "Continue?"),
                       QStringLiteral("Veltrane"), vbYes);
    d->cmdLoadMembers_Click();
    d->cmdOk_Click();
    vl::db::Recordset m = db().Query(QStringLiteral("SELECT PatientId, Kept FROM AppointmentsGroup WHERE nKeyId = ?"), {key});
    // OK has put the refreshed list in place of the saved rows. PT2's attendance went with them,
    // and the new member starts as not kept.
    ASSERT_EQ(m.RecordCount(), 1);
    EXPECT_EQ(m.Text("PatientId"), QStringLiteral("PT3"));
    EXPECT_EQ(m.Int("Kept"), 0);
}

TEST_F(GroupTest, ADeclinedConflictKeepsTheDialogOpenAndAFailureWritesNothing) {
    auto d = OpenOverTheProvidersEntry();
    ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [](QDialog* w) {
        // The user declines the clash and chooses to reschedule, so OK must give up and leave the
        // dialog open.
        static_cast<vl::core::AppointmentConflict*>(w)->cmdreschedule_Click();
        return int(QDialog::Rejected);
    });
    d->cmdOk_Click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    // Counts by the session colour, since the provider's own entry is in the same table.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE ncolor = ?"), {vl::core::kColorGroupSession}), 0);

    // Moved to a free time, the member rows fail: no session row is left either.
    d->ctstart->SetTimeValue(720);
    // 12:00 to 13:00 is clear of the entry that ends at 11:40, so no conflict dialog is queued and
    // the save gets as far as the member rows.
    d->ctend->SetTimeValue(780);
    ui().ExpectMessage(QStringLiteral("Error saving appointment. injected failure"), QStringLiteral("Error"), vbOK);
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO AppointmentsGroup"));
    d->cmdOk_Click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    // The failure comes at the member rows, and the session row must be undone with them:
    // everything is written in one transaction or not at all.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE ncolor = ?"), {vl::core::kColorGroupSession}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);
}

// Another desk books the room while the user looks at the provider's clash: that booking
// was never shown, so OK asks about it before anything is written.
TEST_F(GroupTest, ARoomBookedWhileTheUserWasAskedIsAskedAboutBeforeAnythingIsWritten) {
    auto d = OpenOverTheProvidersEntry();
    d->cborooms->setCurrentIndex(d->cborooms->findData(room));
    QStringList shown;
    // Queues one answer to a conflict dialog. The two flags are captured by value because the
    // handler runs long after this call has returned; the list of titles is captured by reference
    // and outlives the handlers.
    auto answer = [&](bool accept, bool bookMeanwhile) {
        ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [&, accept, bookMeanwhile](QDialog* w) {
            // The booking is made through the other connection while the first question is open.
            // Its 10:00 to 11:40 overlaps the session's 10:00 to 11:00 in the same room.
            if (bookMeanwhile)
                other().Execute(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, "
                                               "apptid) VALUES (?, ?, 600, 700, 'booked meanwhile', 0)"),
                                {room, Day()});
            auto* c = static_cast<vl::core::AppointmentConflict*>(w);
            shown << c->windowTitle();
            if (accept) c->cmdaccept_Click();
            else c->cmdreschedule_Click();
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    };
    answer(true, true);
    // The second question, about the room, is declined. Accepting the provider's clash must not be
    // taken as consent to a booking the user had not seen.
    answer(false, false);
    d->cmdOk_Click();
    // Nothing left in the queue proves that both questions were really asked; the titles then give
    // their order.
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Appointment Conflict"), QStringLiteral("Room Conflict")}));
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE ncolor = ?"), {vl::core::kColorGroupSession}), 0);
}

TEST_F(GroupTest, TheAllProvidersViewWritesForTheSelectedColumnsProvider) {
    Member(1, "PT1", QDateTime(Day(), QTime()), vl::db::Value());
    vl::core::State().CurrentView = 4;
    // In this view the provider comes from the selected column, not from the group's leader or the
    // signed-in user.
    view().columnProvider = QStringLiteral("P2");
    // The clash test is the column's provider's: the signed-in provider's entry at the
    // session's time is none, the column provider's is.
    Entry mine;
    mine.start = 630;
    mine.end = 700;
    AddAppt(mine);
    Entry theirs = mine;
    theirs.clinician = QStringLiteral("P2");
    // Only this key is kept, because this entry is removed halfway through the test while the
    // other stays.
    const std::int32_t busy = AddAppt(theirs);
    auto d = OpenNew();
    Choose(*d, QStringLiteral("Anger group"));
    d->cborooms->setCurrentIndex(d->cborooms->findData(room));
    ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [](QDialog* w) {
        static_cast<vl::core::AppointmentConflict*>(w)->cmdreschedule_Click();
        return int(QDialog::Rejected);
    });
    d->cmdOk_Click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    // With the column provider's entry gone, the second OK goes through with no dialog queued,
    // although the other entry from 10:30 to 11:40 is still there. That shows it was never counted
    // as a clash.
    db().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {busy});
    d->cmdOk_Click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    // Leaves the session as the only row, so the query below needs no filter.
    db().Execute(QStringLiteral("DELETE FROM appointments WHERE ncolor <> ?"), {vl::core::kColorGroupSession});
    EXPECT_EQ(db().Query(QStringLiteral("SELECT clinicianid FROM appointments")).Text("clinicianid"), QStringLiteral("P2"));
    EXPECT_EQ(db().Query(QStringLiteral("SELECT croomtext FROM roomschedule")).Text("croomtext"), QStringLiteral("P2"));
}

TEST_F(GroupTest, ASessionDeletedMeanwhileIsWrittenAsANewOne) {
    const std::int32_t key = StoredSession();
    auto d = OpenEdit(key);
    // Gives OK something to save; an unchanged session would be accepted without writing.
    d->ctend->SetTimeValue(690);
    // Takes away only the appointment row, behind the dialog's back. The dialog still holds the
    // old key and the member list it loaded.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    d->cmdOk_Click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    // The save finds no row to update and inserts one, and SessionKey takes the new key. The
    // members are written under it, and the log says Add although the dialog was opened for
    // editing.
    EXPECT_NE(d->SessionKey, key);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsGroup WHERE nKeyId = ?"), {d->SessionKey}), 2);
    EXPECT_EQ(db().Query(QStringLiteral("SELECT LogDescription FROM AuditLog")).Text("LogDescription"),
              QStringLiteral("Add Appointment"));
}

TEST_F(GroupTest, TheInstalledWindowTakesTheViewsHandOver) {
    // Installed here and not in SetUp, because the other tests build the dialog themselves. The
    // matching removal is at the end of this test.
    InstallSeriesWindows();
    Member(1, "PT1", QDateTime(Day(), QTime()), vl::db::Value());
    vl::core::State().NewApptMode = true;
    ui().ExpectDialog(QStringLiteral("frmgrptx"), [this](QDialog* w) {
        auto* d = static_cast<frmgrptx*>(w);
        EXPECT_EQ(d->ctstart->TimeValue(), 540);
        // In the day view the date box stays hidden and the session's date is the one handed over.
        EXPECT_TRUE(d->ctedate->isHidden());
        Choose(*d, QStringLiteral("Anger group"));
        d->cmdOk_Click();
        return d->result();
    });
    HandOver h;
    h.start = 540;
    h.end = 600;
    h.date = Day();
    // The handler above runs inside this call, so the member row can be counted as soon as it
    // returns.
    vl::views::OpenDayWindow(QLatin1String(vl::views::win::frmgrptx), h);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsGroup")), 1);
    RemoveSeriesWindows();
}

}  // namespace
}  // namespace vl::series::test
