// The task editor driven headless against the real server: adding and editing, what it
// stores for priorities, notes and due dates, and the writes that fail or find the task
// gone.

#include "views/day/tests/todo_fixture.h"

#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/db/Connection.h"
#include "views/day/w_Item.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::views::day::test {

using vl::controls::DateToSerial;
using vl::core::State;
using vl::db::Value;

class ToDoEditorTest : public ToDoTest {
protected:
    // The editor as the list opens it, on a task (-1: a new one).
    std::unique_ptr<w_Item> Open(std::int32_t taskId) {
        // The dialog takes the task id from the shared state, not from an argument, so this has to
        // be set before it is constructed.
        State().ToDoTaskId = taskId;
        reloads = 0;
        return std::make_unique<w_Item>(Shown(), [this] { ++reloads; });
    }
    // The dialog's callback holds a pointer to the fixture, so the dialog must not outlive it;
    // each test keeps it in a local variable.
    int reloads = 0;
};

TEST_F(ToDoEditorTest, ANewTaskBelongsToTheShownProviderAndDateAndStartsOpen) {
    auto d = Open(-1);
    EXPECT_EQ(d->windowTitle(), "Add To Do");
    EXPECT_EQ(d->lbldate->text(), "03/20/2024");  // the main window's date, not today
    EXPECT_TRUE(d->option1->isChecked());
    d->txtTaskDesc->setText("Call pharmacy");
    d->btnOK->click();

    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(reloads, 1);
    vl::db::Recordset rs = db().Query("SELECT * FROM ToDo");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("ToDo"), "Call pharmacy");
    EXPECT_EQ(rs.Int("Priority"), 1);
    EXPECT_EQ(rs.Text("ClinicianId"), "P1");
    EXPECT_EQ(rs.Field("DateEntered").toDate(), Shown());
    // An untouched due date box and empty notes are stored as NULL, not as a zero date or an empty
    // string.
    EXPECT_TRUE(rs.Field("datedue").isNull());
    EXPECT_TRUE(rs.Field("Notes").isNull());
    EXPECT_EQ(rs.Int("Completed"), 0);
}

TEST_F(ToDoEditorTest, TheDescriptionRefusesTheSeparatorsTypedOrPastedAndTheNotesTakeThem) {
    auto d = Open(-1);
    QTest::keyClicks(d->txtTaskDesc, "a\"b*c;d|e");
    EXPECT_EQ(d->txtTaskDesc->text(), "abcde");
    // insert() puts in several characters at once, as a paste does. From "; f|g" the semicolon and
    // the bar are dropped and the space stays, so " fg" is appended to "abcde".
    d->txtTaskDesc->insert("; f|g");
    EXPECT_EQ(d->txtTaskDesc->text(), "abcde fg");
    QTest::keyClicks(d->txtnotes, "x;y|z\"*");
    EXPECT_EQ(d->txtnotes->toPlainText(), "x;y|z\"*");
    d->btnOK->click();
    vl::db::Recordset rs = db().Query("SELECT ToDo, Notes FROM ToDo");
    EXPECT_EQ(rs.Text("ToDo"), "abcde fg");
    EXPECT_EQ(rs.Text("Notes"), "x;y|z\"*");
}

TEST_F(ToDoEditorTest, OkWithoutADescriptionWarnsAndWritesNothing) {
    auto d = Open(-1);
    // Spaces alone count as no description, so the check cannot be a plain test for an empty
    // string.
    d->txtTaskDesc->setText("   ");
    ui().ExpectMessage("No item entered!", "Warning", vl::ui::vbOK, vl::ui::vbExclamation);
    d->btnOK->click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(TaskCount(), 0);
    EXPECT_EQ(reloads, 0);
}

TEST_F(ToDoEditorTest, PrioritiesOpenAsTheListShowsThemAndOneIsRequired) {
    struct Case {
        // Held as a Value so that NULL can be one of the stored priorities.
        Value stored;
        const char* option;   // "" none
        long long saved;      // -1: OK refuses until one is chosen
    };
    // A stored 5 opens as Option4 and OK writes it back as 4, even if the user changed nothing. 0,
    // NULL and -2 check no button, so these tasks cannot be saved until a priority is chosen.
    const Case cases[] = {
        {1, "option1", 1}, {2, "Option2", 2}, {3, "Option3", 3}, {4, "Option4", 4},
        {5, "Option4", 4}, {0, "", -1},       {Value(), "", -1}, {-2, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + c.stored.toText().toStdString());
        const std::int32_t id = AddTask({.text = "Task", .priority = c.stored});
        auto d = Open(id);
        EXPECT_EQ(d->windowTitle(), "Edit To Do");
        // The expected button is found by its object name and case matters: "option1" is spelled
        // with a small o, unlike the other three. An empty option matches none of them, so all
        // four must be unchecked.
        for (QRadioButton* b : {d->option1, d->Option2, d->Option3, d->Option4})
            EXPECT_EQ(b->isChecked(), b->objectName() == QLatin1String(c.option)) << b->objectName().toStdString();
        if (c.saved < 0) {
            ui().ExpectMessage("No priority selected!", "Warning", vl::ui::vbOK, vl::ui::vbExclamation);
            d->btnOK->click();
            EXPECT_NE(d->result(), QDialog::Accepted);
            // Compared as a Value, so that a NULL priority must still be NULL after the refusal
            // and not have turned into 0.
            EXPECT_EQ(Stored(id).Field("Priority"), c.stored);
            // The refusal leaves the dialog usable: choosing a priority in the same dialog and
            // pressing OK again saves it.
            d->Option3->click();
            d->btnOK->click();
            EXPECT_EQ(Stored(id).Int("Priority"), 3);
        } else {
            d->btnOK->click();
            EXPECT_EQ(Stored(id).Int("Priority"), c.saved);
        }
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST_F(ToDoEditorTest, EditingWritesTheFieldsAndClearedNotesAndDueDateBecomeNull) {
    const std::int32_t id = AddTask({.text = "Old text", .priority = 2, .due = QDate(2024, 4, 1), .notes = "old notes"});
    auto d = Open(id);
    EXPECT_EQ(d->txtTaskDesc->text(), "Old text");
    EXPECT_EQ(d->txtnotes->toPlainText(), "old notes");
    EXPECT_EQ(d->ctDEditComp->Text(), "04/01/2024");
    EXPECT_EQ(d->lbldate->text(), "03/01/2024");
    d->txtTaskDesc->setText("New text");
    d->txtnotes->clear();
    // Setting -1 empties the date box, which is then saved as NULL.
    d->ctDEditComp->SetValue(-1);
    d->Option4->click();
    d->btnOK->click();
    EXPECT_EQ(reloads, 1);
    vl::db::Recordset rs = Stored(id);
    EXPECT_EQ(rs.Text("ToDo"), "New text");
    EXPECT_EQ(rs.Int("Priority"), 4);
    EXPECT_TRUE(rs.Field("Notes").isNull());
    EXPECT_TRUE(rs.Field("datedue").isNull());
    // An edit keeps the day the task was entered, 2024-03-01, although the dialog was opened with
    // the shown date 2024-03-20.
    EXPECT_EQ(rs.Field("DateEntered").toDate(), QDate(2024, 3, 1));
}

TEST_F(ToDoEditorTest, DueDatesAreTypedAndShownInTheSystemsDateOrder) {
    struct Case {
        int order;
        const char* typed;
    };
    // May 4 is used because both numbers are valid months: if day and month were swapped, the text
    // would still parse and give April 5, which the stored date would reveal.
    for (const Case& c : {Case{0, "05/04/2024"}, Case{1, "04/05/2024"}, Case{2, "2024/05/04"}}) {
        SCOPED_TRACE(c.order);
        State().DateOrder = static_cast<std::int16_t>(c.order);
        // Only the due date is given. The default text and priority of Task are enough for OK to
        // accept the entry.
        const std::int32_t id = AddTask({.due = QDate(2024, 5, 4)});
        auto d = Open(id);
        EXPECT_EQ(d->ctDEditComp->Text(), c.typed);
        // Emptied first, so that the saved date can come only from the typed text and not from the
        // value that was loaded.
        d->ctDEditComp->SetValue(-1);
        d->ctDEditComp->SetText(c.typed);
        d->btnOK->click();
        EXPECT_EQ(Stored(id).Field("datedue").toDate(), QDate(2024, 5, 4));
    }
}

TEST_F(ToDoEditorTest, AZeroDueDateOpensAsNoDueDate) {
    for (const QDate& zero : {QDate(1899, 12, 30), QDate(1900, 1, 1)}) {
        const std::int32_t id = AddTask({.due = zero});
        auto d = Open(id);
        EXPECT_EQ(d->ctDEditComp->Text(), "");
        // OK without touching the box replaces the stored zero date with NULL.
        d->btnOK->click();
        EXPECT_TRUE(Stored(id).Field("datedue").isNull());
    }
}

TEST_F(ToDoEditorTest, ATaskGoneBeforeOpeningCanOnlyBeCancelled) {
    const std::int32_t id = AddTask({});
    other().Execute("DELETE FROM ToDo WHERE TaskId = ?", {id});
    // Scripted before Open because the task is loaded while the dialog is being built. The text
    // ends in a space where the database's reason would follow; a missing row gives no reason.
    ui().ExpectMessage("Unable to load Task. Another user may have deleted this task. ", "Error", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    auto d = Open(id);
    EXPECT_FALSE(d->btnOK->isEnabled());
    EXPECT_EQ(TaskCount(), 0);
}

TEST_F(ToDoEditorTest, AnUnreadableTaskIsReportedWithTheReason) {
    const std::int32_t id = AddTask({});
    // Armed after AddTask, so that the failure hits the dialog's own read. Its text, "injected
    // failure", is what the message must carry as the reason.
    vl::db::FailNextStatement("FROM ToDo WHERE TaskId");
    ui().ExpectMessage("Unable to load Task. Another user may have deleted this task. injected failure", "Error",
                       vl::ui::vbOK, vl::ui::vbExclamation);
    auto d = Open(id);
    EXPECT_FALSE(d->btnOK->isEnabled());
}

TEST_F(ToDoEditorTest, ATaskGoneAfterOpeningKeepsTheDialogAndItsEntries) {
    const std::int32_t id = AddTask({.text = "Soon gone"});
    auto d = Open(id);
    d->txtTaskDesc->setText("My edit");
    // The row vanishes between load and save. An UPDATE that matches no row is no database error,
    // so the dialog has to notice it by itself, and the message gives no reason.
    other().Execute("DELETE FROM ToDo WHERE TaskId = ?", {id});
    ui().ExpectMessage("Error saving task. Try again. ", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    d->btnOK->click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->txtTaskDesc->text(), "My edit");
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(TaskCount(), 0);
}

TEST_F(ToDoEditorTest, FailedWritesAreReportedAndOkCanBeTriedAgain) {
    struct Case {
        bool add;
        const char* statement;
        const char* message;
    };
    for (const Case& c : {Case{true, "INSERT INTO ToDo", "Error adding task. Try again. injected failure"},
                          Case{false, "UPDATE ToDo", "Error saving task. Try again. injected failure"}}) {
        SCOPED_TRACE(c.message);
        // Clears the row the previous case saved, so that the final count of 1 speaks for this
        // case alone.
        db().Execute("DELETE FROM ToDo");
        const std::int32_t id = c.add ? -1 : AddTask({.text = "Before"});
        auto d = Open(id);
        d->txtTaskDesc->setText("After");
        // Fails one statement only; the second click on OK below therefore goes through.
        vl::db::FailNextStatement(c.statement);
        ui().ExpectMessage(c.message, "Error", vl::ui::vbOK, vl::ui::vbExclamation);
        d->btnOK->click();
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(d->txtTaskDesc->text(), "After");
        EXPECT_EQ(db().Query("SELECT count(*) FROM ToDo WHERE ToDo = 'After'").Field(0).toInt(), 0);
        d->btnOK->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(db().Query("SELECT count(*) FROM ToDo WHERE ToDo = 'After'").Field(0).toInt(), 1);
        // One row in both cases: the retried insert did not add a second task, and the retried
        // edit changed the existing one.
        EXPECT_EQ(TaskCount(), 1);
    }
}

TEST_F(ToDoEditorTest, CancelWritesNothing) {
    const std::int32_t id = AddTask({.text = "Kept as is"});
    auto d = Open(id);
    d->txtTaskDesc->setText("Changed");
    d->btnCancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(Stored(id).Text("ToDo"), "Kept as is");
    EXPECT_EQ(reloads, 0);
}

TEST_F(ToDoEditorTest, TheCalendarTogglesFillsTheBoxAndHidesWhenTheFocusMovesOn) {
    auto d = Open(-1);
    d->show();
    // isHidden() reports the calendar's own hidden flag, so the check does not depend on the
    // window really being on a screen.
    EXPECT_TRUE(d->ctDateCDrop->isHidden());
    d->ctDEditComp_DropDown();
    EXPECT_FALSE(d->ctDateCDrop->isHidden());
    d->ctDEditComp_DropDown();
    EXPECT_TRUE(d->ctDateCDrop->isHidden());

    // Opened on a box that holds a date, the calendar shows that date; a pick fills the box.
    d->ctDEditComp->SetDateValue(DateToSerial(QDate(2024, 6, 10)));
    d->ctDEditComp_DropDown();
    EXPECT_EQ(d->ctDateCDrop->PickedDate(), DateToSerial(QDate(2024, 6, 10)));
    auto* calendar = d->ctDateCDrop->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(QDate(2024, 6, 21));
    // setSelectedDate() does not emit clicked, so the test emits it to stand for the user's pick.
    emit calendar->clicked(QDate(2024, 6, 21));
    EXPECT_EQ(d->ctDEditComp->DateValue(), DateToSerial(QDate(2024, 6, 21)));
    EXPECT_TRUE(d->ctDateCDrop->isHidden());

    for (QWidget* w : std::initializer_list<QWidget*>{d->txtTaskDesc, d->txtnotes, d->Option3}) {
        // Reopened on each pass, since the focus change of the previous pass has hidden the
        // calendar.
        d->ctDEditComp_DropDown();
        ASSERT_FALSE(d->ctDateCDrop->isHidden());
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        // The event is sent straight to the widget, so its focus handling runs even where the
        // window cannot become the active one.
        QApplication::sendEvent(w, &focus);
        EXPECT_TRUE(d->ctDateCDrop->isHidden()) << w->objectName().toStdString();
    }
}

TEST_F(ToDoEditorTest, SpinMovesTheDueDateAndAnInvalidEntryEmptiesTheBox) {
    auto d = Open(-1);
    d->ctDEditComp->SetDateValue(DateToSerial(QDate(2024, 2, 28)));
    // Direction 0 goes a day forward and 1 a day back: 02/28 to 02/29 to 03/01, then back to
    // 02/29.
    d->ctDEditComp_Spin(0);
    d->ctDEditComp_Spin(0);
    EXPECT_EQ(d->ctDEditComp->Text(), "03/01/2024");  // over the leap day
    d->ctDEditComp_Spin(1);
    EXPECT_EQ(d->ctDEditComp->Text(), "02/29/2024");
    d->ctDEditComp_InvalidEntry();
    EXPECT_EQ(d->ctDEditComp->Text(), "");
    d->txtTaskDesc->setText("No date");
    d->btnOK->click();
    // The emptied box is saved as no due date; the date that was there before the invalid entry
    // does not come back.
    EXPECT_TRUE(db().Query("SELECT datedue FROM ToDo").Field(0).isNull());
}

TEST_F(ToDoEditorTest, HelpAsksForTheEditorsTopic) {
    auto d = Open(-1);
    d->cmdHelp->click();
    ASSERT_EQ(ui().Helps().size(), 1);
    EXPECT_EQ(ui().Helps().front().context, 172);
}

}  // namespace vl::views::day::test
