// The day view's Repeating, activity, group and delete commands reach these windows once
// they are installed.
#include "series/frmRecurAppt.h"
#include "series/frmactsc.h"
#include "series/frmdelrepeat.h"
#include "series/frmgrptx.h"
#include "series/install.h"
#include "series/tests/SeriesTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/controls/ctNEdit.h"
#include "platform/ui/MsgBox.h"
#include "shell/SchedulerView.h"
#include "views/day/frmsched.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vl::series::test {
namespace {

// The main window as the day view uses it: its date box.
class Host : public vl::shell::ViewHost {
public:
    // The Date kind makes the box hold a date serial, which the two date methods below convert
    // from and to QDate.
    Host() : box(vl::controls::ctDEdit::Kind::Date) {}
    void changeview(int) override {}
    void cycledate(int) override {}
    void ToggleTaskPane(bool) override {}
    bool TaskPaneVisible() const override { return true; }
    vl::controls::ctDEdit* DateBox() override { return &box; }
    // The host keeps no date of its own. The date box is the one store, so a date set through
    // SetCurrentDate is what CurrentDate and the view both read.
    QDate CurrentDate() const override { return vl::controls::SerialToDate(box.DateValue()); }
    void SetCurrentDate(const QDate& date) override { box.SetDateValue(vl::controls::DateToSerial(date)); }
    QToolButton* AddButton() override { return &add; }
    void ChangeScheduleProvider() override {}
    void ShowProviderCaptions() override {}
    void setmenuaccess() override {}
    void ShowCheckedInList() override {}
    void RefreshCheckedInList() override {}

    vl::controls::ctDEdit box;
    QToolButton add;
};

// Runs a real day view against the stub host with the series windows installed, so a menu action
// travels the whole way from the view to the dialog and on to the database. Tests add their rows
// and set the host's date first, then call Day1().
class DayViewRoadTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        vl::core::ClearCurrentViewGrid(&view());  // the real day view registers itself
        InstallSeriesWindows();
        host.SetCurrentDate(Day());
    }
    void TearDown() override {
        // The view goes first, while the host, the installed windows and what the base fixture set
        // up are all still there.
        day.reset();
        RemoveSeriesWindows();
        SeriesTest::TearDown();
    }
    // Built on the first call, not in SetUp, because Load() runs only then: rows added and dates
    // set before that call are what the view shows. Later calls return the same view without
    // loading again.
    vl::views::day::frmsched& Day1() {
        if (!day) {
            day = std::make_unique<vl::views::day::frmsched>(host);
            day->resize(900, 700);
            day->Load();
        }
        return *day;
    }
    // Finds the grid item of an appointment key. Items count from 1, so 0 can stand for "not
    // shown"; numbers without an item are skipped, and keys are compared as text.
    int ItemOf(std::int32_t key) {
        vl::controls::ctMDay& g = *Day1().ctMDay1;
        for (int i = 1; i <= g.ItemCount(); ++i)
            if (g.ItemExists(i) && g.ItemKey(i) == QString::number(key)) return i;
        return 0;
    }
    // Must stay declared before the view, which is built on it: members are destroyed in reverse
    // order, so the host outlives the view.
    Host host;
    std::unique_ptr<vl::views::day::frmsched> day;
};

TEST_F(DayViewRoadTest, RepeatingFromTheDayViewWritesTheSeriesAndItsDeleteListsIt) {
    Entry e;
    e.start = 600;
    e.end = 650;
    const std::int32_t key = AddAppt(e);
    vl::views::day::frmsched& v = Day1();
    const int item = ItemOf(key);
    ASSERT_GT(item, 0);
    v.ctMDay1->SetSelectedItem(item);
    // No menu is popped up here, so its opening handler is called by hand before the enabled
    // states are read.
    v.mnuAppoint_Opening();
    EXPECT_TRUE(v.mnuARepeat->isEnabled());
    EXPECT_TRUE(v.mnuVActivity->isEnabled());
    EXPECT_TRUE(v.mnuASGroup->isEnabled());

    ui().ExpectDialog(QStringLiteral("frmRecurAppt"), [](QDialog* w) {
        auto* d = static_cast<frmRecurAppt*>(w);
        EXPECT_EQ(d->ctstart->TimeValue(), 600);
        EXPECT_EQ(d->ctend->TimeValue(), 650);
        EXPECT_EQ(d->lblnote->text(), QStringLiteral("90834|note|PT1|A1"));
        // Every week, three dates at most. The count of 3 below includes the first entry, which
        // bears its own key as reference: deleting the three listed rows later empties the table.
        d->txtRecrWeeklyWeeks->SetValue(1);
        d->txtRecrMaxEvents->SetValue(3);
        d->cmdRecur_Click(0);
        return d->result();
    });
    v.mnuARepeat->trigger();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE repeating_ref = ?"), {key}), 3);

    // Deleting the head lists the whole series.
    v.ctMDay1->SetSelectedItem(ItemOf(key));
    // Both answers are queued before the command runs, in the order it asks: first the
    // confirmation, then the list of dates.
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this appointment?"), QStringLiteral("Delete Appointment"),
                       vl::ui::vbYes)
        .ExpectDialog(QStringLiteral("frmdelrepeat"), [](QDialog* w) {
            auto* d = static_cast<frmdelrepeat*>(w);
            EXPECT_EQ(d->ctList1->ListCount(), 3);
            // No row is ticked by hand; OK on the list as it opens takes all three.
            d->cmdok->click();
            return d->result();
        });
    v.mnuADelete_Click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
    EXPECT_EQ(ItemOf(key), 0);
}

TEST_F(DayViewRoadTest, ANewActivityStartsOnTheShownDate) {
    // Set before Day1() builds the view, and different from the date SetUp chose, so a dialog that
    // kept the earlier date would fail.
    host.SetCurrentDate(QDate(2024, 3, 20));
    vl::views::day::frmsched& v = Day1();
    ui().ExpectDialog(QStringLiteral("frmactsc"), [](QDialog* w) {
        auto* d = static_cast<frmactsc*>(w);
        EXPECT_EQ(vl::controls::SerialToDate(d->ctDEditComp->DateValue()), QDate(2024, 3, 20));
        return int(QDialog::Rejected);
    });
    v.mnuVActivity->trigger();
}

}  // namespace
}  // namespace vl::series::test
