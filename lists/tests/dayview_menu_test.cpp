// The list windows as the assembled program opens them: from the day view's File menu, each
// a fresh window; the holiday list on the main window's date.

#include "lists/frmholidays.h"
#include "lists/frmlocs.h"
#include "lists/install.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"
#include "views/day/DayView.h"
#include "views/day/frmsched.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <gtest/gtest.h>

namespace vl::shell::test {
namespace {

// Opens the list windows through the menu actions of a real main window and its day view. SetUp
// registers the day view and installs the list windows before the main window is made. Each window
// is scripted with ExpectDialog before its action is triggered, and the callback inspects it while
// it is open.
class ListsMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        vl::views::day::RegisterDayView();
        vl::lists::InstallListWindows();
        AddUser("AHARPER", 1, "000002003", "Secret7", "Harper");
    }
    void TearDown() override {
        // Takes the entries out of the shared window table before the base fixture is torn down.
        vl::lists::RemoveListWindows();
        ShellTest::TearDown();
    }
};

TEST_F(ListsMenuTest, TheFileMenuOpensEachListWindowAfresh) {
    db().Execute("INSERT INTO rooms (room) VALUES ('Room 1')");
    mdisched w;
    ASSERT_TRUE(w.Load(QStringLiteral("1|AHARPER")));
    const QDate shown(2024, 5, 6);
    w.SetCurrentDate(shown);
    auto* day = w.findChild<vl::views::day::frmsched*>();
    ASSERT_NE(day, nullptr);
    for (QAction* a : {day->mnuAbook, day->mnuFLoc, day->mnuFRoomList, day->mnuFActList, day->mnuFAvail, day->mnuFAtypes,
                       day->mnuFHolidays})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    int picked = 0;
    // The date has to be read inside the callback, because the window is gone once trigger
    // returns.
    ui().ExpectDialog("frmholidays", [&](QDialog* d) {
        picked = static_cast<vl::lists::frmholidays*>(d)->ctDateCDrop->PickedDate();
        return int(QDialog::Rejected);
    });
    day->mnuFHolidays->trigger();
    EXPECT_EQ(picked, vl::controls::DateToSerial(shown));

    QStringList captions;
    // The same action runs twice with a row inserted in between, so counts of 1 and then 2 show
    // that the second opening read the table anew.
    for (QAction* a : {day->mnuFRoomList, day->mnuFRoomList}) {
        ui().ExpectDialog("frmlocs", [&](QDialog* d) {
            captions << d->windowTitle() + QStringLiteral(": %1").arg(static_cast<vl::lists::frmlocs*>(d)->List1->count());
            return int(QDialog::Rejected);
        });
        a->trigger();
        // Another user's room shows at the next opening.
        db().Execute("INSERT INTO rooms (room) VALUES ('Room 2')");
    }
    EXPECT_EQ(captions, (QStringList{"Edit Rooms: 1", "Edit Rooms: 2"}));

    // For these two it is enough that the action opens a window of that name.
    ui().ExpectDialog("frmapttypes", [](QDialog* d) { return d->result(); });
    day->mnuFAtypes->trigger();
    ui().ExpectDialog("frmabook", [](QDialog* d) { return d->result(); });
    day->mnuAbook->trigger();
    w.close();
}

}  // namespace
}  // namespace vl::shell::test
