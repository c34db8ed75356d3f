// Saving entries of every kind from the editor: the row, its room booking, the audit row,
// and what happens when the edited row has gone or a write fails.

#include "editor/tests/EditorTest.h"

#include "core/apptcodes.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace vl::editor::test {
namespace {

using vl::db::Value;

// Fills in the appointment editor, presses its OK button and reads the result back from the
// appointments, roomschedule and AuditLog tables. The tests cover new and edited entries, changes
// to single fields, and saves that fail or must not happen at all. They share one patient, room,
// category and service, created before each test. Injected failures and expected messages are set
// up before the click they concern, since the save runs within that click.
class SaveTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann"),
                    .acct = QStringLiteral("A-1"), .phoneH = QStringLiteral("5551234567"),
                    .email = QStringLiteral("ann@example.org")});
        room = AddRoom(QStringLiteral("Room A"));
        // The number is the category's colour, and it is also what an entry stores in
        // appointment_type, so tests look for 255 there and not for the name.
        AddCategory(QStringLiteral("Intake"), 255);
        AddService(QStringLiteral("90801"), QStringLiteral("Assessment"), 60);
    }
    // Fills the controls directly, including account and phone, because the save takes these from
    // the window. The stored phone is therefore the formatted "(555) 123-4567" and not the patient
    // record's bare digits.
    void ChooseAnn(frmnore& e) {
        e.txtpatients->setText(QStringLiteral("Smith, Ann"));
        e.txtpatients->SetTag(QStringLiteral("AS10001"));
        e.txtaccount->setText(QStringLiteral("A-1"));
        e.lblHPhone->setText(QStringLiteral("(555) 123-4567"));
    }
    // Id of "Room A", for comparison with croomid in the bookings.
    std::int32_t room = 0;
};

TEST_F(SaveTest, NewPatientAppointmentWritesRowBookingAndAudit) {
    auto e = OpenNew(1, 540, 600);
    ChooseAnn(*e);
    Pick(e->cborooms, QStringLiteral("Room A"));
    Pick(e->cboapttype, QStringLiteral("Intake"));
    Pick(e->cbocpt, QStringLiteral("90801  Assessment"));
    e->txtnotes->setPlainText(QStringLiteral("first visit"));
    e->cmdOk->click();
    ASSERT_TRUE(e->Saved());
    auto rs = Row(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {e->SavedKey()});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Text("cappttext"), "Smith, Ann");
    EXPECT_EQ(rs.Text("patientid"), "AS10001");
    EXPECT_EQ(rs.Text("PatientAcct"), "A-1");
    EXPECT_EQ(rs.Text("hphone"), "(555) 123-4567");
    EXPECT_EQ(rs.Int("ncolor"), vl::core::kColorPending);
    EXPECT_EQ(rs.Int("appointment_type"), 255);
    // The chosen service and the typed note share one column, joined by a bar; opening an entry
    // for editing splits them again.
    EXPECT_EQ(rs.Text("CapptNote"), "90801  Assessment|first visit");
    EXPECT_EQ(rs.Text("clinicianid"), "P1");
    EXPECT_EQ(rs.Text("createduid"), "P1");
    EXPECT_EQ(rs.Text("lastmodifieduid"), "P1");
    EXPECT_EQ(rs.Field("createddate").toDateTime(), Now());
    EXPECT_EQ(rs.Field("dapptdate").toDate(), Day());
    EXPECT_EQ(rs.Int("BTentIco"), 0);
    EXPECT_TRUE(rs.Field("ReminderTime").isNull());
    auto b = Row(QStringLiteral("SELECT * FROM roomschedule WHERE apptid = ?"), {e->SavedKey()});
    ASSERT_EQ(b.RecordCount(), 1);
    EXPECT_EQ(b.Int("croomid"), room);
    // The booking's text is the clinician's last name, not the patient's name.
    EXPECT_EQ(b.Text("croomtext"), "Jones");
    EXPECT_EQ(b.Field("nApptDate").toDate(), Day());
    auto a = Row(QStringLiteral("SELECT * FROM AuditLog"));
    ASSERT_EQ(a.RecordCount(), 1);
    EXPECT_EQ(a.Text("LogDescription"), "Add Appointment");
    EXPECT_EQ(a.Text("LogLocation"), "Scheduler");
    // The start is held as minutes after midnight, so 540 is reported as 09:00 AM.
    EXPECT_EQ(a.Text("LogNotes"), "Added Appointment on 03/12/2024 at 09:00 AM for Smith, Ann");
}


TEST_F(SaveTest, EditKeepsCreationReplacesBookingAndAuditsTheOldTime) {
    const std::int32_t other = AddRoom(QStringLiteral("Room B"));
    Entry en;
    en.patient = QStringLiteral("AS10001");
    en.capptNote = QStringLiteral("90801  Assessment|old note");
    const std::int32_t key = AddAppt(en);
    // The entry starts out with a booking in Room A, so the save has an old booking to replace.
    AddBooking(room, key);
    auto e = OpenEdit(1, key);
    EXPECT_EQ(e->windowTitle(), "Edit Appointment");
    EXPECT_EQ(e->HelpContextId(), 198);
    EXPECT_TRUE(e->txtpatients->Locked());
    EXPECT_FALSE(e->cmdPatientList->isEnabled());
    EXPECT_EQ(e->cborooms->currentText(), "Room A");
    EXPECT_EQ(e->txtnotes->toPlainText(), "old note");
    EXPECT_EQ(e->cbostatus->currentText(), "Pending");
    // Moves the entry from 09:00 to 10:00 (600 minutes), which gives the audit note two different
    // times to report.
    e->ctstart->SetTimeValue(600);
    e->ctend->SetTimeValue(660);
    Pick(e->cborooms, QStringLiteral("Room B"));
    e->cmdOk->click();
    ASSERT_TRUE(e->Saved());
    EXPECT_EQ(e->SavedKey(), key);
    auto rs = Row(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key});
    // The creator and creation date come from the row AddAppt wrote; an edit must leave them as
    // they were.
    EXPECT_EQ(rs.Text("createduid"), "OLD");
    EXPECT_EQ(rs.Field("createddate").toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
    EXPECT_EQ(rs.Int("nStartTime"), 600);
    EXPECT_EQ(rs.Text("CapptNote"), "90801  Assessment|old note");
    auto b = Row(QStringLiteral("SELECT croomid, nStartTime FROM roomschedule WHERE apptid = ?"), {key});
    // One row proves that the booking for Room A was replaced: adding Room B beside it would give
    // two.
    ASSERT_EQ(b.RecordCount(), 1);
    EXPECT_EQ(b.Int("croomid"), other);
    EXPECT_EQ(b.Int("nStartTime"), 600);
    auto a = Row(QStringLiteral("SELECT LogDescription, LogNotes FROM AuditLog"));
    EXPECT_EQ(a.Text("LogDescription"), "Modify Appointment");
    EXPECT_EQ(a.Text("LogNotes"),
              "Modified Appointment (03/12/2024 at 09:00 AM) to 03/12/2024 at 10:00 AM for Smith, Ann");
}

TEST_F(SaveTest, EditedRowDeletedMeanwhileIsWrittenAsANewRow) {
    Entry en;
    en.patient = QStringLiteral("AS10001");
    const std::int32_t key = AddAppt(en);
    auto e = OpenEdit(1, key);
    // Picking a room gives OK something to save, since an unchanged entry is closed without
    // writing. It also shows that the booking follows the new key.
    Pick(e->cborooms, QStringLiteral("Room A"));
    // The delete goes through other() while the editor is still open, so the editor holds a key
    // whose row no longer exists when OK is pressed.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    e->cmdOk->click();
    ASSERT_TRUE(e->Saved());
    EXPECT_NE(e->SavedKey(), key);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nkeyid = ?"), {e->SavedKey()}), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE apptid = ?"), {e->SavedKey()}), 1);
    // The audit row describes what was really written, so an edit that ends as a new row is logged
    // as an addition.
    EXPECT_EQ(Row(QStringLiteral("SELECT LogDescription FROM AuditLog")).Text("LogDescription"), "Add Appointment");
}

// Every field counts as a change, also those that raise no change notification.
TEST_F(SaveTest, AChangeOfAnySingleFieldOfAnExistingEntryIsSaved) {
    AddPatient({.id = QStringLiteral("BB10002"), .last = QStringLiteral("Baker"), .first = QStringLiteral("Bea")});
    AddCategory(QStringLiteral("Follow-up"), 65280);
    const std::int32_t second = AddRoom(QStringLiteral("Room C"));
    // An empty column means the change shows in the room booking instead of the appointment row. A
    // Null expected value means that nothing may be saved.
    struct Case {
        const char* name;
        std::function<void(frmnore&)> change;
        QString column;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"room", [](frmnore& e) { Pick(e.cborooms, QStringLiteral("Room C")); }, QString(), Value(second)},
        {"category", [](frmnore& e) { Pick(e.cboapttype, QStringLiteral("Follow-up")); }, QStringLiteral("appointment_type"),
         Value(65280)},
        {"patient",
         [](frmnore& e) {
             e.txtpatients->setText(QStringLiteral("Baker, Bea"));
             e.txtpatients->SetTag(QStringLiteral("BB10002"));
         },
         QStringLiteral("patientid"), Value(QStringLiteral("BB10002"))},
        {"nothing", [](frmnore&) {}, QStringLiteral("lastmodifieduid"), Value()},
    };
    // Each case gets a day of its own, so the entries left by earlier cases do not share its time.
    int day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry en;
        en.patient = QStringLiteral("AS10001");
        en.date = Day().addDays(day++);
        const std::int32_t key = AddAppt(en);
        auto e = OpenEdit(1, key);
        c.change(*e);
        e->cmdOk->click();
        EXPECT_EQ(e->result(), QDialog::Accepted);
        if (c.column.isEmpty()) {
            EXPECT_EQ(Row(QStringLiteral("SELECT croomid FROM roomschedule WHERE apptid = ?"), {key}).Field("croomid"),
                      c.expected);
        } else {
            auto rs = Row(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key});
            // Compared as text, so that numbers, strings and Null can go through one check.
            EXPECT_EQ(rs.Field(c.column).toText(), c.expected.toText());
        }
        // Without a change the dialog still closes as accepted but Saved() stays false, so callers
        // cannot take the result code as proof of a write.
        EXPECT_EQ(e->Saved(), c.expected.type() != Value::Type::Null);
    }
}

// The location box is stored as typed or picked, and its mark with it: set with a location,
// cleared without one, for a new entry and for an edited one.
TEST_F(SaveTest, LocationAndItsMarkAreStored) {
    AddLocation(QStringLiteral("Main Office"));
    struct Case {
        const char* name;
        QString stored;  // "" none (Null for an edit)
        QString typed;
        QString location;
        int mark;
    };
    // "Telehealth" is not among the locations added above, so that case shows that a name outside
    // the list is stored as typed.
    const Case cases[] = {
        {"new, picked", QString(), QStringLiteral("Main Office"), QStringLiteral("Main Office"), 1},
        {"new, none", QString(), QString(), QString(), 0},
        {"edit, changed", QStringLiteral("Main Office"), QStringLiteral("Telehealth"), QStringLiteral("Telehealth"), 1},
        {"edit, cleared", QStringLiteral("Main Office"), QString(), QString(), 0},
    };
    int day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<frmnore> e;
        if (c.stored.isEmpty() && QString::fromLatin1(c.name).startsWith(QLatin1String("new"))) {
            e = OpenNew(1, 540, 600, Day().addDays(day++));
            ChooseAnn(*e);
        } else {
            Entry en;
            en.patient = QStringLiteral("AS10001");
            en.date = Day().addDays(day++);
            const std::int32_t key = AddAppt(en);
            // The mark starts at 1 together with the stored location, so the cleared case has to
            // bring it back to 0 and cannot pass by leaving the row alone.
            db().Execute(QStringLiteral("UPDATE appointments SET CLOCATION = ?, BLOCATEICO = 1 WHERE nkeyid = ?"),
                         {c.stored, key});
            e = OpenEdit(1, key);
        }
        if (!c.typed.isEmpty() || !e->cbolocation->currentText().isEmpty()) {
            e->cbolocation->setEditText(c.typed);
            e->LocationTyped = false;  // a name on the list or cleared: nothing to ask
        }
        e->cmdOk->click();
        ASSERT_TRUE(e->Saved());
        auto rs = Row(QStringLiteral("SELECT CLOCATION, BLOCATEICO FROM appointments WHERE nkeyid = ?"), {e->SavedKey()});
        EXPECT_EQ(rs.Text("CLOCATION"), c.location);
        EXPECT_EQ(rs.Int("BLOCATEICO"), c.mark);
    }
}

TEST_F(SaveTest, ReminderTimeFollowsTheAlarmAndNeverFallsBelowMidnight) {
    struct Case {
        bool alarm;
        int lead;
        int start;
        Value reminder;
    };
    int day = 0;
    // Times are minutes after midnight. A lead of 15 turns 540 into 525, and a lead of 0 counts as
    // 10 minutes, giving 530. A start of 5 with a lead of 10 would be -5 and is held at 0. With
    // the alarm off the column is Null, not 0, as 0 means midnight.
    for (const Case& c : {Case{true, 0, 540, 530}, Case{true, 15, 540, 525}, Case{true, 10, 5, 0}, Case{false, 15, 540, Value()}}) {
        SCOPED_TRACE(c.start);
        auto e = OpenNew(1, c.start, c.start + 30, Day().addDays(day++));
        ChooseAnn(*e);
        // The lead is shared program state and not a field of the editor, so each case sets it
        // before the alarm box is set and OK pressed.
        vl::core::State().AlarmLeadMinutes = static_cast<std::int16_t>(c.lead);
        e->ckAlarm->setChecked(c.alarm);
        e->cmdOk->click();
        ASSERT_TRUE(e->Saved());
        auto rs = Row(QStringLiteral("SELECT ReminderTime, BremindIco FROM appointments WHERE nkeyid = ?"), {e->SavedKey()});
        EXPECT_EQ(rs.Field("ReminderTime").toText(), c.reminder.toText());
        EXPECT_EQ(rs.Int("BremindIco"), c.alarm ? 1 : 0);
    }
}

TEST_F(SaveTest, FailedSaveWritesNothingKeepsTheWindowAndSendsNoReminder) {
    auto e = OpenNew(1, 540, 600);
    ChooseAnn(*e);
    Pick(e->cborooms, QStringLiteral("Room A"));
    e->ckemail->click();
    EXPECT_EQ(e->EmailAddressHeld, "ann@example.org");
    // The booking carries the key of its appointment, so by the time this insert fails the
    // appointment row has been written. The count of 0 below therefore shows that the entry is
    // rolled back along with its booking.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO roomschedule"));
    ui().ExpectMessage(QStringLiteral("Error saving appointment. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    e->cmdOk->click();
    EXPECT_FALSE(e->Saved());
    EXPECT_NE(e->result(), QDialog::Accepted);
    EXPECT_EQ(e->txtpatients->text(), "Smith, Ann");
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
    // The reminder box is still ticked, yet neither the confirmation nor the mail client may
    // appear for an entry that was not saved.
    EXPECT_TRUE(ui().Opened().isEmpty());
    // Pressing OK again saves once the database takes it.
    ui().ExpectMessage(QStringLiteral("To: Smith, Ann <ann@example.org>\r\nThis e-mail is to remind you of your "
                                      "appointment on 03/12/2024 at 09:00 AM with Ann Jones."),
                       QStringLiteral("Send e-mail?"), vl::ui::vbNo);
    e->cmdOk->click();
    EXPECT_TRUE(e->Saved());
    // Exactly one booking: the failed first attempt left nothing behind for the second to
    // duplicate.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule")), 1);
}

// The server rejects the audit row: the entry and its booking stand without it, the window
// closes as saved and nothing is shown.
TEST_F(SaveTest, AnAuditRowTheServerRejectsLeavesTheSavedEntryStanding) {
    // With auditing off no audit insert would be tried, and the count of 0 at the end would prove
    // nothing.
    vl::core::State().AuditLogOn = true;
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "modified" : "added");
        // The counts below run over whole tables, so the entry and booking of the first round have
        // to go before the second.
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        db().Execute(QStringLiteral("DELETE FROM roomschedule"));
        std::unique_ptr<frmnore> e;
        if (edit) {
            Entry en;
            en.patient = QStringLiteral("AS10001");
            e = OpenEdit(1, AddAppt(en));
        } else {
            e = OpenNew(1, 540, 600);
            ChooseAnn(*e);
        }
        // An end of 630 differs from the entry's stored end, so the edit counts as a change; it
        // also identifies the saved row in the count below.
        e->ctend->SetTimeValue(630);
        Pick(e->cborooms, QStringLiteral("Room A"));
        // In PostgreSQL a failed statement voids its whole transaction unless a savepoint guards
        // it. The entry can only survive this rejection if the audit insert is kept apart from the
        // writes before it.
        vl::db::RejectNextStatement(QStringLiteral("INSERT INTO AuditLog"));
        e->cmdOk->click();
        EXPECT_TRUE(e->Saved());
        EXPECT_TRUE(ui().Messages().isEmpty());
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nEndTime = 630")), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE croomid = ?"), {room}), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);
    }
}

TEST_F(SaveTest, StoredRoomAndCategoryThatLeftTheirListsAreKept) {
    const std::int32_t gone = AddRoom(QStringLiteral("Old room"));
    AddCategory(QStringLiteral("Old type"), 4242);
    Entry en;
    en.patient = QStringLiteral("AS10001");
    en.category = 4242;
    const std::int32_t key = AddAppt(en);
    AddBooking(gone, key);
    // Room and category are deleted after the entry refers to them but before the editor opens, so
    // its lists no longer offer either one and the stored values have to be carried over from the
    // entry.
    db().Execute(QStringLiteral("DELETE FROM rooms WHERE roomid = ?"), {gone});
    db().Execute(QStringLiteral("DELETE FROM AptCategories WHERE aptcategorycolor = 4242"));
    auto e = OpenEdit(1, key);
    EXPECT_EQ(e->cborooms->currentData().toLongLong(), gone);
    EXPECT_EQ(e->cboapttype->currentData().toLongLong(), 4242);
    // Changing only the note forces a real save. Without it nothing would be written, and the
    // checks on room and category would pass on untouched rows.
    e->txtnotes->setPlainText(QStringLiteral("changed"));
    e->cmdOk->click();
    ASSERT_TRUE(e->Saved());
    EXPECT_EQ(Row(QStringLiteral("SELECT croomid FROM roomschedule WHERE apptid = ?"), {key}).Int("croomid"), gone);
    EXPECT_EQ(Row(QStringLiteral("SELECT appointment_type FROM appointments WHERE nkeyid = ?"), {key}).Int("appointment_type"),
              4242);
}

TEST_F(SaveTest, AnEditorWhoseLoadFailedCannotSave) {
    Entry en;
    en.patient = QStringLiteral("AS10001");
    const std::int32_t key = AddAppt(en);
    // Matches the query that loads the entry, so the window opens without the stored values.
    // Saving from it could overwrite the row with blanks.
    vl::db::FailNextStatement(QStringLiteral("SELECT * FROM appointments WHERE nkeyid"));
    ui().ExpectMessage(QStringLiteral("Error loading appointment. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    auto e = OpenEdit(1, key);
    EXPECT_TRUE(e->LoadFailed());
    EXPECT_FALSE(e->cmdOk->isEnabled());
    e->txtnotes->setPlainText(QStringLiteral("typed"));
    // click() does nothing on a disabled button, so the handler is called directly to show that it
    // refuses on its own as well.
    e->cmdOk_Click();
    EXPECT_FALSE(e->Saved());
    // A bar alone is the stored form of no service and no note, so the typed text did not reach
    // the row.
    EXPECT_EQ(Row(QStringLiteral("SELECT CapptNote FROM appointments WHERE nkeyid = ?"), {key}).Text("CapptNote"), "|");
}

}  // namespace
}  // namespace vl::editor::test
