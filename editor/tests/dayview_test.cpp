// Every entry kind created and edited from the day view through the real editor window: the
// day view's own commands open the editor the editor installed into it.

#include "editor/tests/EditorTest.h"

#ifdef VL_EDITOR_DAY_ROAD

#include "core/apptcodes.h"
#include "editor/EditorBoxes.h"
#include "editor/dayview_road.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctMDay.h"
#include "shell/SchedulerView.h"
#include "views/day/frmsched.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vl::editor::test {
namespace {

using vl::db::Value;

// The main window as the day view sees it: a date box with the shown date.
class Host : public vl::shell::ViewHost {
public:
    // Only the date, the date box, the Add button and the task pane flag hold state here. The
    // other calls the view makes on its host do nothing, so a test reads results from the database
    // or the view, not from the host.
    Host() : box(vl::controls::ctDEdit::Kind::Date) {}
    void changeview(int) override {}
    void cycledate(int) override {}
    void ToggleTaskPane(bool v) override { pane = v; }
    bool TaskPaneVisible() const override { return pane; }
    vl::controls::ctDEdit* DateBox() override { return &box; }
    QDate CurrentDate() const override { return date; }
    void SetCurrentDate(const QDate& d) override { date = d; }
    QToolButton* AddButton() override { return &add; }
    void ChangeScheduleProvider() override {}
    void ShowProviderCaptions() override {}
    void setmenuaccess() override {}
    void ShowCheckedInList() override {}
    void RefreshCheckedInList() override {}

    // DateBox and AddButton hand out pointers to these members, so the host has to outlive the
    // view. The fixture declares host before view, which makes the language destroy it after.
    vl::controls::ctDEdit box;
    QToolButton add;
    QDate date;
    bool pane = true;
};

// Drives a real frmsched against the test database. A test selects a time or an entry, queues the
// editor's handler with ExpectEditor and then calls the view's command, which opens the editor and
// runs that handler. Results are read back from the appointments, roomschedule and AuditLog
// tables.
class DayViewTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Comes before any view command, since those commands open the editor installed here.
        // TearDown takes it out again so that it does not stay behind for the next test.
        InstallEditorForDayView();
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann"),
                    .acct = QStringLiteral("A-1"), .phoneH = QStringLiteral("5551234567")});
        room = AddRoom(QStringLiteral("Room A"));
        AddCategory(QStringLiteral("Med Eval"), 33023);
        db().Execute(QStringLiteral("INSERT INTO Events (event) VALUES ('Staff meeting')"));
        db().Execute(QStringLiteral("INSERT INTO availability (avail) VALUES ('Vacation')"));
        host.date = Day();
        host.box.SetDateValue(0);
        view = std::make_unique<vl::views::day::frmsched>(host);
        view->Load();
    }
    void TearDown() override {
        // Unwinds SetUp in reverse. Without this reset the view would live until the fixture's
        // members are destroyed, after the editor is removed and the base TearDown has run.
        view.reset();
        RemoveEditorFromDayView();
        EditorTest::TearDown();
    }
    void SelectTime(int start, int end) {
        // Items count from 1, so 0 selects none. The chosen start and end are what a new entry
        // opens with: 600 and 660 here show up in ctstart and ctend.
        view->ctMDay1->SetSelectedItem(0);
        view->ctMDay1->SetSelectedTime(start);
        view->ctMDay1->SetSelStart(start);
        view->ctMDay1->SetSelEnd(end);
    }
    // Selects the day grid's item of the entry.
    void SelectEntry(std::int32_t key) {
        // ItemExists is asked before ItemKey, so numbers with no item behind them are skipped. The
        // grid holds keys as text, hence the conversion of the entry's key.
        for (int i = 1; i <= view->ctMDay1->ItemCount(); ++i)
            if (view->ctMDay1->ItemExists(i) && view->ctMDay1->ItemKey(i) == QString::number(key)) {
                view->ctMDay1->SetSelectedItem(i);
                return;
            }
        ADD_FAILURE() << "no item for entry " << key;
    }
    // The editor the next command opens, driven by `drive`; returns the key it saved.
    void ExpectEditor(std::function<void(frmnore&)> drive) {
        // The handler runs later, when a command opens the window, so drive is captured by value.
        // Whatever drive itself refers to must still be alive at that moment, which is why tests
        // queue it and issue the command in the same scope.
        ui().ExpectDialog(QStringLiteral("frmnore"), [this, drive](QDialog* d) {
            auto* e = static_cast<frmnore*>(d);
            drive(*e);
            // Read after drive has run, because the click on OK inside drive is what saves. The
            // window's own result is then passed back as the dialog's answer.
            lastKey = e->SavedKey();
            return e->result();
        });
    }
    // Counts over the whole audit table, so the number adds up across all entries a test has
    // written so far.
    long long Audits(const QString& description) {
        return Count(QStringLiteral("SELECT count(*) FROM AuditLog WHERE LogDescription = ?"), {description});
    }

    Host host;
    std::unique_ptr<vl::views::day::frmsched> view;
    std::int32_t room = 0;
    std::int32_t lastKey = 0;
};

TEST_F(DayViewTest, PatientAppointmentCreatedAndEdited) {
    SelectTime(600, 660);
    ExpectEditor([&](frmnore& e) {
        EXPECT_EQ(e.windowTitle(), "New Appointment");
        EXPECT_EQ(e.HelpContextId(), 53);
        EXPECT_FALSE(e.ctedate->isVisible());
        // The All Day box is off limits for kind 1. AllDayAndSpins in the list tests clicks it on
        // kind 2.
        EXPECT_FALSE(e.SSCheck1->isEnabled());
        EXPECT_EQ(e.cbostatus->currentText(), "Pending");
        EXPECT_EQ(e.ctstart->TimeValue(), 600);
        EXPECT_EQ(e.ctend->TimeValue(), 660);
        e.txtpatients->setText(QStringLiteral("Smith, Ann"));
        // The text is only the name shown. The tag carries the patient's id, and the saved row's
        // patientid is checked against it below.
        e.txtpatients->SetTag(QStringLiteral("AS10001"));
        Pick(e.cborooms, QStringLiteral("Room A"));
        e.cmdOk->click();
    });
    // The queued handler fills in and closes the editor during this call, so lastKey is set by the
    // time it returns.
    view->NewEntry(1, false);
    ASSERT_GT(lastKey, 0);
    // This flag is shared program state and must be down again after the command. The category
    // test below raises it by hand to build a new-entry window.
    EXPECT_FALSE(vl::core::State().NewApptMode);
    auto rs = Row(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {lastKey});
    EXPECT_EQ(rs.Text("patientid"), "AS10001");
    EXPECT_EQ(rs.Field("dapptdate").toDate(), Day());
    // The status picked in the window is stored as a colour number. Pending is the status a new
    // entry opens with; the edit to Tentative below changes the colour and also sets BTentIco to
    // 1.
    EXPECT_EQ(rs.Int("ncolor"), vl::core::kColorPending);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE apptid = ? AND croomid = ?"), {lastKey, room}), 1);
    EXPECT_EQ(Audits(QStringLiteral("Add Appointment")), 1);

    // Copied because the edit's handler overwrites lastKey. Comparing the two afterwards shows
    // that the edit kept the row instead of writing a new one.
    const std::int32_t key = lastKey;
    SelectEntry(key);
    ExpectEditor([&](frmnore& e) {
        EXPECT_EQ(e.windowTitle(), "Edit Appointment");
        EXPECT_EQ(e.txtpatients->text(), "Smith, Ann");
        // The phone is stored as ten bare digits, 5551234567, and formatted only for display.
        EXPECT_EQ(e.lblHPhone->text(), "(555) 123-4567");
        EXPECT_EQ(e.cborooms->currentText(), "Room A");
        Pick(e.cbostatus, QStringLiteral("Tentative"));
        e.cmdOk->click();
    });
    view->mnuAEdit_Click();
    EXPECT_EQ(lastKey, key);
    rs = Row(QStringLiteral("SELECT ncolor, BTentIco FROM appointments WHERE nkeyid = ?"), {key});
    EXPECT_EQ(rs.Int("ncolor"), vl::core::kColorTentative);
    EXPECT_EQ(rs.Int("BTentIco"), 1);
    // Counted without the room, so a second booking left by the edit would show up whichever room
    // it was for.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE apptid = ?"), {key}), 1);
    EXPECT_EQ(Audits(QStringLiteral("Modify Appointment")), 1);
}

TEST_F(DayViewTest, EveryOtherKindCreatedAndEdited) {
    struct Case {
        int kind;
        // Name fills in the new entry and edit makes the change on the second opening. The columns
        // after them hold what the created row must contain.
        std::function<void(frmnore&)> name;
        std::function<void(frmnore&)> edit;
        QString text;
        std::int32_t ncolor;
        Value appttype;
        Value category;
        QString roomText;  // "" none booked
    };
    const std::vector<Case> cases = {
        {2, [](frmnore& e) { e.cboevents->setEditText(QStringLiteral("Staff meeting")); Pick(e.cborooms, QStringLiteral("Room A")); },
         [](frmnore& e) { e.txtnotes->setPlainText(QStringLiteral("bring agenda")); }, QStringLiteral("Staff meeting"),
         vl::core::kColorActivity, Value(), Value(), QStringLiteral("Staff meeting")},
        {3, [](frmnore& e) {
             // An availability entry takes no room or location, so both boxes are disabled and its
             // case expects no row in roomschedule.
             EXPECT_FALSE(e.cborooms->isEnabled());
             EXPECT_FALSE(e.cbolocation->isEnabled());
             e.cboavail->setEditText(QStringLiteral("Vacation"));
         },
         [](frmnore& e) { e.ctend->SetTimeValue(e.ctend->TimeValue() + 30); }, QStringLiteral("Vacation"),
         vl::core::kColorAvailability, Value(), Value(), QString()},
        {4, [](frmnore& e) {
             Pick(e.cbocats, QStringLiteral("Med Eval"));
             // The click handler is called directly with the picked index, so the category's
             // effects are in place before OK is clicked.
             e.cbocats_Click(e.cbocats->currentIndex());
             Pick(e.cborooms, QStringLiteral("Room A"));
         },
         [](frmnore& e) {
             // Kind 4 keeps the "New Appointment" title when reopened, unlike kind 1, whose title
             // changes to "Edit Appointment".
             EXPECT_EQ(e.windowTitle(), "New Appointment");
             EXPECT_EQ(e.HelpContextId(), 8);
             EXPECT_EQ(e.cbocats->currentText(), "Med Eval");
             e.cbolocation->setEditText(QStringLiteral("Annex"));
         },
         QStringLiteral("Med Eval"), 33023, Value(4), Value(33023), QStringLiteral("Med Eval")},
    };
    int start = 480;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SelectTime(start, start + 60);
        ExpectEditor([&](frmnore& e) {
            c.name(e);
            e.cmdOk->click();
        });
        view->NewEntry(static_cast<std::int16_t>(c.kind), false);
        const std::int32_t key = lastKey;
        ASSERT_GT(key, 0);
        auto rs = Row(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key});
        EXPECT_EQ(rs.Text("cappttext"), c.text);
        EXPECT_EQ(rs.Int("ncolor"), c.ncolor);
        // Both sides are compared as text so that one table can cover numbers and columns left
        // unset. Only kind 4 expects values here: 4 and the category's 33023.
        EXPECT_EQ(rs.Field("appttype").toText(), c.appttype.toText());
        EXPECT_EQ(rs.Field("appointment_type").toText(), c.category.toText());
        EXPECT_TRUE(rs.Field("patientid").isNull());
        EXPECT_TRUE(rs.Field("BTentIco").isNull());
        auto b = Row(QStringLiteral("SELECT croomtext FROM roomschedule WHERE apptid = ?"), {key});
        EXPECT_EQ(b.RecordCount(), c.roomText.isEmpty() ? 0 : 1);
        if (!c.roomText.isEmpty()) {
            EXPECT_EQ(b.Text("croomtext"), c.roomText);
        }

        SelectEntry(key);
        ExpectEditor([&](frmnore& e) {
            c.edit(e);
            e.cmdOk->click();
        });
        view->mnuAEdit_Click();
        EXPECT_EQ(lastKey, key);
        // The three edits change different fields, so the check they share is the user id stamped
        // on the row.
        EXPECT_EQ(Row(QStringLiteral("SELECT lastmodifieduid FROM appointments WHERE nkeyid = ?"), {key}).Text("lastmodifieduid"),
                  "P1");
        // Starts are 480, 600 and 720, each entry an hour long. The edit of kind 3 stretches 600
        // to 660 out to 690, still clear of the next start at 720, so no two entries overlap.
        start += 120;
    }
    EXPECT_EQ(Audits(QStringLiteral("Add Appointment")), 3);
    EXPECT_EQ(Audits(QStringLiteral("Modify Appointment")), 3);
}

TEST_F(DayViewTest, CategoryOfTheSelectedBlockIsPresetAndCancelDropsTheTime) {
    Entry block;
    block.text = QStringLiteral("Med Eval");
    block.ncolor = 33023;
    // With the same number in ncolor and category, the row looks like the one kind 4 writes in the
    // test above.
    block.appttype = 4;
    block.category = 33023;
    block.start = 480;
    block.end = 720;
    const std::int32_t key = AddAppt(block);
    // AddAppt writes straight to the database, so the grid must be reloaded before SelectEntry can
    // find the item. Entries created through NewEntry are found without this.
    view->LoadDayView();
    SelectEntry(key);
    // Building the window directly skips the view's command, so the kind and the new-entry flag
    // are set by hand, before the constructor runs.
    vl::core::State().EditorEntryKind = 1;
    vl::core::State().NewApptMode = true;
    {
        frmnore e;
        EXPECT_EQ(e.cboapttype->currentText(), "Med Eval");
    }
    // Lowered again so that the view's own command below starts from the normal state.
    vl::core::State().NewApptMode = false;
    SelectTime(600, 660);
    ExpectEditor([](frmnore& e) { e.cmdcancel->click(); });
    view->NewEntry(1, false);
    // A negative time means none is selected. The one appointment left is the block itself, so the
    // cancelled entry wrote nothing.
    EXPECT_LT(view->ctMDay1->SelectedTime(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
}

}  // namespace
}  // namespace vl::editor::test

#endif
