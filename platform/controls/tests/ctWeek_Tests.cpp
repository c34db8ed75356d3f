// The month grid: its items, the day cells and the event that tells the item under a
// resting mouse pointer.

#include "platform/controls/ctWeek.h"
#include "platform/controls/tests/ctMDay_Fixture.h"

#include <QHelpEvent>
#include <QImage>
#include <QSet>

using namespace vl::controls;

namespace {

TEST(MonthGrid, ItemsAreListedInTheirDayAndReportedUnderThePointer) {
    ctWeek grid;
    grid.setObjectName("ctWeek1");
    grid.resize(700, 600);
    grid.SetShownYear(2024);
    grid.SetShownMonth(2);
    EXPECT_EQ(grid.MonthDays(), 29);
    EXPECT_EQ(grid.FirstCellDate(), QDate(2024, 1, 28));  // the Sunday before
    vl::controls::test::ShowActive(&grid);

    // The later item is added first, so index order and time order differ; the hover checks below
    // can then tell sorting by start time from sorting by insertion.
    const int late = grid.AddItem(900, QDate(2024, 2, 29), 960, QDate(2024, 2, 29), "5");
    const int early = grid.AddItem(540, QDate(2024, 2, 29), 600, QDate(2024, 2, 29), "6");
    grid.SetItemColor(early, 49152);
    EXPECT_EQ(grid.ItemStart(late), 900);
    EXPECT_EQ(grid.ItemEnd(early), 600);
    EXPECT_EQ(grid.ItemKey(early), "6");

    QList<int> hovered;
    // Index 0 stands for no item, so the handler clears the tip there instead of leaving the
    // previous item's text.
    QObject::connect(&grid, &ctWeek::ItemHover, [&](int i) {
        hovered << i;
        grid.SetToolTipText(i < 1 ? QString() : QStringLiteral("item %1").arg(i));
    });
    const QRect cell = grid.CellRect(QDate(2024, 2, 29));
    // The pixel checks assume this line pitch: with a pitch of 16, the first item's middle is 24
    // below the cell top and the second's 40.
    const int lh = grid.fontMetrics().height() + 1;
    // sendEvent delivers synchronously, so the handler has run when this returns and no tooltip
    // delay is needed.
    auto rest = [&](QPoint p) {
        QHelpEvent he(QEvent::ToolTip, p, grid.mapToGlobal(p));
        QApplication::sendEvent(&grid, &he);
    };
    rest(QPoint(cell.left() + 20, cell.top() + lh + lh / 2));      // first line: the earlier item
    rest(QPoint(cell.left() + 20, cell.top() + 2 * lh + lh / 2));  // second line
    rest(QPoint(cell.left() + 20, cell.bottom() - 2));             // below the items
    EXPECT_EQ(hovered, (QList<int>{early, late, 0}));
    EXPECT_EQ(grid.ToolTipText(), "");

    const QImage img = grid.grab().toImage();
    img.save(vl::controls::test::ArtefactFolder() + "/ctWeek.png");
    // 49152 is 192 * 256, and the low byte is red, so the item shows as green 192.
    EXPECT_EQ(QColor(img.pixel(cell.left() + 4, cell.top() + lh + lh / 2)), QColor(0, 192, 0));

    grid.RemoveItem(early);
    // Removal must not renumber: the other index still finds its item, while the removed one reads
    // 0.
    EXPECT_EQ(grid.ItemStart(late), 900);
    EXPECT_EQ(grid.ItemStart(early), 0);
    grid.ClearItems();
    EXPECT_EQ(grid.AddItem(540, QDate(2024, 2, 1), 600, QDate(2024, 2, 1), "7"), 1);
}

}  // namespace
