// The room scheduler, the finder and the checked-in list inside the assembled main window:
// signed in, switched to, stepped through the days and changed by another user.

#include "editor/dayview_road.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDays.h"
#include "platform/controls/ctList.h"
#include "rooms/InstallRooms.h"
#include "rooms/RoomsView.h"
#include "rooms/checkin.h"
#include "rooms/finders.h"
#include "rooms/frmrooms.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"
#include "views/day/DayView.h"
#include "views/common/ViewWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vl::shell::test {
namespace {

// Runs against a real main window. The sign-in is scripted in SetUp and answered when a test calls
// Load, so a test that builds mdisched has to load it before using the views.
class RoomsProgramTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The day view is registered before the editor is installed for it, and TearDown removes
        // the rooms and the editor in the opposite order before the base goes.
        vl::views::day::RegisterDayView();
        vl::editor::InstallEditorForDayView();
        vl::rooms::InstallRooms();
        AddUser("AHARPER", 0, "000006003", "Secret7", "Harper");
        ui().ExpectDialog("frmvlspl", [](QDialog* d) {
            TypeAndOk(d, "AHARPER", "Secret7");
            return d->result();
        });
    }
    void TearDown() override {
        vl::rooms::RemoveRooms();
        vl::editor::RemoveEditorFromDayView();
        ShellTest::TearDown();
    }
    // ItemCount is the upper bound of numbers from 1, not the number of items present, so only
    // those that exist are counted.
    int Items(vl::controls::ctDays& g) {
        int n = 0;
        for (int i = 1; i <= g.ItemCount(); ++i) n += g.ItemExists(i) ? 1 : 0;
        return n;
    }
    // A menu whose action is hidden counts as absent, which lets a test see a view's menu go when
    // the view is left.
    bool HasMenu(QMainWindow& w, const QString& name) {
        for (QAction* a : w.menuBar()->actions())
            if (a->menu() && a->menu()->objectName() == name && a->isVisible()) return true;
        return false;
    }
};

TEST_F(RoomsProgramTest, TheRoomSchedulerFollowsTheMainWindowsDate) {
    const std::int32_t room = static_cast<std::int32_t>(
        db().Query("INSERT INTO rooms (room) VALUES ('Group room') RETURNING roomid").Int("roomid"));
    db().Execute("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext) VALUES (?, ?, 540, 600, 'Staff')",
                 {room, kToday});
    mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    w.resize(1100, 800);
    w.show();

    w.changeview(4);
    // The cast gives null for another kind of view, and the assertion then stops the test before
    // Form() is reached.
    auto* view = dynamic_cast<vl::rooms::RoomsView*>(w.CurrentViewObject());
    ASSERT_NE(view, nullptr);
    vl::rooms::frmrooms& rooms = *view->Form();
    EXPECT_EQ(rooms.ShownDate(), kToday);
    EXPECT_EQ(Items(*rooms.ctDays1), 1);
    EXPECT_TRUE(HasMenu(w, "mnuSchedule"));
    // The room list command must be enabled exactly when a frmlocs window is registered, so the
    // check holds with or without one.
    EXPECT_TRUE(rooms.mnuRoomList->isEnabled() == vl::views::HasDayWindow("frmlocs"));

    // 1 steps to the next day, 0 steps back and 2 shows the same day again. The last must read the
    // database anew: the booking added by the other connection raises the count from 1 to 2.
    w.cycledate(1);
    EXPECT_EQ(rooms.ShownDate(), kToday.addDays(1));
    EXPECT_EQ(Items(*rooms.ctDays1), 0);
    w.cycledate(0);
    // Another user books the room meanwhile: the next re-show has it.
    other().Execute("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext) VALUES (?, ?, 700, 760, 'Board')",
                    {room, kToday});
    w.cycledate(2);
    EXPECT_EQ(Items(*rooms.ctDays1), 2);

    w.changeview(0);
    EXPECT_FALSE(HasMenu(w, "mnuSchedule"));
}

TEST_F(RoomsProgramTest, FindFromTheToolbarAndTheGoToMinute) {
    // Nine days ahead of the date the window opens on, so the go-to has to move the main window to
    // reach it.
    db().Execute("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, patientid) "
                 "VALUES ('AHARPER', ?, 600, 660, 'Quinn, Pat', 16711681, 'PT1')",
                 {kToday.addDays(9)});
    mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    ASSERT_TRUE(w.cmdfind->isEnabled());
    ui().ExpectDialog("frmfinda", [](QDialog* d) {
        auto* f = static_cast<vl::rooms::frmfinda*>(d);
        f->txtfind->setText("Quinn");
        f->cmdfind_Click();
        f->ctList1->SetListIndex(0);
        f->cmdgoto_Click();
        return f->result();
    });
    w.cmdfind_Click();
    EXPECT_EQ(w.CurrentDate(), kToday.addDays(9));
    // The tag holds the found entry's start in minutes after midnight, 600 for 10:00.
    EXPECT_EQ(w.txtdate->Tag(), "600");
    // The minute is for the day view's next load only; a switch elsewhere drops it.
    w.changeview(4);
    EXPECT_EQ(w.txtdate->Tag(), "");
}

TEST_F(RoomsProgramTest, TheCheckedInListFromTheToolbar) {
    db().Execute("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, patientid, CheckInTime) "
                 "VALUES ('AHARPER', ?, 600, 660, 'Quinn, Pat', 16777215, 'PT1', ?)",
                 {kToday, QDateTime(kToday, QTime(9, 50))});
    mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    ASSERT_TRUE(w.cmdCheckedin->isEnabled());
    w.cmdCheckedin_Click();
    // The main window hands out its list as a general type; the cast confirms that the installed
    // rooms list is the one it opened.
    auto* list = dynamic_cast<vl::rooms::frmCheckedInList*>(w.CheckedInList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ctList1->ListCount(), 1);
    EXPECT_EQ(list->ctList1->CellText(0, 2), "03/14/24 9:50 am");
    // The appointment row holds only the id AHARPER, so the name in this column has to come from
    // the provider's own record.
    EXPECT_EQ(list->ctList1->CellText(0, 4), "Harper");
}

}  // namespace
}  // namespace vl::shell::test
