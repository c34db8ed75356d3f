// The day window shows the shown provider's tasks and carries the To Do menu.
#include "views/day/tests/DayTest.h"

#include "platform/controls/ctList.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace vl::views::day::test {
namespace {

class DayToDoTest : public DayTest {};

TEST_F(DayToDoTest, DayWindowListsTheShownProvidersTasks) {
    db().Execute("INSERT INTO ToDo (ToDo, Priority, ClinicianId, Completed) VALUES "
                 "('Call the lab', 1, 'P1', 0), ('Not mine', 1, 'P2', 0)");
    vl::core::State().SchedulerAccess = 3;
    frmsched& v = View();
    ASSERT_NE(v.ctList1, nullptr);
    ASSERT_EQ(v.ctList1->ListCount(), 1);
    EXPECT_EQ(v.ctList1->CellText(0, 2), "Call the lab");
    // The menu commands are the list's own, so they work from the day window.
    EXPECT_TRUE(v.mnuTNew->isEnabled());
    EXPECT_EQ(v.mnuToDo, v.todo->mnuToDo);

    other().Execute("INSERT INTO ToDo (ToDo, Priority, ClinicianId, Completed) VALUES ('Later', 2, 'P1', 0)");
    v.LoadToDo();
    EXPECT_EQ(v.ctList1->ListCount(), 2);
}

}  // namespace
}  // namespace vl::views::day::test
