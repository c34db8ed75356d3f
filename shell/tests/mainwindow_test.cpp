// The main window without a database: view switching, date navigation, the task pane and
// the toolbar.

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "shell/TaskPane.h"
#include "shell/mdisched.h"
#include "shell/tests/FakeViews.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QLocale>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "testsupport/ScriptedUi.h"

namespace vl::shell::test {
namespace {

using vl::core::State;

// Drives the main window with no database behind it: fake views log their creation, destruction,
// reloads and prints, and a scripted UI supplies the clock and answers message boxes. Open fills
// the shared state and builds a window on the day view; the tests then switch views, move the date
// or press buttons and compare widgets, state and logs. changeview takes indexes from 0, while
// State().CurrentView and views_.logs count from 1, so index 2, the month, is view 3.
class MainWindowTest : public ::testing::Test {
protected:
    // The state is shared by the whole process, so it is reset here and again in TearDown to keep
    // one test's values out of the next.
    void SetUp() override {
        vl::core::ResetState();
        ui_ = std::make_unique<vl::test::ScriptedUi>();
        // The same day that Open shows, so a new window already stands on "today".
        ui_->SetNow(QDateTime(QDate(2024, 3, 14), QTime(9, 0)));
    }
    // The window goes first, while the scripted UI and the state it works with still exist.
    void TearDown() override {
        window_.reset();
        ui_.reset();
        vl::core::ResetState();
    }

    // A signed-in main window on the day view, as start-up leaves it.
    mdisched& Open(int schedulerAccess = 3, int allProviders = 1, bool ledgora = true) {
        // Destroys the previous window before the state is refilled, so a test may call Open
        // repeatedly without two windows sharing one state.
        window_.reset();
        vl::core::SchedulerState& s = State();
        // 0 stands for no view yet. It makes the changeview(0) below a real switch, since
        // switching to the view already shown changes nothing.
        s.CurrentView = 0;
        s.UserId = s.ProviderId = QStringLiteral("AHARPER");
        s.UserName = s.ProviderName = QStringLiteral("Harper");
        s.SchedulerAccess = static_cast<std::int16_t>(schedulerAccess);
        s.AllProvidersAccess = static_cast<std::int16_t>(allProviders);
        // False only skips these fields and does not clear them. After an earlier Open with the
        // link they would keep their values, so a test that needs both opens without the link
        // first.
        if (ledgora) {
            s.LGConnectionString = QStringLiteral("Provider=SQLOLEDB;Data Source=x;Initial Catalog=y;User Id=z;");
            s.LGDatabaseId = QStringLiteral("DB1");
            s.LGProviderId = 7;
        }
        window_ = std::make_unique<mdisched>();
        // The pane has to be built before changeview, which marks the shown view's item in it.
        window_->InitTaskPane();
        window_->SetCurrentDate(QDate(2024, 3, 14));
        window_->changeview(0);
        return *window_;
    }

    // A member, so the fakes are in place before SetUp runs and outlive the window, which TearDown
    // drops.
    FakeViewRegistration views_;
    std::unique_ptr<vl::test::ScriptedUi> ui_;
    std::unique_ptr<mdisched> window_;
};

// One row of the switching table: the views to walk through and the state of the window
// afterwards.
struct SwitchCase {
    std::vector<int> path;  // changeview indexes after the day view
    int schedulerAccess;
    // Expected after the last switch.
    bool appts, todo;  // menus visible
    // add is the visibility of its button; the other four tell whether their button is enabled.
    bool add, find, today, print, checkedIn;
    bool provider;  // pnlsched visible
    QString caption, item, back, forward;
};

// The outcome depends on the way to a view and not just on the view. All Providers reached from
// the day view keeps the checked-in button enabled, but reached through the month it stays
// disabled; only the return to the day view brings it back.
TEST_F(MainWindowTest, ViewSwitchingSetsMenusToolbarAndTaskPane) {
    // {4} hides the provider panel and {4, 4} shows it again: selecting the room scheduler a
    // second time loads nothing new but restores the panel.
    const SwitchCase cases[] = {
        {{1}, 3, true, false, true, true, true, true, true, true, "Week View", "WEEK", "Previous Week", "Next Week"},
        {{2}, 3, false, false, false, false, false, false, false, true, "Month View", "MONTH", "Previous Month", "Next Month"},
        {{3}, 3, true, false, false, false, true, true, true, true, "All Providers View", "ALL", "Previous Day", "Next Day"},
        {{2, 3}, 3, true, false, false, false, true, true, false, true, "All Providers View", "ALL", "Previous Day", "Next Day"},
        {{4}, 3, false, false, false, true, true, true, false, false, "Room Scheduler", "ROOM", "Previous Day", "Next Day"},
        {{5}, 3, false, false, false, false, true, true, false, false, "Ledgora Schedule", "LG", "Previous Day", "Next Day"},
        {{2, 0}, 3, true, true, true, true, true, true, true, true, "Day View", "DAY", "Previous Day", "Next Day"},
        {{2, 0}, 1, true, true, false, true, true, true, true, true, "Day View", "DAY", "Previous Day", "Next Day"},
        {{2, 1}, 1, true, false, false, true, true, true, false, true, "Week View", "WEEK", "Previous Week", "Next Week"},
        {{4, 4}, 3, false, false, false, true, true, true, false, true, "Room Scheduler", "ROOM", "Previous Day", "Next Day"},
    };
    // The factory may return null because this test never presses Find.
    RegisterFindDialog([](QWidget*) { return nullptr; });
    // Without a registered list the checked-in button would stay disabled in each row.
    RegisterCheckedInList([] { return new frmCheckedIn(); });
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "path ending " << c.path.back() << ", access " << c.schedulerAccess);
        // A new window per row, so each path starts from the day view and inherits nothing from
        // the row before.
        mdisched& w = Open(c.schedulerAccess);
        if (c.schedulerAccess < 2) w.SetAddButtonVisible(false);  // as the views hide it for read-only users
        for (int index : c.path) w.changeview(index);
        // Shown and laid out: a tool bar shows every widget whose action is visible.
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.mnuAppts->menuAction()->isVisible(), c.appts);
        EXPECT_EQ(w.mnuToDo->menuAction()->isVisible(), c.todo);
        // The Ledgora calendar brings its whole menu bar.
        EXPECT_EQ(w.mnuView->menuAction()->isVisible(), c.path.back() != 5);
        // isVisibleTo asks whether the button would show with the window, so it reports the
        // button's own hiding and that of the parents in between.
        EXPECT_EQ(w.cmdadd->isVisibleTo(&w), c.add);
        EXPECT_EQ(w.cmdfind->isEnabled(), c.find);
        EXPECT_EQ(w.cmdtoday->isEnabled(), c.today);
        EXPECT_EQ(w.cmdprint->isEnabled(), c.print);
        EXPECT_EQ(w.cmdCheckedin->isEnabled(), c.checkedIn);
        EXPECT_EQ(w.pnlsched->isVisibleTo(&w), c.provider);
        EXPECT_EQ(w.SSPanel4->text(), c.caption);
        EXPECT_EQ(w.CurrentViewItem(), c.item);
        EXPECT_TRUE(w.TaskPane1->ItemMarked(c.item));
        // Together with the check above, this shows that exactly one of the six items is marked,
        // so the previous view's mark was taken away.
        for (const char* other : {"DAY", "WEEK", "MONTH", "ALL", "ROOM", "LG"})
            if (c.item != QLatin1String(other)) {
                EXPECT_FALSE(w.TaskPane1->ItemMarked(other)) << other;
            }
        EXPECT_EQ(w.cmdday[0]->toolTip(), c.back);
        EXPECT_EQ(w.cmdday[1]->toolTip(), c.forward);
        for (int i = 0; i < 6; ++i)  // the View menu checks the shown view only
            EXPECT_EQ(w.mnuViewItem[i]->isChecked(), c.path.back() == i) << i;
    }
    // An empty function unregisters the factory; registrations outlive the window and would
    // otherwise reach later tests.
    RegisterFindDialog({});
    RegisterCheckedInList({});
}

// The date box as it is typed into: the shown day follows a date once its entry ends, a
// date that is none is refused, and its buttons step or pick.
TEST_F(MainWindowTest, DateBoxShowsTheTypedDate) {
    mdisched& w = Open();
    w.show();
    QApplication::setActiveWindow(&w);
    // Focus changes are delivered only in an active window, and the box relies on losing focus to
    // end an entry.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    FakeViewLog& day = views_.logs[1];
    QLineEdit* edit = w.txtdate->findChild<QLineEdit*>(QStringLiteral("edit"));
    ASSERT_NE(edit, nullptr);
    // A shown date has to agree in four places: the view's last reload, the current date, the
    // task-pane calendar and the long date in the panel.
    auto shows = [&](const QDate& d) {
        EXPECT_EQ(day.reloads.last(), d);
        EXPECT_EQ(w.CurrentDate(), d);
        EXPECT_EQ(w.ctDate1->PickedDate(), vl::controls::DateToSerial(d));
        EXPECT_EQ(w.SSPanel2->text(), QLocale::system().toString(d, QLocale::LongFormat));
    };
    // Selects the old text first, so the typed date replaces it instead of being added to it.
    auto type = [&](const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };

    // Typed, not yet ended: nothing moves, and nothing reads the half-typed date.
    const int before = day.reloads.size();
    // Keeps the count and the date unchanged although the text is already a complete, valid date;
    // only the end of the entry counts.
    type(QStringLiteral("03/20/2024"));
    EXPECT_EQ(day.reloads.size(), before);
    EXPECT_EQ(w.CurrentDate(), QDate(2024, 3, 14));
    // Enter shows it.
    QTest::keyClick(edit, Qt::Key_Return);
    shows(QDate(2024, 3, 20));
    // Leaving the box shows it too.
    type(QStringLiteral("04/02/2024"));
    // Moving the focus to the task pane ends the entry without Enter.
    w.TaskPane1->setFocus(Qt::TabFocusReason);
    shows(QDate(2024, 4, 2));
    const int settled = day.reloads.size();
    // A reload of the same date by Enter again changes nothing.
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(day.reloads.size(), settled);

    // No such day: refused, the box back on the shown day, nothing reloaded.
    ui_->ExpectMessage(QStringLiteral("\"02/30/2024\" is not a valid date. Enter the date as mm/dd/yyyy."),
                       QStringLiteral("Invalid Date"), vl::ui::vbOK, vl::ui::vbExclamation);
    // February 2024 has 29 days, so this is well formed but no date. The box returns to
    // 04/02/2024, the last day shown.
    type(QStringLiteral("02/30/2024"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ui_->Pending(), 0);
    EXPECT_EQ(w.txtdate->Text(), QStringLiteral("04/02/2024"));
    EXPECT_EQ(day.reloads.size(), settled);
    EXPECT_EQ(w.CurrentDate(), QDate(2024, 4, 2));

    // Spin buttons: a day on, a day back.
    w.txtdate->findChild<QToolButton*>(QStringLiteral("spinUp"))->click();
    shows(QDate(2024, 4, 3));
    // Two clicks down from 04/03 give 04/01, which shows that each click starts from the date the
    // previous one left.
    w.txtdate->findChild<QToolButton*>(QStringLiteral("spinDown"))->click();
    w.txtdate->findChild<QToolButton*>(QStringLiteral("spinDown"))->click();
    shows(QDate(2024, 4, 1));

    // The drop-down: a calendar on the box's date; a picked day is shown.
    w.txtdate->findChild<QToolButton*>(QStringLiteral("dropDown"))->click();
    ASSERT_NE(w.DropCalendar(), nullptr);
    EXPECT_TRUE(w.DropCalendar()->isVisible());
    EXPECT_EQ(w.DropCalendar()->PickedDate(), vl::controls::DateToSerial(QDate(2024, 4, 1)));
    auto* calendar = w.DropCalendar()->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
    calendar->setSelectedDate(QDate(2024, 4, 9));
    // Selecting a date in code does not send activated, which Qt sends for a double click or
    // Enter, so the test emits it to finish the pick.
    emit calendar->activated(QDate(2024, 4, 9));
    EXPECT_FALSE(w.DropCalendar()->isVisible());
    shows(QDate(2024, 4, 9));
}

TEST_F(MainWindowTest, LedgoraCalendarItemOnlyWithTheLinkAndTheDatePanelFollowsTheShownDay) {
    // Opened without the link first, because Open does not clear link fields that are already set.
    EXPECT_FALSE(Open(3, 1, /*ledgora=*/false).mnuViewItem[5]->isVisible());
    mdisched& w = Open(3, 1, /*ledgora=*/true);
    EXPECT_TRUE(w.mnuViewItem[5]->isVisible());
    EXPECT_TRUE(w.mnuViewItem[0]->isChecked());
    w.cycledate(1);
    EXPECT_EQ(w.SSPanel2->text(), QLocale::system().toString(QDate(2024, 3, 15), QLocale::LongFormat));
    // Setting the date in code stands for the user's click; the handler is then called directly to
    // make the window follow it.
    w.ctDate1->SetPickedDate(vl::controls::DateToSerial(QDate(2024, 5, 1)));
    w.ctDate1_DatePicked();
    EXPECT_EQ(w.SSPanel2->text(), QLocale::system().toString(QDate(2024, 5, 1), QLocale::LongFormat));
}

TEST_F(MainWindowTest, CheckedInButtonWaitsForTheCheckedInList) {
    mdisched& w = Open();
    EXPECT_FALSE(w.cmdCheckedin->isEnabled());
    // Calls the handler itself, since click() on a disabled button does nothing and would not
    // prove that the handler copes with a missing list.
    w.cmdCheckedin_Click();
    EXPECT_EQ(w.CheckedInList(), nullptr);  // nothing opened
    RegisterCheckedInList([] { return new frmCheckedIn(); });
    // The button is checked on a new window, built after the list was registered.
    mdisched& again = Open();
    EXPECT_TRUE(again.cmdCheckedin->isEnabled());
    RegisterCheckedInList({});
}

// Each switch destroys the view it leaves. The difference of created and destroyed is the number
// of views alive, here one month view.
TEST_F(MainWindowTest, OnlyTheShownViewIsLoaded) {
    mdisched& w = Open();
    w.changeview(1);
    w.changeview(2);
    EXPECT_EQ(State().CurrentView, 3);
    EXPECT_EQ(views_.logs[1].destroyed, views_.logs[1].created);  // the day view went
    EXPECT_EQ(views_.logs[2].destroyed, 1);
    EXPECT_EQ(views_.logs[3].created - views_.logs[3].destroyed, 1);
    w.changeview(2);  // the same view again changes nothing
    EXPECT_EQ(views_.logs[3].created, 1);
}

TEST_F(MainWindowTest, LedgoraNeedsItsTaskPaneGroup) {
    mdisched& w = Open(3, 0, /*ledgora=*/false);
    EXPECT_FALSE(w.TaskPane1->HasGroup("LGVIEWS"));
    EXPECT_FALSE(w.TaskPane1->HasItem("ALL"));  // no all-providers right
    // The room scheduler comes first because it hides the provider panel; that lets the refused
    // switch to index 5 be seen showing it again.
    w.changeview(4);
    w.changeview(5);
    // 5 is the room scheduler's view number (index 4), not the refused index 5, so the view has
    // not changed.
    EXPECT_EQ(State().CurrentView, 5);
    EXPECT_TRUE(w.pnlsched->isVisibleTo(&w));  // shown again by the refused switch
    EXPECT_FALSE(w.mnuViewItem[5]->isEnabled());
}

TEST_F(MainWindowTest, ViewsWithoutAFactoryAreDisabled) {
    // An empty factory takes the fake away again. This has to happen before Open, so that the
    // window is built without it.
    RegisterView(ViewKind::Week, {});
    RegisterView(ViewKind::Day, {});
    mdisched& w = Open();
    EXPECT_EQ(State().CurrentView, 1);  // the placeholder day view
    ASSERT_NE(w.CurrentViewObject(), nullptr);
    EXPECT_FALSE(w.TaskPane1->Item("WEEK")->isEnabled());
    EXPECT_FALSE(w.mnuViewItem[1]->isEnabled());
    EXPECT_TRUE(w.TaskPane1->Item("MONTH")->isEnabled());
    w.changeview(1);
    EXPECT_EQ(State().CurrentView, 1);
}

// One date step; direction 0 goes back, 1 goes forward and 2 shows the date box's day again
// without moving.
struct NavCase {
    int view;  // changeview index
    bool ledgoraWeek;
    QDate from;
    int direction;
    QDate expected;
};

TEST_F(MainWindowTest, DateNavigationMovesByTheViewsStep) {
    // Day, All Providers and Room move by one day, Week by seven, and Ledgora by either, depending
    // on what it shows. Month keeps the day number but stops at the month's end: 31 January goes
    // to 29 February in 2024 and to 28 February in 2023.
    const NavCase cases[] = {
        {0, false, {2024, 3, 14}, 0, {2024, 3, 13}},
        {0, false, {2024, 3, 31}, 1, {2024, 4, 1}},
        {0, false, {2024, 3, 14}, 2, {2024, 3, 14}},
        {1, false, {2024, 3, 14}, 1, {2024, 3, 21}},
        {1, false, {2024, 3, 14}, 0, {2024, 3, 7}},
        {2, false, {2024, 1, 31}, 1, {2024, 2, 29}},
        {2, false, {2023, 1, 31}, 1, {2023, 2, 28}},
        {2, false, {2024, 3, 31}, 0, {2024, 2, 29}},
        {2, false, {2024, 12, 15}, 1, {2025, 1, 15}},
        {3, false, {2024, 3, 14}, 1, {2024, 3, 15}},
        {4, false, {2024, 3, 1}, 0, {2024, 2, 29}},
        {5, false, {2024, 3, 14}, 1, {2024, 3, 15}},
        {5, true, {2024, 3, 14}, 1, {2024, 3, 21}},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " direction " << c.direction << " from "
                                        << c.from.toString(Qt::ISODate).toStdString());
        // The flag is shared by all fake views, so each case sets it, and does so before the
        // window is opened.
        FakeView::ledgoraWeek = c.ledgoraWeek;
        mdisched& w = Open();
        w.changeview(c.view);
        w.SetCurrentDate(c.from);
        w.cycledate(2);  // the view shows the date box's day
        const int kind = c.view + 1;
        // Counted after the view has been brought to the starting date, so the step itself must
        // account for exactly one more reload.
        const int before = views_.logs[kind].reloads.size();
        w.cycledate(c.direction);
        EXPECT_EQ(w.CurrentDate(), c.expected);
        EXPECT_EQ(vl::controls::SerialToDate(w.ctDate1->PickedDate()), c.expected);
        ASSERT_EQ(views_.logs[kind].reloads.size(), before + 1);
        EXPECT_EQ(views_.logs[kind].reloads.last(), c.expected);
    }
}

// The week steps from the day the view shows, not from the date in the box. The view stands on 14
// March, so a step forward gives 21 March; counting from the 1 March in the box would give 8
// March.
TEST_F(MainWindowTest, WeekStepsFromItsFirstShownDay) {
    mdisched& w = Open();
    w.changeview(1);
    w.SetCurrentDate(QDate(2024, 3, 14));
    w.cycledate(2);
    w.SetCurrentDate(QDate(2024, 3, 1));  // typed, not yet re-shown
    w.cycledate(1);
    EXPECT_EQ(w.CurrentDate(), QDate(2024, 3, 21));
}

TEST_F(MainWindowTest, TodayAndHidePatientNamesReloadOnlyWhenNeeded) {
    mdisched& w = Open();
    const int before = views_.logs[1].reloads.size();
    w.cmdtoday->click();  // already today
    EXPECT_EQ(views_.logs[1].reloads.size(), before);
    w.SetCurrentDate(QDate(2024, 1, 2));
    w.cmdtoday->click();
    EXPECT_EQ(w.CurrentDate(), QDate(2024, 3, 14));
    // One click gives one reload: setting the date must not cause a second one on top of the
    // button's own.
    EXPECT_EQ(views_.logs[1].reloads.size(), before + 1);

    // In the month view the button changes the state but does not reload. The setting survives the
    // switch back to the day view, where the second click turns it off.
    w.changeview(2);
    const int monthReloads = views_.logs[3].reloads.size();
    w.btnHidePats->click();
    EXPECT_TRUE(State().HidePatientNames);
    EXPECT_EQ(views_.logs[3].reloads.size(), monthReloads);
    w.changeview(0);
    w.btnHidePats->click();
    EXPECT_FALSE(State().HidePatientNames);
    EXPECT_FALSE(w.btnHidePats->isChecked());
}

TEST_F(MainWindowTest, TaskPaneItemsAndThePicker) {
    mdisched& w = Open();
    // Unlike a bare changeview(4), which hides the provider panel, the click in the pane leaves it
    // visible.
    w.TaskPane1->Item("ROOM")->click();
    EXPECT_EQ(State().CurrentView, 5);
    EXPECT_TRUE(w.pnlsched->isVisibleTo(&w));  // shown after the switch to the room scheduler
    w.TaskPane1->Item("DAY")->click();
    EXPECT_EQ(State().CurrentView, 1);

    w.ToggleTaskPane(false);
    EXPECT_FALSE(w.TaskPaneVisible());
    w.ToggleTaskPane(true);
    EXPECT_TRUE(w.TaskPaneVisible());

    // Picking a date in the task-pane calendar reloads the view for it.
    w.ctDate1->SetPickedDate(vl::controls::DateToSerial(QDate(2024, 5, 2)));
    // Emits the signal rather than calling the handler, so the connection between calendar and
    // window is tested too.
    emit w.ctDate1->DatePicked();
    EXPECT_EQ(w.CurrentDate(), QDate(2024, 5, 2));
    EXPECT_EQ(views_.logs[1].reloads.last(), QDate(2024, 5, 2));
}

TEST_F(MainWindowTest, PrintGoesToTheShownViewExceptTheMonth) {
    mdisched& w = Open();
    w.cmdprint->click();
    EXPECT_EQ(views_.logs[1].prints, 1);
    w.changeview(2);
    // The month view disables the print button, so click() would not get through. Calling the
    // handler shows that it skips the month by itself.
    w.cmdprint_Click();
    EXPECT_EQ(views_.logs[3].prints, 0);
}

}  // namespace
}  // namespace vl::shell::test
