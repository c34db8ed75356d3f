// The to-do list tests' fixture: the main window's date and the task list built for each test.
#include "views/day/tests/todo_fixture.h"

#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace vl::views::day::test {

using vl::core::State;

void ToDoTest::SetUp() {
    SchedulerTest::SetUp();
    State().CurrentView = 1;
}

void ToDoTest::TearDown() {
    // The list goes first, before the base fixture it was built on is taken down.
    list_.reset();
    SchedulerTest::TearDown();
}

frmtodo& ToDoTest::List() {
    // Later calls return the same list without loading again.
    if (!list_) {
        list_ = std::make_unique<frmtodo>([] { return Shown(); });
        list_->resize(500, 400);
        list_->LoadToDo();
    }
    return *list_;
}

std::int32_t ToDoTest::AddTask(const Task& t) {
    // RETURNING hands back the new key from the insert itself. A Value left at its default is
    // stored as NULL.
    vl::db::Recordset rs = db().Query(
        QStringLiteral("INSERT INTO ToDo (ToDo, Notes, Priority, DateEntered, datedue, Completed, ClinicianId) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING TaskId"),
        {t.text, t.notes, t.priority, t.entered, t.due, t.completed, t.clinician});
    return static_cast<std::int32_t>(rs.Int(QStringLiteral("TaskId")));
}

vl::db::Recordset ToDoTest::Stored(std::int32_t taskId) {
    return db().Query(QStringLiteral("SELECT * FROM ToDo WHERE TaskId = ?"), {taskId});
}

long long ToDoTest::TaskCount() {
    return db().Query(QStringLiteral("SELECT count(*) FROM ToDo")).Field(0).toInt();
}

int ToDoTest::RowOf(std::int32_t taskId) {
    vl::controls::ctList& l = Rows();
    for (int r = 0; r < l.ListCount(); ++r)
        if (l.RowData(r) == taskId) return r;
    return -1;
}

void ToDoTest::Tick(int row, bool on) {
    auto* view = Rows().findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    QTreeWidgetItem* item = view->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(item->flags() & Qt::ItemIsUserCheckable);
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    // What the event loop does after the click.
    QCoreApplication::processEvents();
}

}  // namespace vl::views::day::test
