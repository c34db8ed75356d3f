// The Ledgora calendar in the assembled main window: the task pane's Ledgora item opens it
// for the signed-in provider's Ledgora provider, date navigation steps a day or, in week
// mode, a week, and leaving the view keeps the choice of providers.
#include "app/tests/LedgoraSite.h"
#include "editor/dayview_road.h"
#include "platform/controls/ctMDay.h"
#include "practice/LedgoraView.h"
#include "practice/frmLGAppts.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"
#include "views/day/DayView.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace vl::shell::test {
namespace {

class LedgoraProgramTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        vl::views::day::RegisterDayView();
        vl::editor::InstallEditorForDayView();
        vl::practice::InstallLedgoraLink();
        AddUser("AHARPER", 0, "000002003", "Secret7", "Harper");
        ledgora_ = MakeLedgoraSite(db(), kToday);
    }
    void TearDown() override {
        vl::shell::RegisterView(vl::shell::ViewKind::Ledgora, {});
        vl::editor::RemoveEditorFromDayView();
        ledgora_.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<vl::test::TestDatabase> ledgora_;
};

TEST_F(LedgoraProgramTest, TaskPaneOpensTheCalendarAndNavigationSteps) {
    ui().ExpectDialog("frmvlspl", [](QDialog* d) {
        TypeAndOk(d, "AHARPER", "Secret7");
        return d->result();
    });
    mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    w.resize(1280, 800);
    EXPECT_EQ(vl::core::State().LGDatabaseId, "LG1");
    EXPECT_EQ(vl::core::State().LGProviderId, 11);

    w.TaskPane1_ItemClick(QStringLiteral("LG"));
    QApplication::processEvents();
    auto* cal = w.findChild<vl::practice::frmLGAppts*>();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(vl::core::State().CurrentView, 6);
    ASSERT_EQ(cal->List2.size(), 1u) << "a provider without the all-providers right sees their own column";
    EXPECT_EQ(cal->List2.front().provId, 11);
    EXPECT_EQ(cal->ctMDay1->ItemCount(), 1);

    w.cycledate(1);  // a day on: nothing that day
    EXPECT_EQ(w.CurrentDate(), kToday.addDays(1));
    EXPECT_EQ(cal->ctMDay1->ItemCount(), 0);
    w.cycledate(0);

    cal->ctMDay1->SetSelColumn(1);
    cal->mnuWeek_Click();
    const QDate first = cal->ctMDay2->ShownDate();
    w.cycledate(1);  // week mode: a week on
    EXPECT_EQ(cal->ctMDay2->ShownDate(), first.addDays(7));
    EXPECT_EQ(w.CurrentDate(), first.addDays(7));
    EXPECT_EQ(cal->ctMDay2->ItemCount(), 1) << "the appointment a week later";

    w.TaskPane1_ItemClick(QStringLiteral("DAY"));
    QApplication::processEvents();
    EXPECT_EQ(w.findChild<vl::practice::frmLGAppts*>(), nullptr);
    EXPECT_EQ(db().Query("SELECT UP_PD_Value FROM User_Preferences WHERE UP_Pref_Detail = 'ZEVaduvarurLGTherapistList'")
                  .Text("UP_PD_Value"),
              "11");
}

}  // namespace
}  // namespace vl::shell::test
