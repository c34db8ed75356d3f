// The menu bar of every view in the assembled program: each view's menus stand in the main
// window's bar while it is shown, its commands can be reached there, and whatever view was
// shown before leaves nothing behind. The pictures stay in the build folder.
#include "app/ProgramWindows.h"
#include "app/tests/LedgoraSite.h"
#include "editor/dayview_road.h"
#include "lists/install.h"
#include "notes/DayViewWindows.h"
#include "practice/LedgoraView.h"
#include "rooms/InstallRooms.h"
#include "series/install.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"
#include "views/day/DayView.h"
#include "views/multi/MultiViews.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace vl::shell::test {
namespace {

// A view's menu bar as the user sees it: each visible menu and item by name and caption, in
// order, a visible separator as "-", submenus indented; "(off)" marks an item that cannot be
// chosen, "(checked)" a check mark.
struct ViewBar {
    // Rows stand in index order, so kBars[n].index is n. The tests also look rows up by view
    // number, as in kBars[c.view], so a moved row would compare a view with another's bar.
    // State().CurrentView counts from 1: the rooms, index 4 here, are 5 there.
    int index;  // changeview's
    // Goes into failure messages and into the picture file names, so it has to be fit for a file
    // name.
    const char* name;
    // Must match BarOf's text to the character: two spaces per level, ampersands kept, a newline
    // after every line. The raw string closes on a line of its own to supply the last newline.
    const char* bar;
};

// Every view's bar for a write-delete user who sees all providers, on a site with the Ledgora
// link, with every window of the program installed.
const ViewBar kBars[] = {
    {0, "day", R"(mnuFile &File
  mnuFSelect &Select Therapist...
  -
  mnuAbook Address &Book...
  mnuFLoc &Location List...
  mnuFRoomList &Room List...
  mnuFActList &Activity/Event List...
  mnuFAtypes Appointment &Types List
  mnuFAvail A&vailability List...
  mnuFHolidays &Holidays
  -
  mnuFPrefs Pre&ferences...
  -
  mnuFPrintS &Print Schedule
  mnuFPrintO Print &Options...
  -
  mnuFExit E&xit
mnuAppoint &Appointments
  mnuANew &New Appointment
    mnuANPat Schedule &Patient
    mnuASGroup Schedule &Group
    mnuANEvent Schedule &Event
    mnuASType Schedule Appt &Type
    mnuANAvail Schedule &Availability
  mnuAEdit &Edit Appointment...
  mnuADelete &Delete Appointment
  -
  mnuFPrintA &Print Appointment Slip
  mnuAFind &Find
  mnuASearchA &Search Availability
    mnuASearchbyOpening by &Opening...
    mnuASearchbyApptType by &Appointment Type...
  -
  mnuARepeat &Repeating Appointment...
  -
  mnuANote &Session Note...
mnuToDo &To Do
  mnuTNew &New To Do...
  mnuTEdit &Edit To Do
  mnuTDelete &Delete To Do
  -
  mnuTPrint &Print
mnuReports &Reports
  mnuRSchedule &Schedule
  mnuRCancel &Cancellation Report
  mnuRCC C&ourtesy Calls
mnuView &View
  mnuVDay &Day View (checked)
  mnuVWeek &Week View
  mnuVMonth &Month View
  mnuVAll &All Providers
  mnuVRoom &Room Scheduler...
  mnuVLG &Ledgora Schedule
  -
  mnuVActivity Activity &Scheduler...
  mnuChecked &Checked-In...
  -
  mnuVColor &Color Legend
  -
  mnuVHideTP &Hide Task Pane
mnuHelp &Help
  mnuHTopics Help &Topics
  -
  mnuHAbout &About Veltrane Scheduler...
)"},
    {1, "week", R"(mnuFile &File
  mnuFSelect &Select Therapist...
  -
  mnuFLoc &Location List...
  mnuFRoomList &Room List...
  mnuFActList &Activity/Event List...
  mnuFAtypes Appointment &Types List
  mnuFAvail A&vailability List...
  mnuFHolidays &Holidays
  -
  mnuFPrefs Pre&ferences...
  -
  mnuFExport &Export
    mnuFExportHTML &HTML
    mnuFExportiCal &iCalendar
  -
  mnuFPrintS &Print Schedule
  mnuFPOpts Print &Options
  -
  mnuFExit E&xit
mnuAppointments &Appointments
  mnuANew &New Appointment
    mnuANewPat Schedule &Patient
    mnuASGroup Schedule &Group
    mnuANewEvent Schedule &Event
    mnuASCat Schedule Appt. &Type
    mnuANAvail Schedule &Availability
  mnuAEdit &Edit Appointment
  mnuADelete &Delete Appointment
  -
  mnuFPAppoint &Print Appointment Slip
  mnuAFind &Find
  mnuASearch &Search Availability
    mnuASearchbyOpening by &Opening...
    mnuASearchbyApptType by &Appointment Type...
  -
  mnuARepeat &Repeating Appointment...
  -
  mnuANote &Session Note...
mnuReports &Reports
  mnuRSchedule &Schedule
  mnuRCancel &Cancellation Report
  mnuRCC C&ourtesy Calls
mnuView &View
  mnuVDay &Day
  mnuVWeek &Week (checked)
  mnuVMonth &Month
  mnuVAll &All Providers
  mnuVRoom &Room Scheduler...
  mnuVLG &Ledgora Schedule
  -
  mnuVAct &Activity Scheduler...
  mnuCheckediN &Checked-In...
  -
  mnuVColor &Color Legend
  -
  mnuVHideTP &Hide Task Pane
mnuHelp &Help
  mnuHTopics Help &Topics
  -
  mnuHAbout &About Veltrane Scheduler...
)"},
    {2, "month", R"(mnuFile &File
  mnuFSelect &Select Therapist
  -
  mnuFLoc &Location List...
  mnuFRoom &Room List...
  mnuFActList &Activity/Event List...
  -
  mnuFPrefs Pre&ferences
  -
  mnuFExit E&xit
mnuView &View
  mnuVDay &Day
  mnuVWeek &Week
  mnuVMonth &Month (checked)
  mnuVAll &All Providers
  mnuVRoom &Room Scheduler...
  mnuVLG &Ledgora Schedule
  -
  mnuVAct &Activity Scheduler...
  mnuVColor &Color Legend
  -
  mnuVHideTP &Hide Task Pane
mnuHelp &Help
  mnuHTopics Help &Topics
  -
  mnuHAbout &About Veltrane Scheduler...
)"},
    {3, "all", R"(mnuFile &File
  mnuFSelect &Select Therapist...
  -
  mnuFLocList &Location List...
  mnuFRoom &Room List...
  mnuFAct &Activity/Event List...
  mnuFAtypes App&ointment Types List...
  mnuFAvail A&vailability List...
  mnuFHoliday &Holiday List...
  -
  mnuFPrefs Pre&ferences
  -
  mnuFPrint &Print Schedule
  mnuFPOpts Print &Options...
  -
  mnuFExit E&xit
mnuAppointments &Appointments
  mnuNew &New Appointment
    mnuPatient &Schedule Patient
    mnuSGroup Schedule &Group
    mnuSEvent Schedule E&vent
    mnuSAType Schedule &Appointment Type
    mnuSAvail Schedule A&vailability
  mnuEdit &Edit Apppointment
  mnuDelete &Delete
  -
  mnuAptSlip &Print Appointment Slip
  mnuRepeating &Repeating...
mnuView &View
  mnuVDay &Day
  mnuVWeek &Week
  mnuVMonth &Month
  mnuVAll &All Providers (checked)
  mnuVRoom &Room Scheduler...
  mnuVLG &Ledgora Schedule
  -
  mnuVAct &Activity Scheduler...
  -
  mnuVDisplay &Display Providers (checked)
  mnuVColor &Color Legend
  -
  mnuVHideTP &Hide Task Pane
mnuHelp &Help
  mnuHTopics Help &Topics
  -
  mnuHAbout &About Veltrane Scheduler...
)"},
    {4, "rooms", R"(mnuFile &File
  mnuRoomList &Room List...
  mnuPrint &Print
  -
  mnuExit E&xit
mnuSchedule &Schedule
  mnuNew &New
  mnuEdit &Edit
  mnuDelete &Delete (off)
  -
  mnuFind &Find...
mnuView &View
  mnuDay &Day
  mnuWeek &Week
  mnuMonth &Month
  mnuAll &All Providers
  mnuRoom &Room Schedule (checked)
  mnuVLG &Ledgora Schedule
  -
  mnuVHideTP &Hide Task Pane
mnuHelp &Help
  mnuContents &Contents
  -
  mnuAbout &About Veltrane Scheduler
)"},
    {5, "ledgora", R"(mnuFile &File
  mnuPrint &Print Schedule
  mnuFReport Print Report...
  mnuPrntOpts Print &Options...
  -
  mnuFPrefs P&references
  -
  mnuExit E&xit
mnuAppointments &Appointments
  mnuAddAppt Add &Appointment
  mnuAddEvent Add &Event
  mnuModify &Modify
  mnuDelete &Delete
  -
  mnuSessionNote &Session Note
  -
  mnuAShow &Show Week View
mnuView &View
  mnuDay &Day (checked)
  mnuWeek &Week
  -
  mnuVHideTP &Hide Task Pane
mnuHelp &Help
  mnuHelpTops &Help Topics
  -
  mnuAbout &About Veltrane Scheduler
)"},
};

// Appends to out, so the caller's text before it stays. Depth is 1 for the items of a top-level
// menu, whose own line BarOf writes; an item such as mnuANPat, inside mnuANew, comes at depth 2
// and gets four spaces.
void Walk(QMenu* menu, int depth, QString& out) {
    for (QAction* a : menu->actions()) {
        // A hidden item drops out together with its whole submenu. In the text it looks the same
        // as an item that does not exist.
        if (!a->isVisible()) continue;
        // The indent is written before the separator test because separators are indented like
        // their neighbours.
        out += QString(depth * 2, QLatin1Char(' '));
        if (a->isSeparator()) {
            out += QStringLiteral("-\n");
            continue;
        }
        // The raw caption keeps its ampersand, so a changed access key fails the comparison just
        // as a changed word does. An item both disabled and checked would read "(off) (checked)",
        // in that order.
        out += a->objectName() + QLatin1Char(' ') + a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")) +
               (a->isChecked() ? QStringLiteral(" (checked)") : QString()) + QLatin1Char('\n');
        if (a->menu()) Walk(a->menu(), depth + 1, out);
    }
}

// The bar as its user sees it, in the form of kBars.
QString BarOf(QMenuBar* bar) {
    QString out;
    for (QAction* a : bar->actions()) {
        // An entry without a menu, placed directly on the bar, is left out of the text.
        if (!a->isVisible() || !a->menu()) continue;
        // The name comes from the QMenu here, while Walk takes it from the action; the caption is
        // the action's in both. The "(off)" and "(checked)" marks are written only for items
        // inside menus.
        out += a->menu()->objectName() + QLatin1Char(' ') + a->text() + QLatin1Char('\n');
        Walk(a->menu(), 1, out);
    }
    return out;
}

// The visible command of the bar with that name (nullptr: none).
QAction* BarCommand(QMenuBar* bar, const QString& name) {
    // A std::function rather than auto, because the lambda has to call itself by name. The search
    // goes depth first in menu order and returns the first match.
    std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
        for (QAction* a : m->actions()) {
            if (!a->isVisible()) continue;
            // An entry that opens a submenu does not count as a command: "mnuANew" gives nullptr,
            // while "mnuANPat" inside it is found. A disabled command is returned too, so a caller
            // that needs it enabled must check that itself.
            if (a->objectName() == name && !a->menu()) return a;
            if (a->menu())
                if (QAction* found = find(a->menu())) return found;
        }
        // Ends only this submenu's search; the caller one level up goes on with its next item.
        return nullptr;
    };
    for (QAction* a : bar->actions())
        if (a->isVisible() && a->menu())
            if (QAction* found = find(a->menu())) return found;
    return nullptr;
}

void ExpectBar(mdisched& w, const ViewBar& v) {
    // EXPECT rather than ASSERT, so one wrong bar does not hide the results of the views after it.
    // Comparing as std::string lets gtest print the bars as readable text.
    EXPECT_EQ(BarOf(w.menuBar()).toStdString(), std::string(v.bar)) << v.name;
}

// SetUp prepares the data only. The window comes into being when a test calls SignedIn, which each
// test here does first.
class ViewMenusTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // What the program installs.
        vl::app::InstallProgramWindows();
        // Write-delete with the right to see every provider.
        AddUser("AHARPER", 0, "000002006", "Secret7", "Harper");
        // Gives the room scheduler a room, so that view is not tested on an empty table.
        db().Execute("INSERT INTO rooms (room) VALUES ('Room A')");
        // Made before any window loads, and for the same date that SignedIn later sets in the
        // window.
        ledgora_ = MakeLedgoraSite(db(), kToday);
    }
    void TearDown() override {
        // The window goes first, while both databases still stand. Left to the members' own
        // destruction, it would outlive ShellTest::TearDown, since gtest destroys the fixture only
        // after TearDown.
        window_.reset();
        ledgora_.reset();
        ShellTest::TearDown();
    }

    // The fixture owns the window and the reference is only lent. A second call in the same test
    // would destroy the first window and leave its reference dangling.
    mdisched& SignedIn() {
        // The answer to the sign-in has to be in place before Load runs. The name and password
        // must be those SetUp gave to AddUser.
        ui().ExpectDialog("frmvlspl", [](QDialog* d) {
            TypeAndOk(d, "AHARPER", "Secret7");
            return d->result();
        });
        window_ = std::make_unique<mdisched>();
        // ASSERT_TRUE cannot stand here: gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(window_->Load(QString()));
        window_->showNormal();
        // A fixed size keeps the pictures of different runs comparable.
        window_->resize(1280, 800);
        window_->SetCurrentDate(kToday);
        // Lets the show and resize events be handled before a test reads the bar or draws the
        // window.
        QApplication::processEvents();
        return *window_;
    }

    // Held only to keep the Ledgora database alive for as long as the window may use it.
    std::unique_ptr<vl::test::TestDatabase> ledgora_;
    std::unique_ptr<mdisched> window_;
};

TEST_F(ViewMenusTest, EveryViewShowsItsOwnMenuBar) {
    mdisched& w = SignedIn();
    // Part of each picture's name, so runs on different platforms do not overwrite each other's
    // files.
    const QString platform = QGuiApplication::platformName();
    for (const ViewBar& v : kBars) {
        w.changeview(v.index);
        QApplication::processEvents();
        // Fatal, because after a failed switch the bar and the pictures would belong to another
        // view.
        ASSERT_EQ(vl::core::State().CurrentView, v.index + 1) << v.name;
        ExpectBar(w, v);
        const QString file = QDir(QStringLiteral(VL_APP_ARTEFACT_DIR))
                                 .filePath(QStringLiteral("menus_%1_%2.png").arg(QLatin1String(v.name), platform));
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
        // Each of its menus as it drops down.
        for (QAction* a : w.menuBar()->actions()) {
            if (!a->isVisible() || !a->menu()) continue;
            QMenu* menu = a->menu();
            // The menu is drawn without being popped up, so it must first be given the size its
            // items need.
            menu->adjustSize();
            const QString picture = QDir(QStringLiteral(VL_APP_ARTEFACT_DIR))
                                        .filePath(QStringLiteral("menus_%1_%2_%3.png")
                                                      .arg(QLatin1String(v.name), menu->objectName(), platform));
            EXPECT_TRUE(menu->grab().save(picture)) << picture.toStdString();
        }
    }
    // The item of the shown view stays checked and switches nothing.
    const char* const self[] = {"mnuVDay", "mnuVWeek", "mnuVMonth", "mnuVAll", "mnuRoom"};
    // Stops before the Ledgora view, index 5, whose bar has no item that stands for the view
    // itself.
    for (int index = 0; index < 5; ++index) {
        w.changeview(index);
        QAction* item = BarCommand(w.menuBar(), QString::fromLatin1(self[index]));
        ASSERT_NE(item, nullptr) << self[index];
        // Triggering a checkable action can flip its check mark. The comparison of the whole bar
        // below therefore also shows whether the mark is still there.
        item->trigger();
        EXPECT_EQ(vl::core::State().CurrentView, index + 1) << self[index];
        ExpectBar(w, kBars[index]);
    }
}

// Every ordered pair of views: the target's bar is whole, whatever the view before it did to
// the bar while it was shown (Day, Month, Room, Day lost the day's menus once).
TEST_F(ViewMenusTest, EveryPairOfViewSwitchesLeavesTheTargetsMenus) {
    mdisched& w = SignedIn();
    for (const ViewBar& from : kBars)
        for (const ViewBar& to : kBars) {
            // Six views give 30 ordered pairs. Choosing the view already shown is covered by the
            // test above.
            if (from.index == to.index) continue;
            SCOPED_TRACE(testing::Message() << from.name << " -> " << to.name);
            w.changeview(from.index);
            // Checked before the second switch, so a failure tells whether the bar was already
            // wrong on arrival. No events are processed in between: the bar must be complete when
            // changeview returns.
            ExpectBar(w, from);
            w.changeview(to.index);
            ExpectBar(w, to);
        }
    // The path that lost them, through the room scheduler.
    for (int index : {2, 4, 0}) w.changeview(index);
    ExpectBar(w, kBars[0]);
}

// The commands that stand in each bar for the program's shared dialogs open them, and the
// week's iCalendar export opens its options (its HTML export writes at once: export_test).
TEST_F(ViewMenusTest, TheBarsCommandsOpenTheirDialogs) {
    mdisched& w = SignedIn();
    struct Command {
        int view;
        // The same command can have another name in another view: print options is mnuFPrintO in
        // the day's bar and mnuFPOpts in the week's.
        const char* item;
        const char* dialog;
    };
    const Command commands[] = {
        {0, "mnuFPrefs", "frmaopts"},       {0, "mnuFPrintO", "frmpopts"},      {1, "mnuFPrefs", "frmaopts"},
        {1, "mnuFPOpts", "frmpopts"},       {1, "mnuFExportiCal", "frmiCalExport"},
        {2, "mnuFPrefs", "frmaopts"},       {3, "mnuFPrefs", "frmaopts"},       {3, "mnuFPOpts", "frmpopts"},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(testing::Message() << kBars[c.view].name << " " << c.item);
        w.changeview(c.view);
        QAction* item = BarCommand(w.menuBar(), QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        // Triggering a disabled action does nothing, so the expected dialog would not come.
        ASSERT_TRUE(item->isEnabled());
        bool opened = false;
        // Set up before the trigger, since the dialog is answered while trigger() runs; that is
        // why opened can be checked on the next line. Rejected leaves the dialog as Cancel would.
        ui().ExpectDialog(QString::fromLatin1(c.dialog), [&](QDialog*) {
            opened = true;
            return int(QDialog::Rejected);
        });
        item->trigger();
        EXPECT_TRUE(opened);
        // An expectation left over here would still be waiting when the next command opens its
        // dialog.
        EXPECT_EQ(ui().Pending(), 0);
    }
}

}  // namespace
}  // namespace vl::shell::test
