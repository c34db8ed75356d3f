// The demo practice's Ledgora calendar (the demo data of scripts/run) in the view, kept as
// screenshots of the day and the week.

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "practice/lgdata.h"
#include "practice/tests/LGTest.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;

class DemoTest : public LGTest {};

TEST_F(DemoTest, DemoCalendarDayAndWeek) {
    QFile sql(QStringLiteral(VL_SOURCE_DIR "/db/demo/ledgora/10_ledgora_demo.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    lg().Execute("DELETE FROM DefaultFieldValues");
    // Made on the Tuesday of Christmas week 2026.
    const QDate today(2026, 12, 22);
    lg().Execute("SELECT set_config('vl.demo_date', '2026-12-22', false)");
    lg().Execute(QString::fromUtf8(sql.readAll()));
    host().SetCurrentDate(today);
    State().TimeUnit = 30;
    frmLGAppts& v = View();
    v.resize(1200, 800);
    v.show();
    ASSERT_EQ(v.List2.size(), 3u);
    // Tuesday: Harper sees Maria Garcia, Reyes Daniel Okafor; the training for all three.
    QStringList day = Items(*v.ctMDay1);
    EXPECT_EQ(day.filter("Staff training").size(), 3) << day.join(", ").toStdString();
    EXPECT_EQ(day.filter("Garcia, Maria").size(), 1);
    EXPECT_EQ(day.filter("Smith, John").size(), 0);
    v.ctMDay1->SetTopTime(480);
    ASSERT_TRUE(v.grab().save(QDir(QStringLiteral(VL_PRACTICE_ARTEFACT_DIR)).filePath("ledgora_day.png")));

    v.ctMDay1->SetSelColumn(1);  // Harper
    v.mnuWeek_Click();
    const QStringList week = Items(*v.ctMDay2);
    // John Smith on Monday, Wednesday and Thursday; Christmas Day and the weekend are free.
    EXPECT_EQ(week.filter("Smith, John").size(), 3) << week.join(", ").toStdString();
    EXPECT_EQ(week.filter("Supervision").size(), 1) << "the Wednesday of the weekly supervision";
    ASSERT_TRUE(v.grab().save(QDir(QStringLiteral(VL_PRACTICE_ARTEFACT_DIR)).filePath("ledgora_week.png")));
}

}  // namespace
}  // namespace vl::practice::test
