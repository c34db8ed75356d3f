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

struct ViewBar {
    int index;  // changeview's
    const char* name;
    QStringList menus;       // the bar's menus, in order
    QStringList reachable;   // commands shown and enabled somewhere in the bar
    QStringList unreachable; // commands nowhere to be chosen
};

const ViewBar kBars[] = {
    {0, "day", {"&File", "&Appointments", "&To Do", "&Reports", "&View", "&Help"},
     {"mnuANPat", "mnuRSchedule", "mnuRCancel", "mnuRCC", "mnuFPrintS"},
     {"mnuFExportHTML", "mnuFExportiCal"}},
    {1, "week", {"&File", "&Appointments", "&Reports", "&View", "&Help"},
     {"mnuANewPat", "mnuASGroup", "mnuFExportHTML", "mnuFExportiCal", "mnuRSchedule", "mnuRCancel", "mnuRCC", "mnuFPrintS"},
     {}},
    {2, "month", {"&File", "&View", "&Help"}, {"mnuFSelect", "mnuVAct"}, {"mnuFPrintO", "mnuFPrintS"}},
    {3, "all", {"&File", "&Appointments", "&View", "&Help"},
     {"mnuPatient", "mnuSGroup", "mnuSEvent", "mnuSAType", "mnuSAvail", "mnuFPrint", "mnuVDisplay"},
     {"mnuRSchedule", "mnuFExportHTML"}},
    {4, "rooms", {"&File", "&Schedule", "&View", "&Help"}, {"mnuRoomList", "mnuPrint", "mnuNew"}, {"mnuANPat"}},
    {5, "ledgora", {"&File", "&Appointments", "&View", "&Help"}, {"mnuAddAppt", "mnuAShow", "mnuFReport"}, {"mnuANPat"}},
};

// The bar's visible menus, and every visible command under them (submenus walked) with
// whether it is enabled.
QStringList BarMenus(QMenuBar* bar) {
    QStringList titles;
    for (QAction* a : bar->actions())
        if (a->isVisible() && a->menu()) titles << a->text();
    return titles;
}

void Walk(QMenu* menu, QMap<QString, bool>& commands, bool enabled) {
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        const bool on = enabled && a->isEnabled();
        if (!a->objectName().isEmpty()) commands.insert(a->objectName(), on);
        if (a->menu()) Walk(a->menu(), commands, on);
    }
}

QMap<QString, bool> BarCommands(QMenuBar* bar) {
    QMap<QString, bool> commands;
    for (QAction* a : bar->actions())
        if (a->isVisible() && a->menu()) Walk(a->menu(), commands, a->isEnabled());
    return commands;
}

void ExpectBar(mdisched& w, const ViewBar& v) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(BarMenus(w.menuBar()), v.menus);
    const QMap<QString, bool> commands = BarCommands(w.menuBar());
    for (const QString& c : v.reachable) EXPECT_TRUE(commands.value(c, false)) << c.toStdString() << " cannot be chosen";
    for (const QString& c : v.unreachable) EXPECT_FALSE(commands.contains(c)) << c.toStdString() << " is in the bar";
}

class ViewMenusTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // What the program installs.
        vl::app::InstallProgramWindows();
        // Write-delete with the right to see every provider.
        AddUser("AHARPER", 0, "000002006", "Secret7", "Harper");
        db().Execute("INSERT INTO rooms (room) VALUES ('Room A')");
        ledgora_ = MakeLedgoraSite(db(), kToday);
    }
    void TearDown() override {
        window_.reset();
        ledgora_.reset();
        ShellTest::TearDown();
    }

    mdisched& SignedIn() {
        ui().ExpectDialog("frmvlspl", [](QDialog* d) {
            TypeAndOk(d, "AHARPER", "Secret7");
            return d->result();
        });
        window_ = std::make_unique<mdisched>();
        EXPECT_TRUE(window_->Load(QString()));
        window_->showNormal();
        window_->resize(1280, 800);
        window_->SetCurrentDate(kToday);
        QApplication::processEvents();
        return *window_;
    }

    std::unique_ptr<vl::test::TestDatabase> ledgora_;
    std::unique_ptr<mdisched> window_;
};

TEST_F(ViewMenusTest, EveryViewShowsItsOwnMenuBar) {
    mdisched& w = SignedIn();
    const QString platform = QGuiApplication::platformName();
    for (const ViewBar& v : kBars) {
        w.changeview(v.index);
        QApplication::processEvents();
        ASSERT_EQ(vl::core::State().CurrentView, v.index + 1) << v.name;
        ExpectBar(w, v);
        const QString file = QDir(QStringLiteral(VL_APP_ARTEFACT_DIR))
                                 .filePath(QStringLiteral("menus_%1_%2.png").arg(QLatin1String(v.name), platform));
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
}

// Every ordered pair of views: the target's bar is whole, whatever the view before it did to
// the bar while it was shown (Day, Month, Room, Day lost the day's menus once).
TEST_F(ViewMenusTest, EveryPairOfViewSwitchesLeavesTheTargetsMenus) {
    mdisched& w = SignedIn();
    for (const ViewBar& from : kBars)
        for (const ViewBar& to : kBars) {
            if (from.index == to.index) continue;
            SCOPED_TRACE(testing::Message() << from.name << " -> " << to.name);
            w.changeview(from.index);
            ExpectBar(w, from);
            w.changeview(to.index);
            ExpectBar(w, to);
        }
    // The path that lost them, through the room scheduler.
    for (int index : {2, 4, 0}) w.changeview(index);
    ExpectBar(w, kBars[0]);
}

}  // namespace
}  // namespace vl::shell::test
