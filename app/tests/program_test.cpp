// The scheduler as the program assembles it: sign-in, then the main window on the day view
// with the editor behind it. The picture stays in the build folder for a person to look at.
#include "editor/dayview_road.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"
#include "views/day/DayView.h"
#include "views/day/frmsched.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vl::shell::test {
namespace {

// Builds the whole program window on a test database, opens the day view and saves a picture of
// it. The fixture registers the day view and installs its editor before a window exists, adds one
// user, and removes the editor before the base fixture cleans up. Each test first writes its rows,
// then calls Load, lets Qt handle pending events, checks the day view's controls and grabs the
// window. Rows written after Load would depend on a later refresh, so the order matters.
class ProgramTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        vl::views::day::RegisterDayView();
        vl::editor::InstallEditorForDayView();
        AddUser("AHARPER", 0, "000002003", "Secret7", "Harper");
    }
    void TearDown() override {
        vl::editor::RemoveEditorFromDayView();
        ShellTest::TearDown();
    }
};

TEST_F(ProgramTest, SignedInOnTheDayViewWithItsEntries) {
    // Times are minutes after midnight, so 540 to 600 is 9:00 to 10:00. The third entry has no
    // patient, yet the grid must count it too.
    db().Execute("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, patientid, CapptNote) "
                 "VALUES ('AHARPER', ?, 540, 600, 'Smith, Ann', 49152, 'PT1', '90834|'), "
                 "       ('AHARPER', ?, 660, 720, 'Jones, Bob', 16711681, 'PT2', '90837|'), "
                 "       ('AHARPER', ?, 780, 840, 'Staff meeting', 16777088, NULL, NULL)",
                 {kToday, kToday, kToday});
    db().Execute("INSERT INTO ToDo (ToDo, Priority, ClinicianId, Completed) VALUES ('Call the lab', 1, 'AHARPER', 0)");
    // The sign-in dialog opens inside Load, so its answer has to be queued first.
    ui().ExpectDialog("frmvlspl", [](QDialog* d) {
        TypeAndOk(d, "AHARPER", "Secret7");
        return d->result();
    });
    mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    w.showNormal();
    w.resize(1280, 800);
    QApplication::processEvents();

    auto* day = w.findChild<vl::views::day::frmsched*>();
    ASSERT_NE(day, nullptr) << "the day view is the first view";
    EXPECT_EQ(day->ctMDay1->ItemCount(), 3);
    EXPECT_EQ(day->ctList1->ListCount(), 1);
    EXPECT_TRUE(day->mnuANPat->isEnabled()) << "the editor is installed";

    const QString platform = QGuiApplication::platformName();
    const QString file = QDir(QStringLiteral(VL_APP_ARTEFACT_DIR)).filePath("vlagenda_" + platform + ".png");
    // save() creates no folder, so the artefact folder must already exist or the test fails here.
    ASSERT_TRUE(w.grab().save(file));
    RecordProperty("screenshot", file.toStdString());
}

// The demo practice as a new user first sees it: today's day view of the demo provider, one
// patient appointment selected with its information pane filled.
TEST_F(ProgramTest, DemoDayWithAPatientSelected) {
    db().Execute("DELETE FROM passwords");
    db().Execute("DELETE FROM provider_info");
    // Made on a working Tuesday, whatever today is.
    db().Execute("SELECT set_config('vl.demo_date', '2026-03-10', false)");
    // The date setting above is made with false as its last argument, so it lasts for the session
    // and still holds while these scripts run through db().
    for (const char* name : {"10_demo.sql", "20_demo_after_update.sql"}) {
        QFile f(QDir(QStringLiteral(VL_SOURCE_DIR)).filePath(QStringLiteral("db/demo/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        db().Execute(QString::fromUtf8(f.readAll()));
    }
    const QDate today(2026, 3, 10);
    mdisched w;
    ASSERT_TRUE(w.Load(QStringLiteral("1|AHARPER")));
    w.showNormal();
    w.resize(1366, 820);
    // The fixture's kToday is another day, so the window is moved to the date the scripts were
    // given.
    w.SetCurrentDate(today);
    w.cycledate(2);
    QApplication::processEvents();

    auto* day = w.findChild<vl::views::day::frmsched*>();
    ASSERT_NE(day, nullptr);
    vl::controls::ctMDay& g = *day->ctMDay1;
    int patient = 0, shown = 0;
    for (int i = 1; i <= g.ItemCount(); ++i) {
        if (!g.ItemExists(i)) continue;
        ++shown;
        // Keeps the first item whose third field is filled: "a|b|PT1" gives "PT1". Items count
        // from 1, so 0 means none was found.
        if (!patient && !g.ItemData(i).section(QLatin1Char('|'), 2, 2).isEmpty()) patient = i;
    }
    EXPECT_GT(shown, 0) << "every day of the demo week has entries";
    ASSERT_GT(patient, 0);
    g.SetSelectedItem(patient);
    // Selecting in code is followed by an explicit call, so the information pane is filled before
    // the picture.
    day->displayapptinfo(patient);
    EXPECT_EQ(g.WorkStart(), 480);
    EXPECT_EQ(g.TopTime(), 480) << "the day starts with the work hours";
    QApplication::processEvents();

    const QString platform = QGuiApplication::platformName();
    const QString file = QDir(QStringLiteral(VL_APP_ARTEFACT_DIR)).filePath("vlagenda_demo_" + platform + ".png");
    ASSERT_TRUE(w.grab().save(file));
    RecordProperty("screenshot", file.toStdString());
    w.close();
}

}  // namespace
}  // namespace vl::shell::test
