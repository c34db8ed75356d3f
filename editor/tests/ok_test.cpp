// The checks the editor's OK runs before it saves: missing data, the patient on file, the
// user's write level, and the overlap and room tests with both answers of the conflict dialog.

#include "editor/tests/EditorTest.h"

#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace vl::editor::test {
namespace {

// Presses OK on editors opened for new and stored entries and checks which boxes appear, in what
// order, and whether a row is written. SetUp() puts one patient and one room on file, and
// ChooseAnn() makes an editor refer to that patient. A test announces each expected box or
// conflict answer through ui() or ExpectConflict() before the click, so the order of announcement
// is the order the checks must follow. Saved() tells whether OK wrote the entry, while result()
// tells only whether the dialog closed as accepted.
class OkTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann"),
                    .acct = QStringLiteral("A-1")});
        room = AddRoom(QStringLiteral("Room A"));
    }
    static void ChooseAnn(frmnore& e) {
        e.txtpatients->setText(QStringLiteral("Smith, Ann"));
        // The tag carries the patient's id beside the visible name; a name set without it is what
        // leads to the offer to add a patient.
        e.txtpatients->SetTag(QStringLiteral("AS10001"));
    }
    long long Entries() { return Count(QStringLiteral("SELECT count(*) FROM appointments")); }
    std::int32_t room = 0;
};

TEST_F(OkTest, MissingOrWrongDateAndTimesAreReportedBeforeAnyConflictTest) {
    // An entry the new one would overlap: a conflict dialog before the message would fail.
    Entry busy;
    busy.patient = QStringLiteral("AS10001");
    AddAppt(busy);
    struct Case {
        const char* message;
        std::function<void(frmnore&)> input;
    };
    // Times are minutes after midnight, so 540 is 9:00. With the start at 540, an end of 540 is
    // refused like 500: an entry must last at least some time. The value -1 stands for no time.
    const std::vector<Case> cases = {
        {"Enter a valid date.", [](frmnore& e) { e.ctedate->SetValue(1); }},
        {"Enter valid start time.", [](frmnore& e) { e.ctstart->SetValue(-1); }},
        {"Enter valid end time.", [](frmnore& e) { e.ctend->SetValue(-1); }},
        {"End time must be greater than start time", [](frmnore& e) { e.ctend->SetTimeValue(540); }},
        {"End time must be greater than start time", [](frmnore& e) { e.ctend->SetTimeValue(500); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case opens its own editor, so a wrong input from one case cannot set off the
        // message of the next.
        auto e = OpenNew(1, 540, 600);
        ChooseAnn(*e);
        c.input(*e);
        ui().ExpectMessage(QLatin1String(c.message), QStringLiteral("Missing Data"), vl::ui::vbOK, vl::ui::vbExclamation);
        e->cmdOk->click();
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_NE(e->result(), QDialog::Accepted);
        EXPECT_EQ(Entries(), 1);
    }
}

TEST_F(OkTest, AStartAtMidnightIsATime) {
    // Zero is a real start time here and only a negative value is missing; a check that took 0 for
    // empty would refuse this entry.
    auto e = OpenNew(1, 0, 30);
    ChooseAnn(*e);
    e->cmdOk->click();
    ASSERT_TRUE(e->Saved());
    EXPECT_EQ(Row(QStringLiteral("SELECT nStartTime FROM appointments")).Int("nStartTime"), 0);
}

TEST_F(OkTest, ConflictDialogAnswers) {
    Entry busy;
    busy.patient = QStringLiteral("AS10001");
    const std::int32_t existing = AddAppt(busy);
    // The room is booked through the existing entry, so a new entry in Room A meets both an
    // overlap and a room clash.
    AddBooking(room, existing);
    struct Case {
        const char* name;
        bool withRoom;
        bool acceptAppt;
        bool acceptRoom;
        bool saved;
    };
    for (const Case& c : {Case{"overlap rescheduled", false, false, false, false},
                          Case{"overlap accepted", false, true, false, true},
                          Case{"room rescheduled", true, true, false, false},
                          Case{"room accepted", true, true, true, true}}) {
        SCOPED_TRACE(c.name);
        // An accepted case leaves its new entry behind. Removing all but the first keeps the clash
        // the same for each case and the expected counts at 1 or 2.
        db().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid <> ?"), {existing});
        auto e = OpenNew(1, 570, 630);
        ChooseAnn(*e);
        if (c.withRoom) Pick(e->cborooms, QStringLiteral("Room A"));
        // The overlap is asked about first and the room only after that was accepted. Either
        // refusal stops the save, so "room rescheduled" writes nothing despite the first yes.
        ExpectConflict(c.acceptAppt);
        if (c.withRoom) ExpectConflict(c.acceptRoom);
        e->cmdOk->click();
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(e->Saved(), c.saved);
        EXPECT_EQ(e->result() == QDialog::Accepted, c.saved);
        EXPECT_EQ(Entries(), c.saved ? 2 : 1);
        // Rescheduling keeps every input as typed.
        EXPECT_EQ(e->txtpatients->text(), "Smith, Ann");
        EXPECT_EQ(e->ctstart->TimeValue(), 570);
    }
}

TEST_F(OkTest, AnEditedEntryConflictsNeitherWithItselfNorItsOwnBooking) {
    Entry en;
    en.patient = QStringLiteral("AS10001");
    const std::int32_t key = AddAppt(en);
    AddBooking(room, key);
    auto e = OpenEdit(1, key);
    // The note has to change, because an unchanged entry closes without saving and would prove
    // nothing about the tests for clashes. No conflict is announced, so the entry's own row and
    // booking must be left out of them.
    e->txtnotes->setPlainText(QStringLiteral("new note"));
    e->cmdOk->click();
    EXPECT_TRUE(e->Saved());
}

TEST_F(OkTest, UnchangedEntryClosesWithoutWriting) {
    Entry en;
    en.patient = QStringLiteral("AS10001");
    const std::int32_t key = AddAppt(en);
    auto e = OpenEdit(1, key);
    e->cmdOk->click();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // The dialog closes as accepted but reports no save; the null lastmodifieduid and the empty
    // audit log confirm that nothing was written.
    EXPECT_FALSE(e->Saved());
    EXPECT_TRUE(Row(QStringLiteral("SELECT lastmodifieduid FROM appointments")).Field("lastmodifieduid").isNull());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);
}

TEST_F(OkTest, NoNameDoesNothingAndShowsNothing) {
    auto e = OpenNew(2, 540, 600);
    // No box is announced, so OK has to return silently and leave the editor unaccepted.
    e->cmdOk->click();
    EXPECT_NE(e->result(), QDialog::Accepted);
    EXPECT_EQ(Entries(), 0);
}

TEST_F(OkTest, PatientNotOnFileDeclinedEmptiesThePatientDetails) {
    auto e = OpenNew(1, 540, 600);
    e->txtpatients->setText(QStringLiteral("Nobody, Ned"));
    // The account and phone stand for details left from another patient. After No they must go,
    // while the typed name stays.
    e->txtaccount->setText(QStringLiteral("X-9"));
    e->lblHPhone->setText(QStringLiteral("(555) 000-0000"));
    ui().ExpectMessage(QStringLiteral("Patient not found in database. Add patient now?"), QStringLiteral("Veltrane"),
                       vl::ui::vbNo, vl::ui::vbYesNo);
    e->cmdOk->click();
    EXPECT_EQ(e->txtpatients->text(), "Nobody, Ned");
    EXPECT_TRUE(e->txtaccount->text().isEmpty());
    EXPECT_TRUE(e->lblHPhone->text().isEmpty());
    EXPECT_EQ(Entries(), 0);
}

TEST_F(OkTest, BlocksAreNeverLookedUpAsPatientsButStillTested) {
    Entry busy;
    AddAppt(busy);
    auto e = OpenNew(3, 570, 630);
    // The block's text matches no patient, yet the only box announced is the conflict: an offer to
    // add a patient would be unexpected.
    e->cboavail->setEditText(QStringLiteral("Vacation"));
    ExpectConflict(false);
    e->cmdOk->click();
    EXPECT_FALSE(e->Saved());
}

TEST_F(OkTest, OkChecksTheWriteLevel) {
    // At this level the editor still opens; it is OK that refuses, before anything is written.
    vl::core::State().SchedulerAccess = 1;
    auto e = OpenNew(1, 540, 600);
    ChooseAnn(*e);
    ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("ZEVaduvarur"),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    // The title is changed before the click, so the message must take the program's current title
    // and not a fixed one.
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    e->cmdOk->click();
    EXPECT_EQ(Entries(), 0);
}

TEST_F(OkTest, HelpOpensTheContextOfTheEntry) {
    Entry en;
    en.patient = QStringLiteral("AS10001");
    const std::int32_t key = AddAppt(en);
    // The temporary editor lives until the end of the statement, long enough for the click. The
    // calls are recorded in click order: new entry 53, stored entry 198, kind 4 context 8.
    OpenNew(1)->cmdhelp->click();
    OpenEdit(1, key)->cmdhelp->click();
    OpenNew(4)->cmdhelp->click();
    ASSERT_EQ(ui().Helps().size(), 3);
    EXPECT_EQ(ui().Helps()[0].context, 53);
    EXPECT_EQ(ui().Helps()[1].context, 198);
    EXPECT_EQ(ui().Helps()[2].context, 8);
}

}  // namespace
}  // namespace vl::editor::test
