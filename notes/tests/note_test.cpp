// The missed-appointment note: a new note for the selected entry saved in one transaction
// with its audit row, an existing note opened, changed and printed, the rows another user
// changed meanwhile, and the spell check with the user's dictionary.

#include "output/tests/OutputTest.h"

#include "core/scrambler.h"
#include "notes/Speller.h"
#include "notes/frmSpell.h"
#include "notes/frmesign.h"
#include "notes/frmmsdApt.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vl::notes::test {

using vl::core::State;
using vl::output::test::OutputTest;

// Runs the note window, its signature dialog and the speller against a database whose rows are
// read back directly. A test puts an appointment or a note in place with SelectEntry or AddNote,
// sets State().MissedNoteId to 0 for a new note or to the id of an existing one, and then
// constructs the window and calls Load. The second connection, other(), plays the other user or
// program. Expected messages and dialogs are queued through ui() before the step that raises them,
// and Pending() of 0 afterwards proves that they came. State(), the grid and the database last
// through a test, so the loops reset what the previous case left.
class NoteTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // Level 2 is the lowest at which the note can be changed, so a test that leaves NoteAccess
        // alone starts with saving and signing allowed. The level test sets its own values.
        State().NoteAccess = 2;
    }
    // Adds a new appointment of Jane's with the given status colour and makes it the grid's
    // selected entry. 192 stands for a missed appointment, 193 for one cancelled by the patient,
    // 194 for one cancelled by the therapist. Each call inserts another row, so entries of earlier
    // calls stay in the table.
    std::int32_t SelectEntry(int ncolor) {
        Entry e = Jane();
        e.ncolor = ncolor;
        grid.key = AddAppt(e);
        // The tests look for the note's icon under this row, as grid.icons.value(3).
        grid.selected = 3;
        return grid.key;
    }
    // Puts an existing note in place by plain SQL, so it leaves no audit row of its own and the
    // rows a test finds later come from the window. The caller still has to set
    // State().MissedNoteId to the returned id, or the window does not open this note.
    std::int32_t AddNote(const QString& reason) {
        // The entry is a missed one (192) to match the session type 8 inserted next.
        const std::int32_t key = SelectEntry(192);
        const auto id = static_cast<std::int32_t>(
            db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient, DateMarker, providerid) VALUES (8, 'PT1', ?, 'P1') "
                                      "RETURNING id"),
                       {Day()})
                .Int(QStringLiteral("id")));
        // The reason row has no id of its own: it takes the id of the sessions row, which is why
        // that insert has to come first and return it.
        db().Execute(QStringLiteral("INSERT INTO MissedAppt (id, reason) VALUES (?, ?)"), {id, reason});
        // The link from the entry completes the note; the save of a new note looks at NoteID to
        // learn whether somebody else has already written one.
        db().Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {id, key});
        return id;
    }
    // P1 signs with the password "Secret1".
    void AddSigner() {
        // The passwords table holds the scrambled text, so the plain password typed in the dialog
        // matches only if it is stored with the same shift. ScrambleText returns an optional,
        // checked before it is dereferenced; ASSERT_TRUE needs a function returning void, so this
        // helper gives nothing back.
        const auto stored = vl::core::ScrambleText(kScrambleShift, QStringLiteral("Secret1"));
        ASSERT_TRUE(stored.has_value());
        db().Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access, "
                                    "pswd_screen_access) VALUES ('P1', ?, 1, '000002003')"),
                     {*stored});
    }
    // The signature dialog as the signer works it: the password, then Sign.
    static int TypePasswordAndSign(QDialog* d) {
        // The fields are found by object name, so renaming txtPassword or cmdSign in the dialog
        // makes findChild return null here.
        d->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Secret1"));
        // click() runs the connected slot before it returns, so any message the signing raises
        // appears during this call and the result is settled on the next line.
        d->findChild<QPushButton*>(QStringLiteral("cmdSign"))->click();
        // Hands back what the dialog itself decided instead of a fixed Accepted, so a refused
        // signature is passed on as a refusal.
        return d->result();
    }
    // Reads the stored reason, not the text box, to tell what was really saved from what the
    // window only shows.
    QString Reason(std::int32_t id) {
        return db().Query(QStringLiteral("SELECT reason FROM MissedAppt WHERE id = ?"), {id}).Text("reason");
    }
    // Gives one string per audit row, its four columns joined with a bar, for example
    // "Patient|View|PT1|Viewed ...". Ordering by LogID keeps the rows in the order they were
    // written, so a whole list can be compared at once. An empty log gives an empty list.
    QStringList AuditRows() {
        QStringList rows;
        vl::db::Recordset rs = db().Query(QStringLiteral(
            "SELECT LogLocation, LogDescription, LogListID, LogNotes FROM AuditLog ORDER BY LogID"));
        for (; !rs.Eof(); rs.MoveNext())
            rows << QStringList{rs.Text("LogLocation"), rs.Text("LogDescription"), rs.Text("LogListID"), rs.Text("LogNotes")}.join(
                QLatin1Char('|'));
        return rows;
    }
};

// Saves a new note for each of the three statuses and checks the session, the reason, the link on
// the appointment, the audit row and the grid icon. Status 192 must give type 8, 193 type 6 and
// 194 type 7, each with its own caption.
TEST_F(NoteTest, NewNoteTakesItsTypeFromTheStatusAndSavesEveryRowTogether) {
    const struct {
        int ncolor;
        int type;
        const char* caption;
    } cases[] = {{192, 8, "Missed Appointment Note"}, {193, 6, "Patient Cancellation Note"}, {194, 7, "Therapist Cancellation Note"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ncolor);
        // Without clearing the log and the icons, the second case would find the first case's
        // audit row beside its own, and an icon already set.
        db().Execute(QStringLiteral("DELETE FROM AuditLog"));
        grid.icons.clear();
        const std::int32_t key = SelectEntry(c.ncolor);
        // A successful save leaves the new note's id in MissedNoteId. Unless it is set back to 0,
        // the next window would open the previous case's note instead of a new one.
        State().MissedNoteId = 0;
        frmmsdApt form;
        ASSERT_TRUE(form.Load());
        EXPECT_EQ(form.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(form.lblPatient->text(), QStringLiteral("Patient: Doe, Jane"));
        EXPECT_TRUE(AuditRows().isEmpty());  // a new note is not "viewed"
        // The apostrophe and the semicolon would break a statement with the text pasted into it;
        // the reason has to come back character for character.
        form.txtReason->setPlainText(QStringLiteral("Car broke down; she'll call back."));
        ASSERT_TRUE(form.cmdSave_Click());

        const std::int32_t id = State().MissedNoteId;
        ASSERT_GT(id, 0);
        vl::db::Recordset s = db().Query(QStringLiteral("SELECT * FROM sessions WHERE id = ?"), {id});
        EXPECT_EQ(s.Int("stype"), c.type);
        EXPECT_EQ(s.Text("Patient"), QStringLiteral("PT1"));
        EXPECT_EQ(s.Text("providerid"), QStringLiteral("P1"));
        // The session carries the day of the appointment.
        EXPECT_EQ(s.Field("DateMarker").toDate(), Day());
        EXPECT_EQ(s.Int("incident"), 3);
        EXPECT_EQ(Reason(id),
                  QStringLiteral("Car broke down; she'll call back."));
        EXPECT_EQ(db().Query(QStringLiteral("SELECT NoteID FROM appointments WHERE nkeyid = ?"), {key}).Int("NoteID"), id);
        // One audit row covers the whole save, although three tables are touched. Its text says
        // Missed Appointment Note for all three types, unlike the window's caption.
        EXPECT_EQ(AuditRows(), QStringList{QStringLiteral(
                                   "Patient|Add|PT1|Added new Missed Appointment Note of 03/12/2024 for patient, Doe, Jane")});
        EXPECT_EQ(grid.icons.value(3), 2);
    }
}

// Lets one statement of the save fail and checks that neither the database, the shared state nor
// the grid shows a trace of it, then saves again from the same window.
TEST_F(NoteTest, AFailedStepOfTheSaveLeavesNoRowAtAll) {
    const std::int32_t key = SelectEntry(192);
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    form.txtReason->setPlainText(QStringLiteral("No show"));
    // The failing statement is the one that links the note to the entry. If the rows were written
    // outside a common transaction, a session or reason that no appointment points to could stay
    // behind.
    vl::db::FailNextStatement(QStringLiteral("UPDATE appointments SET NoteID"));
    ui().ExpectMessage(QStringLiteral("Error saving note. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSave_Click());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MissedAppt")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nkeyid = ? AND NoteID IS NULL"), {key}), 1);
    EXPECT_TRUE(AuditRows().isEmpty());
    // MissedNoteId stays 0 and no icon is set, so the window still counts as holding a new note
    // and the next save inserts one instead of looking for an id that was rolled back.
    EXPECT_EQ(State().MissedNoteId, 0);
    EXPECT_TRUE(grid.icons.isEmpty());
    // The text is still there and the next save goes through, also when its audit row
    // cannot be written.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO AuditLog"));
    // The audit row is treated differently from the note's own rows: its failure neither undoes
    // the note nor makes the save return false, and no message is expected for it.
    EXPECT_TRUE(form.cmdSave_Click());
    // A count of 1 shows that the retry wrote one session and that nothing of the first attempt
    // came back.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MissedAppt WHERE reason = 'No show'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nkeyid = ? AND NoteID > 0"), {key}), 1);
    EXPECT_TRUE(AuditRows().isEmpty());
    EXPECT_EQ(grid.icons.value(3), 2);
}

// Covers two things that can happen to an entry between Load and the save of its new note:
// somebody else links a note to it, or the entry is deleted. In both cases the save returns false
// and writes no session of its own.
TEST_F(NoteTest, AnotherUsersNoteOrDeletionStopsTheSave) {
    SelectEntry(192);
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    form.txtReason->setPlainText(QStringLiteral("mine"));
    // Another user writes the note first.
    const auto id = static_cast<std::int32_t>(
        other().Query(QStringLiteral("INSERT INTO sessions (stype, Patient) VALUES (8, 'PT1') RETURNING id")).Int("id"));
    // The link is what the save notices. The window was loaded while NoteID was still empty, so it
    // does not know about this note yet.
    other().Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {id, grid.key});
    ui().ExpectMessage(QStringLiteral("Another user has already written a note for this appointment. It is shown now, with "
                                      "your text after it; your text is not saved yet."),
                       QStringLiteral("Warning"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSave_Click());
    // The single session is the one the other user inserted above.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
    // The window has switched to the other user's note, so a further save would change that note
    // and not create a second one.
    EXPECT_EQ(form.NoteId(), id);
    // The other user's session was inserted without a reason row, so there is no text to put in
    // front and the box holds just "mine". With a reason present the two are joined by an empty
    // line, as in "theirs\n\nmine".
    EXPECT_EQ(form.txtReason->toPlainText(), QStringLiteral("mine"));
    // The typed text is still unsaved, so the window has to go on counting as changed, or closing
    // it would drop the text without a question.
    EXPECT_TRUE(form.Dirty());

    // The second half needs an entry without a note, and MissedNoteId back at 0 because the
    // refused save moved the window on to the other user's note.
    SelectEntry(193);
    State().MissedNoteId = 0;
    frmmsdApt gone;
    ASSERT_TRUE(gone.Load());
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {grid.key});
    ui().ExpectMessage(QStringLiteral("This appointment no longer exists. Another user may have deleted it."),
                       QStringLiteral("Warning"), vl::ui::vbOK);
    EXPECT_FALSE(gone.cmdSave_Click());
    // Still only the session from the first half: the refused save added none.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
}

// Another user changed the entry after its new note was opened: the note is written for the
// entry as it was shown, or not at all; the entry as it is now is shown with the typed text.
TEST_F(NoteTest, ANewNoteOfAnEntryChangedMeanwhileIsNotWrittenForTheOldOne) {
    const QString changed = QStringLiteral("Another user has changed this appointment since the note was opened. It is shown "
                                           "now, with your text; your text is not saved yet.");
    const QString notMissed = QStringLiteral("Only a missed or cancelled appointment can have this note.");
    // Each case changes one column after Load. With "ncolor = 193" the first save is refused, the
    // caption becomes Patient Cancellation Note and the second save writes type 6. With 'PT2' the
    // type stays 8 but the note goes to the new patient. With 49152 the entry no longer qualifies
    // for a note, so both saves are refused.
    const struct {
        const char* name;
        const char* change;
        QString message;
        QString caption;        // after the refusal
        int typeThen;           // the type the next save writes; 0 = it is refused again
        const char* patientThen;
    } cases[] = {
        {"now cancelled by the patient", "ncolor = 193", changed, QStringLiteral("Patient Cancellation Note"), 6, "PT1"},
        {"now another patient's", "patientid = 'PT2'", changed, QStringLiteral("Missed Appointment Note"), 8, "PT2"},
        {"now kept", "ncolor = 49152", notMissed, QStringLiteral("Missed Appointment Note"), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case because the checks below count all sessions, not just those of one
        // entry.
        db().Execute(QStringLiteral("DELETE FROM MissedAppt"));
        db().Execute(QStringLiteral("DELETE FROM sessions"));
        const std::int32_t key = SelectEntry(192);
        State().MissedNoteId = 0;
        frmmsdApt form;
        ASSERT_TRUE(form.Load());
        form.txtReason->setPlainText(QStringLiteral("No show, no call."));
        other().Execute(QStringLiteral("UPDATE appointments SET %1 WHERE nkeyid = ?").arg(QLatin1String(c.change)), {key});
        ui().ExpectMessage(c.message, QStringLiteral("Warning"), vl::ui::vbOK);
        EXPECT_FALSE(form.cmdSave_Click());
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 0);
        // An entry without a linked note reads as 0 here.
        EXPECT_EQ(Row(key).Int("NoteID"), 0);
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(form.txtReason->toPlainText(), QStringLiteral("No show, no call."));

        // The message is queued a second time only for the entry that is now kept: showing it
        // again does not make it eligible, so the second save meets the same refusal.
        if (c.typeThen == 0) ui().ExpectMessage(c.message, QStringLiteral("Warning"), vl::ui::vbOK);
        // In the other cases the first refusal has already shown the entry as it is now, so the
        // second save agrees with the database and goes through.
        EXPECT_EQ(form.cmdSave_Click(), c.typeThen != 0);
        EXPECT_EQ(ui().Pending(), 0);
        vl::db::Recordset note = db().Query(QStringLiteral("SELECT stype, Patient FROM sessions"));
        ASSERT_EQ(note.RecordCount(), c.typeThen != 0 ? 1 : 0);
        if (c.typeThen != 0) {
            EXPECT_EQ(note.Int("stype"), c.typeThen);
            EXPECT_EQ(note.Text("Patient"), QString::fromLatin1(c.patientThen));
            EXPECT_EQ(Reason(State().MissedNoteId), QStringLiteral("No show, no call."));
        }
    }
}

const QString kNoRight = QStringLiteral("You do not have permissions for this function.");
const QString kSigned = QStringLiteral("This note is signed and can no longer be changed.");

// Below note level 2 and once signed the note is only read: the window offers no change and
// its save refuses, whatever opened it.
TEST_F(NoteTest, NoteLevelAndSignatureDecideWhetherTheNoteCanBeChanged) {
    // The level is checked before the signature: a signed note at level 1 is refused for the
    // missing right, and the signature is named as the reason only from level 2 on. An unsigned
    // note can be saved at levels 2 and 3 alike.
    const struct {
        int level;
        bool signedNote;
        QString refusal;  // "" = saved
        QString title;
    } cases[] = {
        {0, false, kNoRight, QStringLiteral("Veltrane")},   {1, false, kNoRight, QStringLiteral("Veltrane")},
        {2, false, QString(), QString()},                   {3, false, QString(), QString()},
        {1, true, kNoRight, QStringLiteral("Veltrane")},    {2, true, kSigned, QStringLiteral("Warning")},
        {3, true, kSigned, QStringLiteral("Warning")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("level %1%2").arg(c.level).arg(c.signedNote ? ", signed" : "").toStdString());
        const std::int32_t id = AddNote(QStringLiteral("Forgot"));
        if (c.signedNote) db().Execute(QStringLiteral("UPDATE sessions SET SignatureName = 'Pat One' WHERE id = ?"), {id});
        State().NoteAccess = static_cast<std::int16_t>(c.level);
        State().MissedNoteId = id;
        frmmsdApt form;
        ASSERT_TRUE(form.Load());
        // A case with a refusal text is also a case in which the window must open read-only, so
        // the table needs no separate column for it.
        const bool readOnly = !c.refusal.isEmpty();
        EXPECT_EQ(form.txtReason->isReadOnly(), readOnly);
        EXPECT_EQ(form.cmdSave->isEnabled(), !readOnly);
        EXPECT_EQ(form.cmdSign->isEnabled(), !readOnly);
        EXPECT_EQ(form.cmdSpell->isEnabled(), !readOnly);
        // Printing changes nothing in the note, so it stays possible at every level and after
        // signing.
        EXPECT_TRUE(form.cmdPrint->isEnabled());
        EXPECT_EQ(form.lblSigned->text(), c.signedNote ? QStringLiteral("Signed by Pat One") : QString());

        // Each case adds its own note and the earlier ones stay, so the count is compared with its
        // value before the save and not with a fixed number.
        const long long before = Count(QStringLiteral("SELECT count(*) FROM MissedAppt"));
        // A read-only QPlainTextEdit stops the user's typing but not setPlainText. The text
        // therefore does change here, and it is the save's own check that has to refuse it.
        form.txtReason->setPlainText(QStringLiteral("changed"));
        if (readOnly) ui().ExpectMessage(c.refusal, c.title, vl::ui::vbOK);
        EXPECT_EQ(form.cmdSave_Click(), !readOnly);
        EXPECT_EQ(Reason(id),
                  readOnly ? QStringLiteral("Forgot") : QStringLiteral("changed"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MissedAppt")), before);
        EXPECT_EQ(ui().Pending(), 0);
    }

    // A new note at level 1 opens read-only too, and its save writes no row.
    db().Execute(QStringLiteral("UPDATE appointments SET NoteID = NULL"));
    // With the old notes and links gone, the zero counts at the end speak for the fresh window
    // alone.
    db().Execute(QStringLiteral("DELETE FROM MissedAppt"));
    db().Execute(QStringLiteral("DELETE FROM sessions"));
    SelectEntry(192);
    State().NoteAccess = 1;
    State().MissedNoteId = 0;
    frmmsdApt fresh;
    ASSERT_TRUE(fresh.Load());
    EXPECT_TRUE(fresh.txtReason->isReadOnly());
    fresh.txtReason->setPlainText(QStringLiteral("No show"));
    ui().ExpectMessage(kNoRight, QStringLiteral("Veltrane"), vl::ui::vbOK);
    EXPECT_FALSE(fresh.cmdSave_Click());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE NoteID IS NOT NULL")), 0);
}

// Any of the three signature marks makes a note signed, whichever program wrote it: the window
// opens it read-only, its save is refused, the signature dialog signs it no second time, and
// a mark given while the save waits for the note's lock ends the save.
TEST_F(NoteTest, AnyOfTheThreeSignatureMarksMakesTheNoteSigned) {
    AddSigner();
    // A signature can be in SignatureName, in SignatureNameSuper or in a SessionSignatures row. A
    // row counts even if it names nobody, while names that are empty or only spaces do not. The
    // last case is the counterexample that has to stay editable.
    const struct {
        const char* name;
        const char* mark;  // run with the note's id
        QString signer;    // "" with signedNote: the mark names nobody
        bool signedNote;
    } cases[] = {
        {"provider", "UPDATE sessions SET SignatureName = 'Dr Pro' WHERE id = ?", QStringLiteral("Dr Pro"), true},
        {"supervisor", "UPDATE sessions SET SignatureNameSuper = 'Dr Super' WHERE id = ?", QStringLiteral("Dr Super"), true},
        {"row of another program",
         "INSERT INTO SessionSignatures (session_id, signature_type, signature_role, signature_name, signature_order, "
         "provider_id) VALUES (?, 1, 'Supervisor', 'Dr Row', 2, 'P9')",
         QStringLiteral("Dr Row"), true},
        {"row naming nobody", "INSERT INTO SessionSignatures (session_id, signature_type) VALUES (?, 1)", QString(), true},
        {"blank names only", "UPDATE sessions SET SignatureName = '  ', SignatureNameSuper = '' WHERE id = ?", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three possible labels: nothing for an unsigned note, "Signed" when the mark has no
        // name, and "Signed by Dr Row" when it has one.
        const QString label = !c.signedNote ? QString() : c.signer.isEmpty() ? QStringLiteral("Signed")
                                                                              : QStringLiteral("Signed by ") + c.signer;
        {
            SCOPED_TRACE("signed before the note was opened");
            const std::int32_t id = AddNote(QStringLiteral("Forgot"));
            db().Execute(QString::fromLatin1(c.mark), {id});
            State().MissedNoteId = id;
            frmmsdApt form;
            ASSERT_TRUE(form.Load());
            EXPECT_EQ(form.ReadOnly(), c.signedNote);
            EXPECT_EQ(form.txtReason->isReadOnly(), c.signedNote);
            EXPECT_EQ(form.cmdSave->isEnabled(), !c.signedNote);
            EXPECT_EQ(form.cmdSign->isEnabled(), !c.signedNote);
            EXPECT_EQ(form.lblSigned->text(), label);
            // Set from code, this gets past the read-only box, so the refusal that follows comes
            // from cmdSave_Click itself.
            form.txtReason->setPlainText(QStringLiteral("changed"));
            if (c.signedNote) ui().ExpectMessage(kSigned, QStringLiteral("Warning"), vl::ui::vbOK);
            EXPECT_EQ(form.cmdSave_Click(), !c.signedNote);
            EXPECT_EQ(Reason(id), c.signedNote ? QStringLiteral("Forgot") : QStringLiteral("changed"));

            // Two of the marks are themselves rows in SessionSignatures, so the count is taken
            // before signing. For "row of another program" it stays at 1; for "blank names only"
            // it goes from 0 to 1.
            const long long rows = Count(QStringLiteral("SELECT count(*) FROM SessionSignatures WHERE session_id = ?"), {id});
            // The dialog is built directly because the window's Sign button is disabled for a
            // signed note. This shows that the dialog looks for an existing signature on its own.
            frmesign sign(id);
            // The password is right, so an existing signature is the only thing left that can make
            // the signing fail.
            sign.txtPassword->setText(QStringLiteral("Secret1"));
            if (c.signedNote)
                ui().ExpectMessage(c.signer.isEmpty() ? QStringLiteral("This note has already been signed.")
                                                      : QStringLiteral("This note has already been signed by %1.").arg(c.signer),
                                   QStringLiteral("Electronic Signature"), vl::ui::vbOK);
            EXPECT_EQ(sign.cmdSign_Click(), !c.signedNote);
            EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures WHERE session_id = ?"), {id}),
                      rows + (c.signedNote ? 0 : 1));
            EXPECT_EQ(ui().Pending(), 0);
        }
        {
            SCOPED_TRACE("signed while the save waits");
            // The first half may have signed its note, so this half starts with another one that
            // is still unsigned when the window opens.
            const std::int32_t id = AddNote(QStringLiteral("Forgot"));
            State().MissedNoteId = id;
            frmmsdApt form;
            ASSERT_TRUE(form.Load());
            ASSERT_FALSE(form.ReadOnly());
            form.txtReason->setPlainText(QStringLiteral("changed"));
            other().Execute(QStringLiteral("BEGIN"));
            // Locks the note's sessions row explicitly, because two of the marks only insert into
            // SessionSignatures and do not update that row. With the lock, the save has to wait in
            // all five cases.
            other().Query(QStringLiteral("SELECT id FROM sessions WHERE id = ? FOR UPDATE"), {id});
            // Not committed yet, so the window cannot see the mark until the lock is released.
            other().Execute(QString::fromLatin1(c.mark), {id});
            {
                // The save blocks this thread, so the other transaction has to be committed from
                // elsewhere once the wait begins; otherwise both would stand still. The inner
                // scope ends this helper before the rows are checked.
                vl::test::CommitWhenBlocked signer(other());
                if (c.signedNote) ui().ExpectMessage(kSigned, QStringLiteral("Warning"), vl::ui::vbOK);
                // The blank names also hold the save up, but once the lock is free it finds no
                // signature and writes the text.
                EXPECT_EQ(form.cmdSave_Click(), !c.signedNote);
                EXPECT_TRUE(signer.Waited()) << "the save waits for the note's lock";
            }
            EXPECT_EQ(Reason(id), c.signedNote ? QStringLiteral("Forgot") : QStringLiteral("changed"));
            // A refused save also refreshes the window, which was editable until then: it is now
            // read-only and names the signer.
            EXPECT_EQ(form.ReadOnly(), c.signedNote);
            EXPECT_EQ(form.lblSigned->text(), label);
            EXPECT_EQ(ui().Pending(), 0);
        }
    }
}

// Another program signed the note after this window opened it: Sign finds that signature,
// the signature dialog closes and the window shows the note as signed.
TEST_F(NoteTest, ASignatureAnotherProgramGaveMeanwhileIsShownOnSign) {
    AddSigner();
    const std::int32_t id = AddNote(QStringLiteral("Forgot"));
    State().MissedNoteId = id;
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    // The window still believes the note unsigned, so the button is available and the dialog has
    // to discover the signature.
    ASSERT_TRUE(form.cmdSign->isEnabled());
    other().Execute(QStringLiteral("INSERT INTO SessionSignatures (session_id, signature_type, signature_role, signature_name, "
                                   "signature_order, provider_id) VALUES (?, 1, 'Supervisor', 'Dr Row', 2, 'P9')"),
                    {id});
    // The dialog is queued before the message because it opens first; the message comes up while
    // the function below is still clicking Sign.
    ui().ExpectDialog(QStringLiteral("frmesign"), [](QDialog* d) {
            const int result = TypePasswordAndSign(d);
            EXPECT_FALSE(d->isVisible()) << "nothing is left to sign in the dialog";
            return result;
        })
        .ExpectMessage(QStringLiteral("This note has already been signed by Dr Row."), QStringLiteral("Electronic Signature"),
                       vl::ui::vbOK);
    form.cmdSign->click();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(form.lblSigned->text(), QStringLiteral("Signed by Dr Row"));
    EXPECT_TRUE(form.ReadOnly());
    // No signature of this user's was added on top: the column is still NULL, and the only row is
    // the other program's.
    EXPECT_TRUE(db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {id}).Field("SignatureName").isNull());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures WHERE session_id = ?"), {id}), 1);
}

// Signed through the window, the note cannot be changed any more (kept as a screenshot).
TEST_F(NoteTest, ASignedNoteCannotBeChangedThroughTheWindow) {
    AddSigner();
    const std::int32_t id = AddNote(QStringLiteral("Forgot"));
    State().MissedNoteId = id;
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    form.show();
    form.txtReason->setPlainText(QStringLiteral("Forgot the time. Called back."));
    // Passed as a plain function, which is why the helper is static.
    ui().ExpectDialog(QStringLiteral("frmesign"), TypePasswordAndSign);
    form.cmdSign->click();  // saves the text first, then signs it
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_TRUE(form.txtReason->isReadOnly());
    EXPECT_FALSE(form.cmdSave->isEnabled());
    EXPECT_FALSE(form.cmdSign->isEnabled());
    EXPECT_EQ(form.lblSigned->text(), QStringLiteral("Signed by Pat One"));
    form.grab().save(Artefact(QStringLiteral("missed_note_signed.png")));

    // Changing the box from code stands for text that got in despite the read-only state; neither
    // closing nor saving may carry it into the signed note.
    form.txtReason->setPlainText(QStringLiteral("Forgot the time. Called back. Added after signing."));
    EXPECT_FALSE(form.Dirty());  // closing asks nothing: there is nothing it could save
    ui().ExpectMessage(kSigned, QStringLiteral("Warning"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSave_Click());
    // Shows two things at once: Sign had stored the typed text before signing it, and the text set
    // afterwards never reached the database.
    EXPECT_EQ(Reason(id),
              QStringLiteral("Forgot the time. Called back."));
    EXPECT_EQ(db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {id}).Text("SignatureName"),
              QStringLiteral("Pat One"));
}

// The signature certifies the text the signer read: a reason another user saved after this
// one opened the note is shown, and nothing is signed until it was read.
TEST_F(NoteTest, AReasonChangedMeanwhileIsNotSignedUnread) {
    AddSigner();
    const std::int32_t id = AddNote(QStringLiteral("Forgot"));
    State().MissedNoteId = id;
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    // The window goes on showing "Forgot" and does not learn of this until Sign is pressed.
    other().Execute(QStringLiteral("UPDATE MissedAppt SET reason = 'Forgot. Will not come again.' WHERE id = ?"), {id});
    ui().ExpectDialog(QStringLiteral("frmesign"), TypePasswordAndSign);
    // Queued after the dialog: the password is entered first, and only then does the signing
    // compare the stored reason with the one on screen.
    ui().ExpectMessage(QStringLiteral("Another user has changed this note since you opened it. It is shown now; read it "
                                      "before you sign."),
                       QStringLiteral("Electronic Signature"), vl::ui::vbOK);
    form.cmdSign->click();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures")), 0);
    EXPECT_TRUE(db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {id}).Field("SignatureName").isNull());
    // This user had typed nothing, so the new reason simply replaces the old one in the box and
    // nothing is joined.
    EXPECT_EQ(form.txtReason->toPlainText(), QStringLiteral("Forgot. Will not come again."));
    EXPECT_TRUE(form.lblSigned->text().isEmpty());
    // The refusal is not final: the note remains unsigned and can be signed as soon as the new
    // text has been shown.
    EXPECT_TRUE(form.cmdSign->isEnabled());

    // Read now, it is signed.
    ui().ExpectDialog(QStringLiteral("frmesign"), TypePasswordAndSign);
    form.cmdSign->click();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(form.lblSigned->text(), QStringLiteral("Signed by Pat One"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures")), 1);
    // Signing after the refresh must not write the old "Forgot" back over the other user's reason.
    EXPECT_EQ(Reason(id), QStringLiteral("Forgot. Will not come again."));
}

// Another user signs while this one saves: the save waits for the signer's lock, then finds
// the signature and changes nothing.
TEST_F(NoteTest, ASignatureGivenWhileTheSaveWaitsEndsTheSave) {
    const std::int32_t id = AddNote(QStringLiteral("Forgot"));
    State().MissedNoteId = id;
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    form.txtReason->setPlainText(QStringLiteral("Forgot the time."));
    other().Execute(QStringLiteral("BEGIN"));
    // The update inside the open transaction both sets the signature and holds the row lock; until
    // the commit the window can see neither.
    other().Execute(QStringLiteral("UPDATE sessions SET SignatureName = 'Dr Other' WHERE id = ?"), {id});
    {
        vl::test::CommitWhenBlocked signer(other());
        ui().ExpectMessage(kSigned, QStringLiteral("Warning"), vl::ui::vbOK);
        EXPECT_FALSE(form.cmdSave_Click());
        EXPECT_TRUE(signer.Waited()) << "the save waits for the signer's row lock";
    }
    EXPECT_EQ(Reason(id),
              QStringLiteral("Forgot"));
    EXPECT_EQ(AuditRows().size(), 1);  // the View row only
    // The window now shows the note as it was signed.
    EXPECT_EQ(form.lblSigned->text(), QStringLiteral("Signed by Dr Other"));
    // The typed "Forgot the time." is not kept in the box here, unlike when another user merely
    // changed the reason: a signed note has no later save that could take it.
    EXPECT_EQ(form.txtReason->toPlainText(), QStringLiteral("Forgot"));
    EXPECT_TRUE(form.txtReason->isReadOnly());
}

// Another user saved the reason while this one typed: it is told and shown, never written
// over unseen; the same text, or a save after seeing theirs, goes through.
TEST_F(NoteTest, AReasonAnotherUserSavedMeanwhileIsNotWrittenOver) {
    const QString shown = QStringLiteral("Another user has changed this note since you opened it. It is shown now.");
    const QString shownWithText = QStringLiteral("Another user has changed this note since you opened it. It is shown now, "
                                                 "with your text after it; your text is not saved yet.");
    // The save compares three texts: the one loaded, the one typed and the one stored now. Typed
    // differs from both: refused, and the box joins theirs, an empty line and the typed text.
    // Typed equals loaded: refused, and only theirs is shown. Typed equals stored: nothing can be
    // lost, so it counts as saved without a message.
    const struct {
        const char* name;
        QString typed;    // what this user leaves in the box ("Forgot" = unchanged)
        QString message;  // "" = saved
        QString box;      // the box afterwards
    } cases[] = {
        {"a change of this user's", QStringLiteral("Forgot the time."), shownWithText,
         QStringLiteral("Forgot. Called back.\n\nForgot the time.")},
        {"nothing changed here", QStringLiteral("Forgot"), shown, QStringLiteral("Forgot. Called back.")},
        {"the same text as theirs", QStringLiteral("Forgot. Called back."), QString(), QStringLiteral("Forgot. Called back.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t id = AddNote(QStringLiteral("Forgot"));
        State().MissedNoteId = id;
        frmmsdApt form;
        ASSERT_TRUE(form.Load());
        form.txtReason->setPlainText(c.typed);
        // Comes after the typing and before the save, so the reason this window loaded, "Forgot",
        // is out of date by the time it saves.
        other().Execute(QStringLiteral("UPDATE MissedAppt SET reason = 'Forgot. Called back.' WHERE id = ?"), {id});
        if (!c.message.isEmpty()) ui().ExpectMessage(c.message, QStringLiteral("Warning"), vl::ui::vbOK);
        EXPECT_EQ(form.cmdSave_Click(), c.message.isEmpty());
        EXPECT_EQ(ui().Pending(), 0);
        // In all three cases the database holds the other user's text at this point, whether the
        // save was refused or went through.
        EXPECT_EQ(Reason(id), QStringLiteral("Forgot. Called back."));
        EXPECT_EQ(form.txtReason->toPlainText(), c.box);
        EXPECT_FALSE(form.txtReason->isReadOnly());
        // Having seen theirs, this user's next save is theirs to make.
        if (!c.message.isEmpty()) {
            ASSERT_TRUE(form.cmdSave_Click());
            // The second save writes the box as it stands, so in the first case the stored reason
            // becomes both texts with an empty line between them.
            EXPECT_EQ(Reason(id), c.box);
        }
    }
}

// Two users write the note of one entry at once: the second save starts while the first
// holds the entry's lock and ends after the first committed. One note, linked, and the
// second user sees the first user's note with their own text after it.
TEST_F(NoteTest, TwoUsersSavingTheNoteOfOneEntryMakeOneNote) {
    const std::int32_t key = SelectEntry(192);
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    form.txtReason->setPlainText(QStringLiteral("mine"));

    vl::db::Connection& them = other();
    them.Execute(QStringLiteral("BEGIN"));
    // The lock on the appointment row is what puts the two saves in order: this window's save
    // cannot decide that the entry has no note while it is held.
    them.Query(QStringLiteral("SELECT NoteID FROM appointments WHERE nkeyid = ? FOR UPDATE"), {key});
    const auto theirs = static_cast<std::int32_t>(
        them.Query(QStringLiteral("INSERT INTO sessions (stype, Patient, DateMarker, providerid) VALUES (8, 'PT1', ?, 'P1') "
                                  "RETURNING id"),
                   {Day()})
            .Int("id"));
    them.Execute(QStringLiteral("INSERT INTO MissedAppt (id, reason) VALUES (?, 'theirs')"), {theirs});
    // The link is set before the commit, so when the waiting save gets the lock it finds NoteID
    // filled and writes no second note.
    them.Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {theirs, key});
    {
        vl::test::CommitWhenBlocked first(them);
        ui().ExpectMessage(QStringLiteral("Another user has already written a note for this appointment. It is shown now, "
                                          "with your text after it; your text is not saved yet."),
                           QStringLiteral("Warning"), vl::ui::vbOK);
        EXPECT_FALSE(form.cmdSave_Click());
        EXPECT_TRUE(first.Waited()) << "the second save waits for the first one's lock";
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MissedAppt")), 1);
    EXPECT_EQ(Row(key).Int("NoteID"), theirs);
    EXPECT_EQ(form.NoteId(), theirs);
    // The shared id moves along with the window's own, so both point to the note that was kept.
    EXPECT_EQ(State().MissedNoteId, theirs);
    EXPECT_EQ(form.txtReason->toPlainText(), QStringLiteral("theirs\n\nmine"));
    // The icon appears even though this save was refused, because the entry does have a note now.
    EXPECT_EQ(grid.icons.value(3), 2);

    // Saving now changes the first user's note; still one note.
    ASSERT_TRUE(form.cmdSave_Click());
    // Since the window took over the other user's id, this save updates their row; a window still
    // in its new-note state would have made a second session.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
    EXPECT_EQ(Reason(theirs),
              QStringLiteral("theirs\n\nmine"));
}

// Follows one existing note through viewing, changing, printing and a cancelled print, and checks
// at the end that the first three left one audit row each, in that order.
TEST_F(NoteTest, ExistingNoteIsViewedChangedAndPrintedWithItsAuditRows) {
    const std::int32_t id = AddNote(QStringLiteral("Forgot"));
    State().MissedNoteId = id;
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.txtReason->toPlainText(), QStringLiteral("Forgot"));
    // Filling the box during Load must not count as a change, or closing an untouched note would
    // ask whether to save it.
    EXPECT_FALSE(form.Dirty());
    form.txtReason->setPlainText(QStringLiteral("Forgot the time.\nWill reschedule."));
    ASSERT_TRUE(form.cmdSave_Click());
    EXPECT_EQ(Reason(id),
              QStringLiteral("Forgot the time.\nWill reschedule."));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);

    const QString pdf = Artefact(QStringLiteral("missed_note.pdf"));
    // Removes the file of an earlier run, so the text checked below can only come from this print.
    QFile::remove(pdf);
    // Takes the place of the user in the print dialog: it turns the dialog's own printer into a
    // PDF writer and accepts. The cast relies on the dialog of this name being a QPrintDialog.
    ui().ExpectDialog(QStringLiteral("PrintDialog"), [&pdf](QDialog* d) {
        QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    form.cmdPrint->click();
    const QString text = PdfText(pdf);
    // The two lines of the reason are looked for separately, because the line break need not come
    // back from the PDF in the same form.
    for (const char* part : {"Missed Appointment Note", "Patient: Doe, Jane", "Date: 03/12/2024", "Provider: One, Pat",
                             "Forgot the time.", "Will reschedule.", "Signature"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    // A cancelled print is no print.
    ui().ExpectDialog(QStringLiteral("PrintDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    form.cmdPrint->click();

    const QString tail = QStringLiteral(" Missed Appointment Note of 03/12/2024 for patient, Doe, Jane");
    // Exactly three rows: the second, cancelled print adds none, and opening the note adds only
    // the View row.
    EXPECT_EQ(AuditRows(), (QStringList{QStringLiteral("Patient|View|PT1|Viewed") + tail,
                                        QStringLiteral("Patient|Modify|PT1|Modified") + tail,
                                        QStringLiteral("Patient|Print|PT1|Printed") + tail}));
}

// Answers the question on closing first with Cancel and then with Yes, the second time after the
// note was deleted, and finally tries to open the deleted note.
TEST_F(NoteTest, ClosingWithUnsavedTextAsksAndANoteDeletedMeanwhileIsReported) {
    const std::int32_t id = AddNote(QStringLiteral("Forgot"));
    State().MissedNoteId = id;
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    form.txtReason->setPlainText(QStringLiteral("changed"));
    // Cancel must leave the window and its typed text as they were; the second close below relies
    // on the text still being unsaved.
    ui().ExpectMessage(QStringLiteral("Save the changes to this note?"), QStringLiteral("Missed Appointment Note"), vl::ui::vbCancel);
    form.cmdClose->click();
    EXPECT_EQ(form.result(), 0);
    other().Execute(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {id});
    // The two messages belong to one click: Yes starts the save, and the save finds that the note
    // is gone.
    ui().ExpectMessage(QStringLiteral("Save the changes to this note?"), QStringLiteral("Missed Appointment Note"), vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("This note no longer exists. Another user may have deleted it."), QStringLiteral("Warning"),
                       vl::ui::vbOK);
    form.cmdClose->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MissedAppt WHERE reason = 'changed'")), 0);

    // Names the deleted note explicitly, so that Load has to look for it and does not start a new
    // one.
    State().MissedNoteId = id;
    ui().ExpectMessage(QStringLiteral("This note no longer exists. Another user may have deleted it."), QStringLiteral("Warning"),
                       vl::ui::vbOK);
    EXPECT_FALSE(frmmsdApt().Load());
}

// Corrects one word, ignores one and adds one, and checks the text, the user's dictionary file and
// a speller opened afterwards. A word already in that file must not be asked about.
TEST_F(NoteTest, SpellCheckChangesAddsToTheUserDictionaryAndKnowsItsWords) {
    // The user's own words, as an earlier session left them.
    folder.Write(QStringLiteral("data/Custom.dct"), QByteArray("Zorblax\r\n"));
    SelectEntry(192);
    frmmsdApt form;
    ASSERT_TRUE(form.Load());
    // Holds two misspellings, a word from the user's dictionary and an unknown word twice. Three
    // dialogs are queued for these five: Zorblax is already known, and adding the first Wuzzle
    // makes the second one known too.
    form.txtReason->setPlainText(QStringLiteral("The patiant missed becuase of snow. Zorblax came. Wuzzle, Wuzzle."));
    QStringList asked;
    ui().ExpectDialog(QStringLiteral("frmSpell"),
                      [&asked](QDialog* d) {
                          auto* spell = static_cast<frmSpell*>(d);
                          asked << spell->lblWord->text();
                          EXPECT_GT(spell->lstSuggestions->count(), 0);
                          // Change takes the word from this field, so the replacement is typed
                          // text and need not be one of the suggestions.
                          spell->txtWord->setText(QStringLiteral("patient"));
                          return int(frmSpell::Change);
                      })
        .ExpectDialog(QStringLiteral("frmSpell"),
                      [&asked](QDialog* d) {
                          asked << static_cast<frmSpell*>(d)->lblWord->text();
                          return int(frmSpell::Ignore);
                      })
        .ExpectDialog(QStringLiteral("frmSpell"),
                      [&asked](QDialog* d) {
                          asked << static_cast<frmSpell*>(d)->lblWord->text();
                          return int(frmSpell::Add);
                      })
        .ExpectMessage(QStringLiteral("The spelling check is complete."), QStringLiteral("Spelling"), vl::ui::vbOK);
    form.cmdSpell->click();
    // Recorded in the order asked, which follows the text from start to end.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Not in dictionary: patiant"), QStringLiteral("Not in dictionary: becuase"),
                                  QStringLiteral("Not in dictionary: Wuzzle")}));
    // Only the changed word differs. The ignored "becuase" stays as typed, and adding a word
    // leaves the text alone.
    EXPECT_EQ(form.txtReason->toPlainText(), QStringLiteral("The patient missed becuase of snow. Zorblax came. Wuzzle, Wuzzle."));
    QFile custom(State().DataFolder + QStringLiteral("/Custom.dct"));
    ASSERT_TRUE(custom.open(QIODevice::ReadOnly));
    // The added word goes on a line of its own, ending in CR LF like the existing one.
    EXPECT_EQ(custom.readAll(), QByteArray("Zorblax\r\nWuzzle\r\n"));

    // A new speller reads the added word back.
    Speller again;
    ASSERT_TRUE(again.OpenDefault());
    EXPECT_TRUE(again.Check(QStringLiteral("Wuzzle")));
    // Ignoring a word holds for that check only; it is not stored, so a new speller still rejects
    // it.
    EXPECT_FALSE(again.Check(QStringLiteral("becuase")));
}

// The file starts in the one-byte code page and is rewritten once, when a word does not fit. The
// exact bytes are compared, because a wrong encoding would show only as damaged letters.
TEST_F(NoteTest, TheUserDictionaryKeepsWordsTheCodePageLacks) {
    // "Müller" fits the code page and is appended as it is; "Łukasz" does not, so the file turns
    // into UTF-8 with the words already there kept.
    folder.Write(QStringLiteral("data/Custom.dct"), QByteArray("Zorblax\r\n"));
    Speller speller;
    ASSERT_TRUE(speller.OpenDefault());
    ASSERT_TRUE(speller.Add(QStringLiteral("M\u00fcller")));
    const QString path = State().DataFolder + QStringLiteral("/Custom.dct");
    QFile custom(path);
    ASSERT_TRUE(custom.open(QIODevice::ReadOnly));
    // In the code page "ü" is the single byte FC. The escape ends there because "l" is not a
    // hexadecimal digit; a word going on with a to f would need the literal split.
    EXPECT_EQ(custom.readAll(), QByteArray("Zorblax\r\nM\xFCller\r\n"));
    // Closed before the next Add, which has to rewrite this file, and so that it can be opened
    // again afterwards.
    custom.close();

    ASSERT_TRUE(speller.Add(QStringLiteral("\u0141ukasz")));
    ASSERT_TRUE(speller.Add(QStringLiteral("Zo\u00eb")));
    ASSERT_TRUE(custom.open(QIODevice::ReadOnly));
    // The file now starts with the UTF-8 mark EF BB BF, and the "ü" written earlier as FC has
    // become C3 BC. "Zoë" would fit the code page, but once the file is UTF-8 it is added as UTF-8
    // too (C3 AB).
    EXPECT_EQ(custom.readAll(), QByteArray("\xEF\xBB\xBFZorblax\r\nM\xC3\xBCller\r\n\xC5\x81ukasz\r\nZo\xC3\xAB\r\n"));
    custom.close();

    // A new speller has only the file to go by, so this proves that the converted file is read
    // back correctly, mark included.
    Speller again;
    ASSERT_TRUE(again.OpenDefault());
    for (const QString& word : {QStringLiteral("Zorblax"), QStringLiteral("M\u00fcller"), QStringLiteral("\u0141ukasz"), QStringLiteral("Zo\u00eb")})
        EXPECT_TRUE(again.Check(word)) << word.toStdString();
}

// First opens a dictionary that does not exist and checks the error text, then puts a tiny
// dictionary in the program folder and checks that the spelling check uses it.
TEST_F(NoteTest, TheProgramFoldersDictionaryIsTakenAndAMissingOneIsTold) {
    Speller speller;
    // Both files are missing, and the error names the .dic file.
    EXPECT_FALSE(speller.Open(folder.File(QStringLiteral("none.aff")), folder.File(QStringLiteral("none.dic")), QString()));
    EXPECT_EQ(speller.LastError(),
              QStringLiteral("The spelling dictionary %1 was not found.").arg(folder.File(QStringLiteral("none.dic"))));
    QPlainTextEdit box;
    // An ordinary English dictionary would stop at "wrod"; only the one written below knows it.
    box.setPlainText(QStringLiteral("wrod"));
    // The program folder's dictionary is taken when it is there; here the system's is.
    State().ProgramFolder = folder.Path();
    folder.Write(QStringLiteral("en_US.aff"), QByteArray("SET UTF-8\n"));
    // The first line of a .dic file is the number of words, here 1, followed by the words
    // themselves.
    folder.Write(QStringLiteral("en_US.dic"), QByteArray("1\nwrod\n"));
    // Only the closing message is queued and no frmSpell dialog, so the check passes only if
    // "wrod" was found, that is, if the program folder's dictionary was used.
    ui().ExpectMessage(QStringLiteral("The spelling check is complete."), QStringLiteral("Spelling"), vl::ui::vbOK);
    Speller own;
    // The speller is handed over unopened: CheckSpelling opens the dictionary itself, so the
    // program folder has to be set and both files written by now.
    EXPECT_TRUE(CheckSpelling(&box, own));
}

}  // namespace vl::notes::test
