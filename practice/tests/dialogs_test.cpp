// The Ledgora appointment, event and client dialogs driven headless against the real
// server, with another user changing the rows meanwhile.

#include "core/bookingguard.h"
#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/controls/ctNEdit.h"
#include "platform/db/Connection.h"
#include "practice/frmLGAppt.h"
#include "practice/frmLGClients.h"
#include "practice/frmLGEvents.h"
#include "practice/lgdata.h"
#include "practice/tests/LGTest.h"
#include "testsupport/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;
using vl::ui::vbOK;
using vl::ui::vbYes;

// Shared base for the dialog tests: two providers, two charge codes, an admin code and one client
// are stored before each test. A test puts its choice into View(), builds a dialog on it, calls
// Load, sets the controls and calls the click handlers itself. Results are then read back from the
// database. Messages have to be queued with ExpectMessage before the call that raises them.
class DialogTest : public LGTest {
protected:
    void SetUp() override {
        LGTest::SetUp();
        adams = AddProvider("Adams", "Ben");
        brown = AddProvider("Brown", "Ann");
        code = AddCode("90834");
        // A second charge code, so that the dialog's charge list holds two entries. The "A" code
        // stored next must stay out of that list.
        other = AddCode("90837", "C", "Long therapy");
        AddCode("ADM", "A", "Admin");
        // The third argument is the client's standard charge, passed as the code's id in text
        // form; the new appointment dialog is expected to preselect it.
        smith = AddClient("Smith", "John", QString::number(code));
        // The clock is fixed at 08:15 so that a stored creation time can be compared exactly.
        ui().SetNow(QDateTime(Day(), QTime(8, 15)));
    }
    // A time range selected in a day-grid column, as the user drags over it.
    void Select(int column, int from, int to) {
        // Columns count from 1 here, with Brown in column 2. Times are minutes after midnight, so
        // 630 to 690 means 10:30 to 11:30.
        View().ctMDay1->SetSelColumn(column);
        View().ctMDay1->SetSelStart(from);
        View().ctMDay1->SetSelEnd(to);
    }
    // Reads the stored row afresh on each call, so a check sees what was saved and not what the
    // dialog still holds.
    vl::db::Recordset Tx(int id) {
        return lg().Query("SELECT * FROM ClientTransactions WHERE CtrnId = ?", {id});
    }
    int adams = 0, brown = 0, code = 0, other = 0, smith = 0;
};

TEST_F(DialogTest, NewAppointmentFromTheSelectedRange) {
    // Expected back as UserIDCreated on the stored row; the appointment's own provider comes from
    // the selected column instead.
    State().LGProviderId = 31;
    Select(2, 630, 690);
    // The dialog takes its client from the view, so both fields must be set before Load.
    View().SelectedClientId = smith;
    View().SelectedClientName = "Smith, John";
    frmLGAppt dlg(View());
    dlg.Load();
    EXPECT_EQ(dlg.lblClient->text(), "Client: Smith, John");
    EXPECT_EQ(dlg.cboProviders->currentText(), "Brown, Ann");
    EXPECT_EQ(dlg.cboChargetype->currentText(), "90834 Therapy") << "the client's standard charge";
    EXPECT_EQ(dlg.cboChargetype->count(), 2) << "charge codes only";
    EXPECT_EQ(dlg.txtstarttime->TimeValue(), 630);
    // The length is derived from the selection: 690 - 630 = 60 minutes.
    EXPECT_EQ(dlg.txtduration->Value(), 60);
    // The apostrophes must come back unchanged, which would fail if the memo were pasted into the
    // SQL text unescaped.
    dlg.txtmemo->setPlainText("O'Neil's referral");
    dlg.cmdOk_Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    vl::db::Recordset r = lg().Query("SELECT * FROM ClientTransactions");
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.Int("ProvId"), brown);
    EXPECT_EQ(r.Int("TranID"), code);
    EXPECT_EQ(r.Field("CtrnTime").toDateTime(), QDateTime(Day(), QTime(10, 30)));
    EXPECT_EQ(r.Text("CtrnStatus"), "S");
    EXPECT_EQ(r.Text("ctrnNotes"), "O'Neil's referral");
    EXPECT_EQ(r.Int("UserIDCreated"), 31);
    EXPECT_EQ(r.Field("DateCreated").toDateTime(), QDateTime(Day(), QTime(8, 15)));
    EXPECT_EQ(r.Int("appt_status"), 0);
}

TEST_F(DialogTest, ChecksOfTheAppointmentDialog) {
    // Start and end are equal, so the dialog opens with a duration of 0 and the first step below
    // is refused without any change.
    Select(1, 600, 600);
    // Stored without a standard charge, which leaves the charge type empty for the last step
    // below.
    const int nocharge = AddClient("Jones", "Ann");
    View().SelectedClientId = nocharge;
    frmLGAppt dlg(View());
    dlg.Load();
    EXPECT_EQ(dlg.lblstatus->text(), "Client does not have a standard charge setup in Ledgora");
    // The steps run on one dialog and build on each other. With 60 minutes, a start of 1410 ends
    // at 1470, past midnight at 1440. A start of 1440 with duration 0 breaks two rules, and the
    // time message shows that the start is checked first. Start 600 with 45 minutes passes both
    // checks, so the missing charge type is what remains.
    struct Step {
        std::function<void()> change;
        const char* message;
    } steps[] = {
        {[] {}, "Enter a valid duration."},
        {[&] { dlg.txtduration->SetValue(60); dlg.txtstarttime->SetTimeValue(1410); }, "Enter a valid duration."},
        {[&] { dlg.txtstarttime->SetTimeValue(1440); dlg.txtduration->SetValue(0); }, "Enter a valid time."},
        {[&] { dlg.txtstarttime->SetTimeValue(600); dlg.txtduration->SetValue(45); }, "Enter a charge type for the appointment."},
    };
    for (const Step& s : steps) {
        s.change();
        ui().ExpectMessage(s.message, "ZEVaduvarur", vbOK);
        dlg.cmdOk_Click();
        // Zero is the result a QDialog has before it is closed, so the refused save left the
        // dialog open.
        EXPECT_EQ(dlg.result(), 0) << s.message;
    }
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions").Int("n"), 0);

    // Without the all-providers right, only the user's own provider.
    DropView();
    // Both values are set after the old view is dropped and before Select asks for a new one, so
    // the new view is built under the reduced right.
    State().AllProvidersAccess = 0;
    State().LGProviderId = adams;
    Select(1, 600, 660);
    View().SelectedClientId = smith;
    frmLGAppt own(View());
    own.Load();
    EXPECT_EQ(own.cboProviders->count(), 1);
    own.cmdOk_Click();
    EXPECT_EQ(own.result(), QDialog::Accepted);
}

TEST_F(DialogTest, EditKeepsUnknownStatusAndWarnsOfTheLinkedNote) {
    Appt a;
    a.client = smith;
    a.provider = adams;
    a.code = code;
    // No entry in the status list matches this value, so the list shows no selection and the save
    // must not overwrite the stored number.
    a.apptStatus = 9;  // another program's status
    // A session id on the row is what makes the dialog report a linked note; saving must leave the
    // id in place.
    a.session = 55;
    const int id = AddAppt(a);
    frmLGAppt dlg(View());
    dlg.ApptId = id;
    dlg.Load();
    EXPECT_TRUE(dlg.HasLinkedNote);
    EXPECT_EQ(dlg.cbostatus->currentIndex(), -1);
    // Only date and provider are changed, and the warning names just those two. It informs without
    // blocking: after OK the save still goes through.
    dlg.txtdate->SetDateValue(vl::controls::DateToSerial(Day().addDays(1)));
    dlg.cboProviders->setCurrentIndex(dlg.cboProviders->findText("Brown, Ann"));
    ui().ExpectMessage("This appointment has a corresponding note in Veltrane.\r\n\r\nThe change(s) you made to the Date, "
                       "Provider will not be reflected in the note.",
                       "Veltrane-Ledgora", vbOK);
    dlg.cmdOk_Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    vl::db::Recordset r = Tx(id);
    EXPECT_EQ(r.Int("appt_status"), 9) << "kept, since the user picked none";
    EXPECT_EQ(r.Int("ProvId"), brown);
    EXPECT_EQ(r.Field("CtrnDate").toDate(), Day().addDays(1));
    // A memo left empty is stored as null, as it was before the edit, not as an empty string.
    EXPECT_TRUE(r.Field("ctrnNotes").isNull());
    EXPECT_EQ(r.Int("VLSessionID"), 55);
}

TEST_F(DialogTest, EditOfARowChargedMeanwhileOrGone) {
    Appt a;
    a.client = smith;
    a.provider = adams;
    a.code = code;
    const int id = AddAppt(a);
    frmLGAppt dlg(View());
    dlg.ApptId = id;
    dlg.Load();
    // The row changes after Load, so the dialog still holds the old state. The save has to look at
    // the stored status again to notice the charge.
    ledgoraDb().OpenSecond()->Execute("UPDATE ClientTransactions SET CtrnStatus = 'C' WHERE CtrnId = ?", {id});
    dlg.txtduration->SetValue(90);
    ui().ExpectMessage("Unable to save. The appointment was charged or deleted in Ledgora by another user.", "ZEVaduvarur", vbOK);
    dlg.cmdOk_Click();
    // Still the stored 60 minutes, not the 90 entered: the refused save wrote nothing.
    EXPECT_EQ(Tx(id).Int("CtrnDuration"), 60);

    lg().Execute("DELETE FROM ClientTransactions");
    frmLGAppt gone(View());
    gone.ApptId = id;
    // Here the row is already gone at Load, so the message comes from there and the OK button is
    // disabled.
    ui().ExpectMessage("Appointment not found in database. It may have been deleted by another user.", "ZEVaduvarur", vbOK);
    gone.Load();
    EXPECT_FALSE(gone.cmdOk->isEnabled());
}

// Another desk writes a provider's day in Ledgora while this desk's dialog books or moves an
// appointment into it or out of it: the dialog's write waits for that desk, and both
// appointments are kept.
TEST_F(DialogTest, TheAppointmentWaitsForAnotherDeskWritingTheProvidersDay) {
    auto otherLg = ledgoraDb().OpenSecond();
    // Each case names the day the other desk holds. An edit touches two days, the one it leaves
    // and the one it enters, and the dialog must wait for either of them.
    struct Case {
        const char* name;
        bool edit;  // stored on Brown's next day, moved to Adams' day
        bool heldWhereItStood;  // the other desk writes Brown's next day, else Adams' day
    };
    const Case cases[] = {
        {"new", false, false},
        {"moved to Adams' day", true, false},
        {"moved away from Brown's day", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lg().Execute("DELETE FROM ClientTransactions");
        // An id of 0 makes the dialog book a new appointment; any stored id makes it edit that
        // row.
        int id = 0;
        if (c.edit) {
            Appt a;
            a.client = smith;
            a.provider = brown;
            a.code = code;
            a.date = Day().addDays(1);
            id = AddAppt(a);
        } else {
            Select(1, 600, 660);
            View().SelectedClientId = smith;
        }
        frmLGAppt dlg(View());
        dlg.ApptId = id;
        dlg.Load();
        dlg.txtdate->SetDateValue(vl::controls::DateToSerial(Day()));
        dlg.cboProviders->setCurrentIndex(dlg.cboProviders->findText("Adams, Ben"));
        const int heldProvider = c.heldWhereItStood ? brown : adams;
        const QDate heldDay = c.heldWhereItStood ? Day().addDays(1) : Day();
        otherLg->Execute("BEGIN");
        // The lock is per provider and date, with the provider's id prefixed by "ledgora:". The
        // key has to match the one the dialog's save uses, or the two would not wait for each
        // other.
        vl::core::Placement day;
        day.date = heldDay;
        day.providerId = "ledgora:" + QString::number(heldProvider);
        // Taken inside the open transaction and before the insert, so the day stays held until the
        // other desk commits.
        vl::core::LockPlacements(*otherLg, {day});
        // Starts at 10:30 and so overlaps the dialog's 10:00 to 11:00 in the first two cases. Both
        // rows are still to be stored.
        otherLg->Execute("INSERT INTO ClientTransactions (ClntID, TranID, ProvId, CtrnDate, CtrnTime, CtrnDuration, CtrnStatus) "
                         "VALUES (?, ?, ?, ?, ?, 60, 'S')",
                         {smith, code, heldProvider, heldDay, QDateTime(heldDay, QTime(10, 30))});
        {
            // The click below blocks this thread, so the other desk's commit has to come from the
            // helper while the click is waiting.
            vl::test::CommitWhenBlocked commit(*otherLg);
            dlg.cmdOk_Click();
            EXPECT_TRUE(commit.Waited()) << "the dialog waits for the other desk's day";
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // If Brown's next day was held, the other desk's row lies there and Adams' day has only
        // the moved appointment. Otherwise both rows are on Adams' day.
        EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions WHERE ProvId = ? AND CtrnDate = ?", {adams, Day()})
                      .Int("n"),
                  c.heldWhereItStood ? 1 : 2);
        EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions").Int("n"), 2);
    }
}

TEST_F(DialogTest, FailedInsertKeepsTheDialogOpen) {
    Select(1, 600, 660);
    View().SelectedClientId = smith;
    frmLGAppt dlg(View());
    dlg.Load();
    // The injected failure hits one statement only, which is why the second click can succeed with
    // the same dialog and the same input.
    vl::db::FailNextStatement("INSERT INTO ClientTransactions", "08006", "server closed the connection");
    ui().ExpectMessage("Error saving appointment to Ledgora. Error server closed the connection", "ZEVaduvarur", vbOK);
    dlg.cmdOk_Click();
    EXPECT_EQ(dlg.result(), 0);
    dlg.cmdOk_Click();  // tried again, it goes through
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM ClientTransactions").Int("n"), 1);
}

TEST_F(DialogTest, EventDialogSavesUpdatesAndDeletesInOneTransaction) {
    State().LGProviderId = 7;
    Select(2, 780, 840);
    frmLGEvents dlg(View());
    dlg.Load();
    // List rows count from 0 while grid columns count from 1, so Brown is item 1 here and column 2
    // above.
    EXPECT_EQ(dlg.List1->item(1)->checkState(), Qt::Checked) << "the column's provider attends";
    dlg.txtevent->setText("Case review");
    dlg.List1->item(0)->setCheckState(Qt::Checked);
    dlg.cmdOk_Click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    vl::db::Recordset e = lg().Query("SELECT * FROM CalendarEvents");
    ASSERT_EQ(e.RecordCount(), 1);
    const int id = static_cast<int>(e.Int("CEveId"));
    EXPECT_EQ(e.Field("CEveEndDate").toDate(), Day());
    EXPECT_EQ(e.Int("CEveReminderLeadMinutes"), 5);
    EXPECT_EQ(e.Int("UserIDCreated"), 7);
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarProviderEvents WHERE CEveId = ?", {id}).Int("n"), 2);

    // Moved two days later: the end date moves with it; the reminder set in Ledgora stays.
    lg().Execute("UPDATE CalendarEvents SET CEveReminderInd = 1, CEveEndDate = CEveDate + 1 WHERE CEveId = ?", {id});
    // Opened after the direct update, so Load reads the changed reminder and an end date one day
    // after the start.
    frmLGEvents edit(View());
    edit.EventId = id;
    edit.Load();
    // The dialog is never shown, so isVisible would be false for any button; isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(edit.cmdDeleteevent->isHidden());
    edit.txtdate->SetDateValue(vl::controls::DateToSerial(Day().addDays(2)));
    edit.List1->item(0)->setCheckState(Qt::Unchecked);
    // A failing attendee write rolls the whole update back and keeps the dialog open.
    vl::db::FailNextStatement("INSERT INTO CalendarProviderEvents");
    ui().ExpectMessage("Error modifying event. injected failure", "Error", vbOK);
    edit.cmdOk_Click();
    EXPECT_EQ(edit.result(), 0);
    // The old date and both attendees are still stored, so the event row and its attendees are
    // saved together or not at all.
    EXPECT_EQ(lg().Query("SELECT CEveDate FROM CalendarEvents").Field("CEveDate").toDate(), Day());
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarProviderEvents").Int("n"), 2);
    edit.cmdOk_Click();
    ASSERT_EQ(edit.result(), QDialog::Accepted);
    e = lg().Query("SELECT * FROM CalendarEvents");
    EXPECT_EQ(e.Field("CEveDate").toDate(), Day().addDays(2));
    // The event ran one day past its start, and that span is kept: start moved to day 2, end to
    // day 3.
    EXPECT_EQ(e.Field("CEveEndDate").toDate(), Day().addDays(3));
    EXPECT_EQ(e.Int("CEveReminderInd"), 1);
    EXPECT_EQ(lg().Query("SELECT ProvId FROM CalendarProviderEvents").Int("ProvId"), brown);

    frmLGEvents del(View());
    del.EventId = id;
    del.Load();
    // The answer Yes is queued here; the delete then removes the event row as well as its attendee
    // rows.
    ui().ExpectMessage("Are you sure you want to delete this event?", "Delete Event", vbYes);
    del.cmdDeleteevent_Click();
    EXPECT_EQ(del.result(), QDialog::Accepted);
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarEvents").Int("n"), 0);
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarProviderEvents").Int("n"), 0);
}

TEST_F(DialogTest, EventChecks) {
    Select(1, 780, 840);
    frmLGEvents dlg(View());
    dlg.Load();
    ui().ExpectMessage("Enter an event.", "ZEVaduvarur", vbOK);
    dlg.cmdOk_Click();
    dlg.txtevent->setText("x");
    // Item 0 is Adams, ticked because column 1 was selected. Unticking it leaves nobody, so the
    // attendee check is the next to refuse.
    dlg.List1->item(0)->setCheckState(Qt::Unchecked);
    ui().ExpectMessage("Select at least one attendee.", "ZEVaduvarur", vbOK);
    dlg.cmdOk_Click();
    dlg.ckAllProviders->setChecked(true);
    // Called by hand because setChecked changes the box without a click. With attendees chosen
    // again, only the zero duration is left to refuse.
    dlg.ckAllProviders_Click();
    dlg.txtduration->SetValue(0);
    ui().ExpectMessage("Enter a valid duration.", "ZEVaduvarur", vbOK);
    dlg.cmdOk_Click();
    EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM CalendarEvents").Int("n"), 0);
}

TEST_F(DialogTest, ClientPickerListsOnlyPairingsOfTheLinkedDatabase) {
    db().Execute("INSERT INTO patient_info (id, last_name, first_name, provider_id, archive) VALUES "
                 "('PT1', 'Garcia', 'Ana', 'P1', 0), ('PT2', 'Lee', 'Bo', 'P1', 0), ('PT3', 'Old', 'Al', 'P1', 1), "
                 "('PT4', 'Nolan', NULL, 'P1', 0), ('PT5', 'Moss', NULL, 'P1', 0)");
    // Brown must be paired with P1 first, since the picker finds the patients through the
    // provider's pairing. Of the five patients, PT2 is paired under another database and PT3 is
    // archived, which leaves three.
    Pair(1, brown, "P1");
    Pair(4, 501, "PT1");
    Pair(4, 502, "PT2", "OTHER-DB");
    Pair(4, 503, "PT3");
    Pair(4, 504, "PT4");
    Pair(4, 505, "PT5");
    // With 0 the picker lists the provider's paired patients; with 1, set further down, it lists
    // the active Ledgora clients instead.
    State().UserAccessType = 0;
    frmLGClients picker(View());
    picker.SelectedProvId = brown;
    picker.Load();
    EXPECT_EQ(picker.PairedProviderId, "P1");
    ASSERT_EQ(picker.List1->ListCount(), 3) << "another database's pairing and archived patients are left out";
    // Without a first name the last name still shows, in the Ledgora list's form and order.
    QStringList names;
    for (int row = 0; row < picker.List1->ListCount(); ++row) names << picker.List1->CellText(row, 1);
    EXPECT_EQ(names, (QStringList{"Garcia, Ana", "Moss, ", "Nolan, "}));
    // Each row carries the Ledgora client id and not the patient id: row 1 is Moss, paired as 505.
    EXPECT_EQ(picker.List1->RowData(1), 505);
    picker.txtfind->setText("ga");
    // The handler searches the text already in the box, so the text is set first. Lower-case "ga"
    // finds "Garcia, Ana".
    picker.txtfind_KeyUp('A', 0);
    EXPECT_EQ(picker.List1->ListIndex(), 0);
    picker.txtfind->setText("zz");
    ui().ExpectMessage("Name not found.", "Find", vbOK);
    picker.txtfind_KeyUp('Z', 0);
    // The failed search for "zz" must not clear the earlier hit: confirming now still hands
    // Garcia, client 501, to the view.
    picker.txtfind_KeyUp(16777220 /* Enter */, 0);
    picker.cmdOk_Click();
    EXPECT_EQ(View().SelectedClientId, 501);
    EXPECT_EQ(View().SelectedClientName, "Garcia, Ana");

    frmLGClients unpaired(View());
    // Adams has no pairing, so Load reports it and leaves the list empty.
    unpaired.SelectedProvId = adams;
    ui().ExpectMessage("There is no matching provider in Veltrane.", "Veltrane", vbOK);
    unpaired.Load();
    EXPECT_EQ(unpaired.List1->ListCount(), 0);

    State().UserAccessType = 1;
    // Added and then made inactive, so the list of all clients has one row to leave out and only
    // Smith remains.
    AddClient("Inactive", "Ivy");
    lg().Execute("UPDATE Clients SET ClntActiveInd = 0 WHERE ClntLastName = 'Inactive'");
    frmLGClients all(View());
    all.SelectedProvId = brown;
    all.Load();
    EXPECT_EQ(all.List1->ListCount(), 1) << "active Ledgora clients";
    EXPECT_EQ(all.List1->CellText(0, 1), "Smith, John");
}

}  // namespace
}  // namespace vl::practice::test
