// The DSM note-section dialog driven headless, on its own and from the update window.
#include "dbupdate/app/frmVLSchemaLift.h"
#include "dbupdate/dsm/frmNewDSM.h"
#include "dbupdate/steps/tests/step95x_tables.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

// Stands outside the unnamed namespace on purpose: gtest finds it by argument-dependent lookup,
// which searches the global namespace where QString lives. Without it a failed comparison would
// print the string as a container of characters.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vl::dbupdate;
using vl::test::ScriptedUi;
namespace ui = vl::ui;

namespace {

// Must match the dialog's wording exactly, as these texts are handed to ExpectMessage.
const QString kAlready = "The new form is already part of this note.";
const QString kNoDsmIv = "The DSM-IV form is not part of this note.";
// The flags Inform passes to MsgBox, so a refusal shown as an error box would not match.
constexpr int kInfo = ui::vbInformation | ui::vbOKOnly;

// Gives the texts in display order. The comparison with an expected list is case-sensitive, so it
// also checks the spelling the dialog wrote.
QStringList Items(QListWidget* list) {
    QStringList s;
    for (int i = 0; i < list->count(); ++i) s << list->item(i)->text();
    return s;
}

QStringList Rows(vl::db::Connection& c, int noteType) {
    QStringList s;
    auto rs = c.Query("SELECT BarLevel, BarOrder, SectnOrder, BarTitle, SectnID FROM DocListBar WHERE NoteType = ? "
                      "ORDER BY BarLevel, BarOrder, SectnOrder, BarID",
                      {noteType});
    for (; !rs.Eof(); rs.MoveNext())
        s << QStringLiteral("%1.%2.%3 %4 #%5").arg(rs.Text("BarLevel"), rs.Text("BarOrder"), rs.Text("SectnOrder"),
                                                    rs.Text("BarTitle"), rs.Text("SectnID"));
    return s;
}

// Gives each test its own set of note types and sections, and helpers that open the dialog and
// pick a note type as a user would.
class DsmDialogTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        vl::test::CreateNineZeroDsmTables(db());
        // Each note type stands for one situation. Intake has DSM-IV at position 3 in both 2.1 and
        // 3.1, so only the group tells the rows apart. Progress Note has no DSM-IV, Group Note has
        // it twice beside the new form, Review has positions with gaps (2 and 5), and Discharge
        // has no rows. Types 6 to 9 must not be listed.
        db().Execute(R"sql(
INSERT INTO DocSections (SectnID, SectnName, SectnForm, IsUserForm, UserFormID) VALUES
  (1, 'DSM-IV Diagnosis', 'frmDSM', 0, 0), (2, 'Mental Status', 'frmMSE', 0, 0), (40, 'DSM/ICD Diagnosis', 'frmDSMNew', 0, 0);
INSERT INTO NoteTypes (NoteTypeID, NoteType) VALUES
  (1, 'Progress Note'), (2, 'Intake'), (3, 'Group Note'), (6, 'Missed'), (7, 'Cancelled'), (8, 'Late Cancel'),
  (9, 'No Show'), (10, 'Discharge'), (11, 'Review');
INSERT INTO DocListBar (NoteType, BarTitle, BarLevel, BarOrder, SectnID, SectnOrder) VALUES
  (1, 'Subjective', 1, 1, 5, 1), (1, 'Plan', 1, 1, 6, 2),
  (2, 'Identifying Data', 1, 1, 7, 1), (2, 'History', 1, 1, 8, 2),
  (2, 'Mental Status', 2, 1, 2, 1), (2, 'Risk', 2, 1, 9, 2), (2, 'DSM-IV Diagnosis', 2, 1, 1, 3),
  (2, 'DSM-IV Diagnosis', 3, 1, 1, 3),
  (3, 'dsm-iv diagnosis', 1, 1, 1, 1), (3, 'DSM-IV Diagnosis', 1, 1, 1, 2), (3, 'DSM/ICD Diagnosis', 1, 1, 40, 3),
  (11, 'Summary', 1, 1, 3, 2), (11, 'DSM-IV Diagnosis', 1, 1, 1, 5);
)sql");
    }
    void TearDown() override {
        // Goes first, so a fault that a test armed and never used can't hit a statement of the
        // base teardown or of a later test.
        vl::db::ClearStatementFaults();
        DbTest::TearDown();
    }

    // Returns a loaded dialog with the first note type selected. The sections and the DSM/ICD
    // section ID are read here, so a test that changes them beforehand must do so before this
    // call.
    std::unique_ptr<frmNewDSM> Open() {
        auto d = std::make_unique<frmNewDSM>(&db());
        EXPECT_TRUE(d->Form_Load());
        return d;
    }
    // Selecting the item fires currentRowChanged, so List2 is filled when this returns. The ASSERT
    // ends only this helper, not the test that called it.
    void Choose(frmNewDSM& d, const QString& noteType) {
        const auto found = d.List1->findItems(noteType, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << noteType.toStdString();
        d.List1->setCurrentItem(found[0]);
    }
};

TEST_F(DsmDialogTest, ShowsNoteTypesAndTheGroupHoldingTheOldSection) {
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "Update DSM Screens");
    // Sorted by name and not by ID, and without types 6 to 9. Discharge therefore comes first and
    // is the one Form_Load selects.
    EXPECT_EQ(Items(d->List1), QStringList({"Discharge", "Group Note", "Intake", "Progress Note", "Review"}));
    EXPECT_EQ(d->List1->currentRow(), 0);
    EXPECT_TRUE(d->Command1->isEnabled());
    EXPECT_TRUE(d->Command2->isEnabled());
    EXPECT_EQ(d->DsmSectionId(), 40);
    EXPECT_TRUE(Items(d->List2).isEmpty());  // Discharge has no sections

    Choose(*d, "Intake");
    // Group 2.1 is shown although 1.1 comes before it, because 2.1 is the first that holds DSM-IV.
    // The same section in 3.1 stays out of the list.
    EXPECT_EQ(Items(d->List2), QStringList({"Mental Status", "Risk", "DSM-IV Diagnosis"}));
    EXPECT_EQ(d->BarLevel(), 2);
    EXPECT_EQ(d->BarOrder(), 1);
    Choose(*d, "Progress Note");
    EXPECT_EQ(Items(d->List2), QStringList({"Subjective", "Plan"}));
    // The level falls back to 1 for a note type without DSM-IV, so the 2 left from Intake isn't
    // carried over.
    EXPECT_EQ(d->BarLevel(), 1);
}

// Each case presses one button and checks the list on screen as well as the stored rows, since the
// dialog updates the two separately. An empty message means the change must go through; a message
// means it is refused and the rows stay as they were.
TEST_F(DsmDialogTest, ReplaceAndAddAsATableOfCases) {
    struct Case {
        const char* noteType;
        int noteTypeId;
        bool replace;  // else Add
        QString message;
        QStringList list;
        QStringList rows;
        const char* setup = nullptr;  // run on the fixture first
    } cases[] = {
        // The shown group's own row changes; the other group's DSM-IV row stays.
        {"Intake", 2, true, "", {"Mental Status", "Risk", "DSM/ICD Diagnosis"},
         {"1.1.1 Identifying Data #7", "1.1.2 History #8", "2.1.1 Mental Status #2", "2.1.2 Risk #9",
          "2.1.3 DSM/ICD Diagnosis #40", "3.1.3 DSM-IV Diagnosis #1"}},
        {"Intake", 2, false, "", {"Mental Status", "Risk", "DSM-IV Diagnosis", "DSM/ICD Diagnosis"},
         {"1.1.1 Identifying Data #7", "1.1.2 History #8", "2.1.1 Mental Status #2", "2.1.2 Risk #9",
          "2.1.3 DSM-IV Diagnosis #1", "2.1.4 DSM/ICD Diagnosis #40", "3.1.3 DSM-IV Diagnosis #1"}},
        {"Progress Note", 1, true, kNoDsmIv, {"Subjective", "Plan"}, {"1.1.1 Subjective #5", "1.1.2 Plan #6"}},
        {"Progress Note", 1, false, "", {"Subjective", "Plan", "DSM/ICD Diagnosis"},
         {"1.1.1 Subjective #5", "1.1.2 Plan #6", "1.1.3 DSM/ICD Diagnosis #40"}},
        {"Group Note", 3, true, kAlready, {"dsm-iv diagnosis", "DSM-IV Diagnosis", "DSM/ICD Diagnosis"},
         {"1.1.1 dsm-iv diagnosis #1", "1.1.2 DSM-IV Diagnosis #1", "1.1.3 DSM/ICD Diagnosis #40"}},
        {"Group Note", 3, false, kAlready, {"dsm-iv diagnosis", "DSM-IV Diagnosis", "DSM/ICD Diagnosis"},
         {"1.1.1 dsm-iv diagnosis #1", "1.1.2 DSM-IV Diagnosis #1", "1.1.3 DSM/ICD Diagnosis #40"}},
        // Positions with gaps: the row is found by its own position, and Add goes after the last.
        {"Review", 11, true, "", {"Summary", "DSM/ICD Diagnosis"}, {"1.1.2 Summary #3", "1.1.5 DSM/ICD Diagnosis #40"}},
        {"Review", 11, false, "", {"Summary", "DSM-IV Diagnosis", "DSM/ICD Diagnosis"},
         {"1.1.2 Summary #3", "1.1.5 DSM-IV Diagnosis #1", "1.1.6 DSM/ICD Diagnosis #40"}},
        // A row without a position is still the one shown, and is replaced.
        {"Review", 11, true, "", {"Summary", "DSM/ICD Diagnosis"}, {"1.1.2 Summary #3", "1.1. DSM/ICD Diagnosis #40"},
         "UPDATE DocListBar SET SectnOrder = NULL WHERE NoteType = 11 AND BarTitle = 'DSM-IV Diagnosis'"},
        // Section names compare without regard to case, as the database's names do.
        {"Intake", 2, true, "", {"Mental Status", "Risk", "DSM/ICD Diagnosis"},
         {"1.1.1 Identifying Data #7", "1.1.2 History #8", "2.1.1 Mental Status #2", "2.1.2 Risk #9",
          "2.1.3 DSM/ICD Diagnosis #40", "3.1.3 DSM-IV Diagnosis #1"},
         "UPDATE DocListBar SET BarTitle = 'dsm-iv DIAGNOSIS' WHERE NoteType = 2 AND BarLevel = 2 AND SectnOrder = 3; "
         "UPDATE DocSections SET SectnName = 'DSM/ICD DIAGNOSIS' WHERE SectnID = 40"},
        // No section rows at all: Add starts the note type's first group.
        {"Discharge", 10, false, "", {"DSM/ICD Diagnosis"}, {"1.1.1 DSM/ICD Diagnosis #40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.noteType) + (c.replace ? " Replace" : " Add"));
        // The dialog works on the same connection, so its writes fall inside this transaction.
        // Nothing commits it, and the next case doesn't see them.
        vl::db::Transaction tx(db());  // each case on the same fixture rows
        // Has to run before Open, which reads the section ID and the rows the setup may change.
        if (c.setup) db().Execute(c.setup);
        auto d = Open();
        Choose(*d, c.noteType);
        {
            // The block ends this script before the one for the second press is made, so each
            // press has its own expectations.
            ScriptedUi script;
            if (!c.message.isEmpty()) script.ExpectMessage(c.message, "Veltrane", ui::vbOK, kInfo);
            // Clicks the button instead of calling the slot, so the signal connection and the
            // enabled state are tested as well.
            QTest::mouseClick(c.replace ? d->Command1 : d->Command2, Qt::LeftButton);
        }
        EXPECT_EQ(Items(d->List2), c.list);
        EXPECT_EQ(Rows(db(), c.noteTypeId), c.rows);
        // A second press finds the new form in place.
        if (c.message.isEmpty()) {
            // Makes sense only after a change that went through. The dialog put the new title into
            // List2, so NewFormShown must stop the second press and the rows must not gain a
            // duplicate.
            ScriptedUi script;
            script.ExpectMessage(kAlready, "Veltrane", ui::vbOK, kInfo);
            QTest::mouseClick(c.replace ? d->Command1 : d->Command2, Qt::LeftButton);
            EXPECT_EQ(Rows(db(), c.noteTypeId), c.rows);
        }
    }
}

// Shows that both commands refuse when the database has no DSM/ICD section, though Form_Load
// succeeds and the buttons are enabled.
TEST_F(DsmDialogTest, RefusesWithoutTheNewSection) {
    // Deleted before Open because the ID is looked up only once, while loading.
    db().Execute("DELETE FROM DocSections WHERE SectnID = 40");
    auto d = Open();
    Choose(*d, "Intake");
    const QStringList before = Rows(db(), 2);
    ScriptedUi script;
    const QString text = "The DSM/ICD Diagnosis section is not in this database yet. Run Update DB first, then update "
                         "the note types.";
    // The same text twice, once for each button.
    script.ExpectMessage(text, "Veltrane", ui::vbOK, kInfo).ExpectMessage(text, "Veltrane", ui::vbOK, kInfo);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    QTest::mouseClick(d->Command2, Qt::LeftButton);
    EXPECT_EQ(Rows(db(), 2), before);
    EXPECT_EQ(Items(d->List2), QStringList({"Mental Status", "Risk", "DSM-IV Diagnosis"}));
}

// Covers both commands in one dialog. The failed Replace leaves DSM-IV in the list, so the Add
// after it gets past the NewFormShown check and reaches its INSERT.
TEST_F(DsmDialogTest, FailedChangesAreReportedAndLeaveTheListAsItIs) {
    auto d = Open();
    Choose(*d, "Intake");
    const QStringList before = Rows(db(), 2);
    ScriptedUi script;
    // The expected text is the command's own sentence followed by the state and message of the
    // injected error. The title is given too, as these boxes pass kDsmDialogTitle.
    script.ExpectMessage("The DSM-IV form could not be replaced. XX000, injected failure", "Veltrane", ui::vbOK,
                         ui::vbCritical | ui::vbOKOnly)
        .ExpectMessage("The DSM/ICD form could not be added. XX000, injected failure", "Veltrane", ui::vbOK,
                       ui::vbCritical | ui::vbOKOnly);
    // Armed just before the click, so the failure hits the statement of that command and not one
    // of the reads before it.
    vl::db::FailNextStatement("UPDATE DocListBar");
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    vl::db::FailNextStatement("INSERT INTO DocListBar");
    QTest::mouseClick(d->Command2, Qt::LeftButton);
    // Neither the table nor the list may show a change that failed: the dialog touches List2 only
    // after its statement succeeded.
    EXPECT_EQ(Rows(db(), 2), before);
    EXPECT_EQ(Items(d->List2), QStringList({"Mental Status", "Risk", "DSM-IV Diagnosis"}));
}

// A second connection moves the row after the dialog has read it. The dialog still looks for
// position 3 while the row is now at 4, so the UPDATE changes 0 rows without an error, and the
// user is told instead of being shown a change that didn't happen.
TEST_F(DsmDialogTest, ReplaceOfARowAnotherUserChangedSaysSoAndShowsTheGroupAgain) {
    auto d = Open();
    Choose(*d, "Intake");
    // Limited to level 2, the group on screen. The DSM-IV row in 3.1 still has position 3, so the
    // test would also notice a Replace that ignored the group.
    other().Execute("UPDATE DocListBar SET SectnOrder = 4 WHERE NoteType = 2 AND BarLevel = 2 AND BarTitle = 'DSM-IV Diagnosis'");
    ScriptedUi script;
    script.ExpectMessage("The sections of this note were changed by another user. They are shown again; nothing was "
                         "replaced.",
                         "Veltrane", ui::vbOK, kInfo);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    // The list reads the same after the reload, since position 4 still sorts behind 1 and 2.
    EXPECT_EQ(Items(d->List2), QStringList({"Mental Status", "Risk", "DSM-IV Diagnosis"}));
    EXPECT_EQ(Rows(db(), 2).filter("DSM/ICD").size(), 0);
}

// With types 6 to 9 alone the list is empty, which is no failure: Form_Load returns true but
// selects nothing, so the commands stay disabled.
TEST_F(DsmDialogTest, OnlyHiddenNoteTypesLeaveTheCommandsDisabled) {
    db().Execute("DELETE FROM NoteTypes WHERE NoteTypeID NOT IN (6, 7, 8, 9)");
    auto d = Open();
    EXPECT_EQ(d->List1->count(), 0);
    EXPECT_FALSE(d->Command1->isEnabled());
    EXPECT_FALSE(d->Command2->isEnabled());
}

// ---- from the update window ------------------------------------------------------------

class DsmFromWindowTest : public DsmDialogTest {
protected:
    // Lays out an installation for the update window: a config file naming the test database, and
    // settings with its login. This has to be in place before a test creates the window and calls
    // its Form_Load.
    void SetUp() override {
        DsmDialogTest::SetUp();
        const auto target = vl::db::ConnectionParams::Parse(database().ConnectionString());
        vl::win::DataFolders folders;
        folders.separateFolders = true;
        // One temporary folder serves for all three, so the window finds the veltrane.ini written
        // below and the real folders of the machine stay out of the test.
        folders.configFolder = folders.dataFolder = folders.scratchFolder = config.Path();
        vl::win::SetDataFoldersOverride(folders);
        vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
        settings.SetValue("Database", "Login", target.user);
        settings.SetValue("Database", "Password", target.password);
        vl::win::SetInstallSettingsOverride(settings);
        config.Write("veltrane.ini", "[SQLServer]\r\nDataSource=" + target.host.toUtf8() + "\r\nInitialCatalog=" +
                                         database().Name().toUtf8() + "\r\n");
        // Registers the factory that the window's DSM button uses; the window itself doesn't know
        // frmNewDSM.
        InstallDsmDialog();
    }
    // Takes both overrides back, so later tests don't run with this test's folders and login.
    void TearDown() override {
        vl::win::SetDataFoldersOverride(std::nullopt);
        vl::win::SetInstallSettingsOverride(std::nullopt);
        DsmDialogTest::TearDown();
    }
    vl::test::TempFolder config;
};

// Presses the button twice on one window. The second dialog must start from the first note type
// and read the rows the first dialog wrote.
TEST_F(DsmFromWindowTest, TheDsmButtonOfAnUpToDateDatabaseOpensAFreshDialogEachTime) {
    // Set before the window loads. The two asserts below check that the window then counts the
    // database as up to date and enables the button, without which the clicks would open nothing.
    db().Execute("UPDATE version_info SET version = ?, DBVersion = ?", {"12.0.5", 120005});
    frmVLSchemaLift w(QStringList{});
    w.Form_Load();
    ASSERT_EQ(w.CurrentState(), frmVLSchemaLift::State::UpToDate);
    ASSERT_TRUE(w.cmdDSM5->isEnabled());

    ScriptedUi script;
    // The handler plays the user while the dialog is open, and the value it returns is the
    // dialog's result. Both dialogs are scripted before the first click and are met in this order.
    script.ExpectDialog("frmNewDSM", [&](QDialog* dialog) {
        auto* d = qobject_cast<frmNewDSM*>(dialog);
        // EXPECT followed by a plain return, because ASSERT returns without a value and can't be
        // used in a lambda that returns an int.
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        // value(0) gives a null pointer when nothing was found, where an index would run past the
        // end of the list.
        d->List1->setCurrentItem(d->List1->findItems("Intake", Qt::MatchExactly).value(0));
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        EXPECT_EQ(Items(d->List2), QStringList({"Mental Status", "Risk", "DSM/ICD Diagnosis"}));
        QTest::mouseClick(d->Command3, Qt::LeftButton);
        return d->result();
    });
    script.ExpectDialog("frmNewDSM", [&](QDialog* dialog) {
        auto* d = qobject_cast<frmNewDSM*>(dialog);
        EXPECT_EQ(d->List1->currentItem()->text(), "Discharge");  // a fresh dialog, loaded again
        // Intake's other group still holds the old section, so that group is shown now.
        d->List1->setCurrentItem(d->List1->findItems("Intake", Qt::MatchExactly).value(0));
        // The row in 2.1 has its new title, so 3.1 is now the first group holding DSM-IV, and that
        // row is its only one.
        EXPECT_EQ(Items(d->List2), QStringList({"DSM-IV Diagnosis"}));
        EXPECT_EQ(d->BarLevel(), 3);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(w.cmdDSM5, Qt::LeftButton);
    QTest::mouseClick(w.cmdDSM5, Qt::LeftButton);
    // Exactly one: the first dialog replaced the row in 2.1, and the second only looked at 3.1.
    EXPECT_EQ(Rows(db(), 2).filter("DSM/ICD").size(), 1);
}

}  // namespace
