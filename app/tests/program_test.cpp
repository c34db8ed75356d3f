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
#include <gtest/gtest.h>

namespace vl::shell::test {
namespace {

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
    db().Execute("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, patientid, CapptNote) "
                 "VALUES ('AHARPER', ?, 540, 600, 'Smith, Ann', 49152, 'PT1', '90834|'), "
                 "       ('AHARPER', ?, 660, 720, 'Jones, Bob', 16711681, 'PT2', '90837|'), "
                 "       ('AHARPER', ?, 780, 840, 'Staff meeting', 16777088, NULL, NULL)",
                 {kToday, kToday, kToday});
    db().Execute("INSERT INTO ToDo (ToDo, Priority, ClinicianId, Completed) VALUES ('Call the lab', 1, 'AHARPER', 0)");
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
    ASSERT_TRUE(w.grab().save(file));
    RecordProperty("screenshot", file.toStdString());
}

}  // namespace
}  // namespace vl::shell::test
