// The task list against the real server: what it lists and how, the tick, the delete, the
// menu rules of each access level, and another user deleting a task meanwhile.

#include "views/day/tests/todo_fixture.h"

#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "views/day/w_Item.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QCoreApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace vl::views::day::test {

using vl::core::State;
using vl::db::Value;

namespace {

// One row as the list should show it. The due date is given in both orders so that one table of
// rows serves each date order setting.
struct Expected {
    QString task;
    QString priority;
    int done;
    QString dueMdy;  // month-first text
    QString dueDmy;  // day-first text
    QString note;
};

}  // namespace

// Compares what the list shows with what the table holds. State that affects loading has to be set
// before the first call of List(), which builds and loads it. Changes made through other() stand
// for another user and appear in the list only after a reload, so several tests use such a row to
// tell a reload from a change made in place.
class ToDoListTest : public ToDoTest {
protected:
    // Tasks of every kind the list must cope with, added in this order.
    void AddFixtureTasks() {
        // The note holds a semicolon, which must arrive in the row's note unharmed. Completed is
        // NULL here and has to show as not done.
        AddTask({.text = "Call insurer", .priority = 5, .completed = Value(), .due = QDate(2024, 4, 5),
                 .notes = "Ask for Ms. Ray; ext. 12"});
        AddTask({.text = "Sign notes", .priority = 4, .completed = 1});
        // This due date and the one of the next task count as no date, so their due cells stay
        // empty.
        AddTask({.text = "Order forms", .priority = 3, .completed = 0, .due = QDate(1899, 12, 30)});
        AddTask({.text = "Team meeting", .priority = 2, .completed = 0, .due = QDate(1900, 1, 1)});
        AddTask({.text = "File reports", .priority = 1, .completed = 1, .due = QDate(2024, 12, 1)});
        AddTask({.text = "Priority zero", .priority = 0, .completed = 0});
        // An empty note is treated like a missing one: no note text and no mark on the row.
        AddTask({.text = "Priority none", .priority = Value(), .completed = Value(), .notes = ""});
        AddTask({.text = "Priority seven", .priority = 7, .completed = 0});
        // The provider is matched without regard to case, so "p1" is listed for P1, while the P2
        // task below is left out.
        AddTask({.text = "Case of the id", .priority = 3, .clinician = "p1"});
        AddTask({.text = "Not mine", .priority = 5, .clinician = "P2"});
    }

    void ExpectRows(const std::vector<Expected>& expected, int dateOrder) {
        vl::controls::ctList& l = Rows();
        // Has to be the fatal kind: with a differing count the loop would read past the end of the
        // expected rows.
        ASSERT_EQ(l.ListCount(), static_cast<int>(expected.size())) << "date order " << dateOrder;
        for (int r = 0; r < l.ListCount(); ++r) {
            const Expected& e = expected[r];
            SCOPED_TRACE(("row " + QString::number(r) + " " + e.task + ", date order " + QString::number(dateOrder)).toStdString());
            // Column 1 is the tick, so it has no text; its state is read with CellCheck below.
            EXPECT_EQ(l.CellText(r, 1), "");
            EXPECT_EQ(l.CellText(r, 2), e.task);
            EXPECT_EQ(l.CellText(r, 3), e.priority);
            // Orders 1 and 2 both give day-first text in the list. The editor differs here, as it
            // shows order 2 year-first.
            EXPECT_EQ(l.CellText(r, 4), dateOrder == 0 ? e.dueMdy : e.dueDmy);
            EXPECT_EQ(l.CellCheck(r, 1), e.done);
            EXPECT_EQ(l.RowNote(r), e.note);
            EXPECT_EQ(l.RowNoteMark(r), e.note.isEmpty() ? 0 : 15);
            // Ticking, editing and deleting find their task by this id, so a row that carried
            // another row's id would change the wrong task.
            const std::int32_t id = l.RowData(r);
            EXPECT_EQ(Stored(id).Text("ToDo"), e.task) << "RowData names the task";
        }
        // Loading leaves no row selected.
        EXPECT_EQ(l.ListIndex(), -1);
    }
};

TEST_F(ToDoListTest, ListsTheShownProvidersTasksMostUrgentFirstInEachDateOrder) {
    AddFixtureTasks();
    // Sorted by the priority shown, not by the stored number: 7 counts as Low and comes last,
    // after 1, 0 and NULL. Rows with the same label keep the order in which they were added, as
    // "Order forms" and "Case of the id" do.
    const std::vector<Expected> all = {
        {"Call insurer", "Urgent", 0, "04/05/2024", "05/04/2024", "Ask for Ms. Ray; ext. 12"},
        {"Sign notes", "Urgent", 1, "", "", ""},
        {"Order forms", "High", 0, "", "", ""},
        {"Case of the id", "High", 0, "", "", ""},
        {"Team meeting", "Medium", 0, "", "", ""},
        {"File reports", "Low", 1, "12/01/2024", "01/12/2024", ""},
        {"Priority zero", "Low", 0, "", "", ""},
        {"Priority none", "Low", 0, "", "", ""},
        {"Priority seven", "Low", 0, "", "", ""},
    };
    for (int order : {0, 1, 2}) {
        State().DateOrder = static_cast<std::int16_t>(order);
        // The date order is applied while loading, so each pass loads again. The count must stay
        // at nine, which also shows that a reload replaces the rows and does not append to them.
        List().LoadToDo();
        ExpectRows(all, order);
    }
}

TEST_F(ToDoListTest, RollOverHidesDoneTasksAndKeepsOpenOnesWhoseCompletedIsNull) {
    AddFixtureTasks();
    // Set before List(), so that the first load already filters. "Sign notes" and "File reports"
    // are done and drop out, which leaves seven of nine. A bare Completed = 0 condition in SQL
    // would also lose the tasks whose Completed is NULL.
    State().TaskRollOver = true;
    List();
    ExpectRows({
                   {"Call insurer", "Urgent", 0, "04/05/2024", "05/04/2024", "Ask for Ms. Ray; ext. 12"},
                   {"Order forms", "High", 0, "", "", ""},
                   {"Case of the id", "High", 0, "", "", ""},
                   {"Team meeting", "Medium", 0, "", "", ""},
                   {"Priority zero", "Low", 0, "", "", ""},
                   {"Priority none", "Low", 0, "", "", ""},
                   {"Priority seven", "Low", 0, "", "", ""},
               },
               0);
}

TEST_F(ToDoListTest, ASeparatorInAStoredTaskStaysInItsOwnCell) {
    AddTask({.text = "Labs; then call", .priority = 2, .due = QDate(2024, 5, 6)});
    List();
    ASSERT_EQ(Rows().ListCount(), 1);
    // If the semicolon were taken for a column break, "then call" would land in the priority cell
    // and push the rest along, so the next two cells are checked as well.
    EXPECT_EQ(Rows().CellText(0, 2), "Labs; then call");
    EXPECT_EQ(Rows().CellText(0, 3), "Medium");
    EXPECT_EQ(Rows().CellText(0, 4), "05/06/2024");
}

TEST_F(ToDoListTest, AFailedLoadIsReportedAndLeavesAnEmptyList) {
    AddTask({});
    List();
    ASSERT_EQ(Rows().ListCount(), 1);
    // Armed after a good load, so that the list has a row to lose: after a failed load it must be
    // empty and not show old tasks.
    vl::db::FailNextStatement("FROM ToDo");
    ui().ExpectMessage("Error loading tasks. injected failure", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    List().LoadToDo();
    EXPECT_EQ(Rows().ListCount(), 0);
}

TEST_F(ToDoListTest, TickingStoresDoneAndOpenWithoutReloading) {
    State().TaskRollOver = true;
    const std::int32_t id = AddTask({.completed = Value()});
    List();
    // Would turn up after a reload. Since roll-over would also drop the ticked task on a reload,
    // the single unchanged row below proves that none took place.
    other().Execute("INSERT INTO ToDo (ToDo, Priority, ClinicianId) VALUES ('Added meanwhile', 3, 'P1')");

    Tick(RowOf(id), true);
    EXPECT_EQ(Stored(id).Int("Completed"), 1);
    // Still listed although done, and the task added meanwhile waits for the next load.
    EXPECT_EQ(Rows().ListCount(), 1);
    EXPECT_EQ(Rows().CellCheck(0, 1), 1);

    Tick(RowOf(id), false);
    // Unticking stores 0, not the NULL the task started with.
    EXPECT_EQ(Stored(id).Int("Completed"), 0);
    EXPECT_EQ(Rows().ListCount(), 1);
}

TEST_F(ToDoListTest, TickingATaskAnotherUserDeletedTellsSoAndReloads) {
    const std::int32_t gone = AddTask({.text = "Gone soon"});
    const std::int32_t kept = AddTask({.text = "Kept"});
    List();
    other().Execute("DELETE FROM ToDo WHERE TaskId = ?", {gone});
    ui().ExpectMessage("Error editing task status. Another user may have deleted this task. ", "Error", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    // The update finds no row, so the list reports it without a database reason and loads again.
    Tick(RowOf(gone), true);
    EXPECT_EQ(Rows().ListCount(), 1);
    EXPECT_EQ(RowOf(gone), -1);
    // After the reload the kept task has moved up to the place of the vanished one; the tick must
    // not have been applied to it.
    EXPECT_EQ(Stored(kept).Int("Completed"), 0);
}

TEST_F(ToDoListTest, AClickOnTheTickBoxOfAVanishedTaskReloadsOnceTheClickIsDone) {
    // Priority 4 puts this task above the kept one, so after the reload another task lies where
    // the click was made.
    const std::int32_t gone = AddTask({.text = "Gone soon", .priority = 4});
    const std::int32_t kept = AddTask({.text = "Kept", .priority = 1});
    List().show();
    // A real mouse click needs a window that is laid out, or the position of the tick box worked
    // out below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&List()));
    auto* view = Rows().findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    // The tree counts columns from 0 while ctList counts from 1, so this is the tick column that
    // CellCheck calls 1.
    opt.rect = view->visualRect(view->model()->index(RowOf(gone), 0));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view).center();

    other().Execute("DELETE FROM ToDo WHERE TaskId = ?", {gone});
    ui().ExpectMessage("Error editing task status. Another user may have deleted this task. ", "Error", vl::ui::vbOK);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box);
    // The reload waits until the click has been handled, because it removes the very item the view
    // is still working on. It runs here, from the event loop.
    QCoreApplication::processEvents();
    ASSERT_EQ(Rows().ListCount(), 1);
    EXPECT_EQ(Rows().RowData(0), kept);
    EXPECT_EQ(Stored(kept).Int("Completed"), 0);
}

TEST_F(ToDoListTest, AFailedTickIsReportedAndTheListShowsTheStoredStateAgain) {
    const std::int32_t id = AddTask({});
    List();
    vl::db::FailNextStatement("UPDATE ToDo");
    ui().ExpectMessage("Error editing task status. injected failure", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    // The box is already ticked on screen when the update fails, so the list has to take the tick
    // back to match the stored 0.
    Tick(RowOf(id), true);
    EXPECT_EQ(Stored(id).Int("Completed"), 0);
    ASSERT_EQ(Rows().ListCount(), 1);
    EXPECT_EQ(Rows().CellCheck(0, 1), 0);
}

TEST_F(ToDoListTest, AtReadOnlyAccessATickIsNotTakenAndNothingIsStored) {
    State().SchedulerAccess = 1;
    const std::int32_t open = AddTask({.text = "Open", .completed = 0});
    const std::int32_t done = AddTask({.text = "Done", .completed = 1});
    List();
    // The box can still be ticked at this level, as Tick requires; the list puts the old state
    // back and stores nothing. Both directions are tried.
    Tick(RowOf(open), true);
    Tick(RowOf(done), false);
    EXPECT_EQ(Rows().CellCheck(RowOf(open), 1), 0);
    EXPECT_EQ(Rows().CellCheck(RowOf(done), 1), 1);
    EXPECT_EQ(Stored(open).Int("Completed"), 0);
    EXPECT_EQ(Stored(done).Int("Completed"), 1);
}

TEST_F(ToDoListTest, DeleteAnsweredNoChangesNothing) {
    const std::int32_t id = AddTask({});
    List();
    Rows().SetListIndex(0);
    // The third argument is the answer the script gives, the fourth the buttons the message must
    // offer.
    ui().ExpectMessage("Are you sure you want to delete this item?", "Delete Item", vl::ui::vbNo, vl::ui::vbYesNo);
    List().mnuTDelete->trigger();
    EXPECT_FALSE(Stored(id).Eof());
    EXPECT_EQ(Rows().ListCount(), 1);
}

TEST_F(ToDoListTest, DeleteAnsweredYesRemovesTheTaskAndItsRowWithoutReloading) {
    const std::int32_t first = AddTask({.text = "First", .priority = 4});
    const std::int32_t second = AddTask({.text = "Second", .priority = 1});
    List();
    // A reload would bring this task in and make two rows. The single row left below shows that
    // only the deleted one was taken out.
    other().Execute("INSERT INTO ToDo (ToDo, Priority, ClinicianId) VALUES ('Added meanwhile', 3, 'P1')");
    Rows().SetListIndex(RowOf(first));
    ui().ExpectMessage("Are you sure you want to delete this item?", "Delete Item", vl::ui::vbYes, vl::ui::vbYesNo);
    List().mnuTDelete->trigger();
    EXPECT_TRUE(Stored(first).Eof());
    ASSERT_EQ(Rows().ListCount(), 1);
    EXPECT_EQ(Rows().RowData(0), second);
}

TEST_F(ToDoListTest, AFailedDeleteIsReportedAndTheRowStays) {
    const std::int32_t id = AddTask({});
    List();
    Rows().SetListIndex(0);
    vl::db::FailNextStatement("DELETE FROM ToDo");
    // The two messages are expected in this order: the question first, then the error once the
    // delete has been tried.
    ui().ExpectMessage("Are you sure you want to delete this item?", "Delete Item", vl::ui::vbYes)
        .ExpectMessage("Error deleting task. injected failure", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    List().mnuTDelete->trigger();
    EXPECT_FALSE(Stored(id).Eof());
    ASSERT_EQ(Rows().ListCount(), 1);
    // After a failed delete the row keeps its id, so the user can try the delete again.
    EXPECT_EQ(Rows().RowData(0), id);
}

TEST_F(ToDoListTest, DeletingATaskAnotherUserDeletedTellsSoAndReloads) {
    const std::int32_t gone = AddTask({.text = "Gone", .priority = 4});
    const std::int32_t kept = AddTask({.text = "Kept", .priority = 1});
    List();
    Rows().SetListIndex(RowOf(gone));
    other().Execute("DELETE FROM ToDo WHERE TaskId = ?", {gone});
    ui().ExpectMessage("Are you sure you want to delete this item?", "Delete Item", vl::ui::vbYes)
        .ExpectMessage("Error deleting task. Another user may have deleted this task. ", "Error", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    // Unlike a failed statement, a delete that finds no task ends in a reload, which removes the
    // stale row.
    List().mnuTDelete->trigger();
    ASSERT_EQ(Rows().ListCount(), 1);
    EXPECT_EQ(Rows().RowData(0), kept);
}

TEST_F(ToDoListTest, EditAndDeleteNeedACurrentRow) {
    AddTask({});
    List();
    // Nothing selected: the commands do nothing (an unexpected message or dialog would fail).
    List().mnuTEdit_Click();
    // The handlers are called directly, because trigger() does nothing on a disabled action and
    // the test would then pass without reaching their own check for a current row.
    List().mnuTDelete_Click();
    List().mnuToDo_Opening();
    // Opening the menu sets both commands by whether a row is current, so it is called again after
    // the selection below.
    EXPECT_FALSE(List().mnuTEdit->isEnabled());
    EXPECT_FALSE(List().mnuTDelete->isEnabled());
    Rows().SetListIndex(0);
    List().mnuToDo_Opening();
    EXPECT_TRUE(List().mnuTEdit->isEnabled());
    EXPECT_TRUE(List().mnuTDelete->isEnabled());
}

TEST_F(ToDoListTest, MenuAndMouseFollowTheAccessLevel) {
    struct Case {
        int level;
        bool menuShown, deleteShown, editOnSelect, deleteOnSelect, rightClickMenu;
    };
    // At level 1 the delete command still counts as visible, but the whole menu is hidden. Level 2
    // may edit but not delete, and level 3 may do both.
    const Case cases[] = {
        {1, false, true, false, false, false},
        {2, true, false, true, false, true},
        {3, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        State().SchedulerAccess = static_cast<std::int16_t>(c.level);
        AddTask({.text = "Level " + QString::number(c.level)});
        // A list of its own for each level, built after the level is set, since the fixture's list
        // would be kept from the first pass.
        frmtodo list([] { return Shown(); });
        list.LoadToDo();
        EXPECT_EQ(list.mnuToDo->menuAction()->isVisible(), c.menuShown);
        EXPECT_EQ(list.mnuTDelete->isVisible(), c.deleteShown);

        // Both are switched off by hand, so that a command found enabled afterwards can only have
        // been enabled by the selection change.
        list.mnuTEdit->setEnabled(false);
        list.mnuTDelete->setEnabled(false);
        list.ctList1->SetListIndex(0);  // raises the selection change
        EXPECT_EQ(list.mnuTEdit->isEnabled(), c.editOnSelect);
        EXPECT_EQ(list.mnuTDelete->isEnabled(), c.deleteOnSelect);

        if (c.rightClickMenu) {
            ui().ExpectMenu([&](QMenu* menu) -> QAction* {
                EXPECT_EQ(menu, list.mnuToDo);
                EXPECT_TRUE(list.mnuTEdit->isEnabled());
                // Closes the menu without choosing a command.
                return nullptr;
            });
        }
        list.ctList1_RightClick();
        // A read-only user opens no editor by double-click.
        if (c.level == 1) list.ctList1_DblClick();
        // Nothing scripted is left over, which proves that the menu really opened at levels 2 and
        // 3. At level 1 nothing was scripted.
        EXPECT_EQ(ui().Pending(), 0);
    }
}

TEST_F(ToDoListTest, DoubleClickOpensTheEditorOnThatTask) {
    AddTask({.text = "Other", .priority = 4});
    const std::int32_t id = AddTask({.text = "Review chart", .priority = 1});
    List();
    Rows().SetListIndex(RowOf(id));
    // The callback runs while the editor is open, and its return value becomes the dialog's
    // result. It has to be registered before the double-click, which returns only after the dialog
    // has closed.
    ui().ExpectDialog("w_Item", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Edit To Do");
        // "Other" is Urgent and holds the first row, so an editor that opened the top task instead
        // of the selected one would show the wrong text.
        EXPECT_EQ(d->findChild<QLineEdit*>("txtTaskDesc")->text(), "Review chart");
        return int(QDialog::Rejected);
    });
    List().ctList1_DblClick();
    EXPECT_EQ(State().ToDoTaskId, id);
}

TEST_F(ToDoListTest, NewToDoSavedInTheEditorIsListedAtOnce) {
    AddTask({.text = "Existing", .priority = 1});
    List();
    ui().ExpectDialog("w_Item", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Add To Do");
        EXPECT_EQ(State().ToDoTaskId, -1);
        d->findChild<QLineEdit*>("txtTaskDesc")->setText("Fax the referral");
        // Saving makes the editor call back to the list, which loads again; the test itself never
        // asks for a load before it counts two rows.
        d->findChild<QPushButton*>("btnOK")->click();
        return d->result();
    });
    List().mnuTNew->trigger();
    ASSERT_EQ(Rows().ListCount(), 2);
    EXPECT_EQ(Rows().CellText(0, 2), "Existing");  // both Low, in the order they were added
    EXPECT_EQ(Rows().CellText(1, 2), "Fax the referral");
}

}  // namespace vl::views::day::test
