#pragma once
// Fixture of the to-do list tests: the scheduler's test fixture (signed in as provider P1 at
// write-and-delete level, scripted messages, dialogs and clock; today is 2024-03-12), the
// main window showing 2024-03-20, and the task list itself.

#include "core/dezazida.h"
#include "platform/db/Value.h"
#include "testsupport/scheduler/SchedulerTest.h"
#include "views/day/frmtodo.h"

#include <QDate>
#include <QString>
#include <memory>

// Tasks are written with designated initializers that leave the other fields at their
// defaults, which is what -Wmissing-field-initializers warns of.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vl::views::day::test {

class ToDoTest : public vl::test::SchedulerTest {
protected:
    static QDate Today() { return Day(); }
    static QDate Shown() { return QDate(2024, 3, 20); }

    void SetUp() override;
    void TearDown() override;

    // The list, built on first use (after the test has set the state), then loaded.
    frmtodo& List();
    vl::controls::ctList& Rows() { return *List().ctList1; }

    struct Task {
        QString text = QStringLiteral("Call back");
        vl::db::Value priority = 2;
        vl::db::Value completed = 0;
        vl::db::Value due;
        vl::db::Value notes;
        vl::db::Value entered = QDate(2024, 3, 1);
        QString clinician = QStringLiteral("P1");
    };
    std::int32_t AddTask(const Task& t);
    // The stored row of a task (Eof when it is gone).
    vl::db::Recordset Stored(std::int32_t taskId);
    long long TaskCount();
    // The row of the list that holds the task; -1 when none.
    int RowOf(std::int32_t taskId);
    // Ticks or unticks the Done cell as a click on it would.
    void Tick(int row, bool on);

private:
    std::unique_ptr<frmtodo> list_;
};

}  // namespace vl::views::day::test
