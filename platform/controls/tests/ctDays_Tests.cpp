// The room day grid: bookings typed into free time, notes, and the locks of linked
// bookings.

#include "platform/controls/ctDays.h"
#include "platform/controls/tests/ctMDay_Fixture.h"

#include <QLineEdit>

using namespace vl::controls;

namespace {

// Drives a shown room grid with mouse and key events and checks which signals come and what
// happens to the bookings. The fixture shows 480 to 1079 in half-hour slots, and PointAt turns a
// column and minute into the place to click. Handlers write into local variables, which the tests
// compare once the input is done.
class RoomGrid : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setObjectName("ctDays1");
        grid.resize(500, 900);
        grid.SetTimeInterval(3);
        grid.SetViewStart(480);
        grid.SetViewEnd(1079);
        grid.SetTopTime(480);
        vl::controls::test::ShowActive(&grid);
    }
    ctDays grid;
};

TEST_F(RoomGrid, TypingIntoSelectedFreeTimeMakesANewItemAndEditsIt) {
    QStringList seen;
    QObject::connect(&grid, &ctDays::NewItem, [&](int i, bool draft) {
        seen << QStringLiteral("NewItem %1 %2 %3-%4").arg(i).arg(draft).arg(grid.ItemStart(i)).arg(grid.ItemEnd(i));
        // The key is given while the signal is still running; the test later finds it on the
        // finished item.
        grid.SetItemKey(i, "301");
    });
    QObject::connect(&grid, &GridCore::TextEditDone, [&](int& i) { seen << "TextEditDone " + grid.ItemText(i); });

    // Select 10:00 to 10:30 and type.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.PointAt(1, 610));
    // A click at minute 610 selects the whole slot around it, 600 to 630.
    ASSERT_EQ(grid.SelStart(), 600);
    ASSERT_EQ(grid.SelEnd(), 630);
    // The first letter both opens the editor and becomes its text, so "oard" completes "Board".
    QTest::keyClicks(&grid, "B");
    ASSERT_TRUE(grid.IsEditing());
    QTest::keyClicks(grid.InPlaceEditor(), "oard");
    QTest::keyClick(grid.InPlaceEditor(), Qt::Key_Return);

    EXPECT_EQ(seen, (QStringList{"NewItem 1 0 600-630", "TextEditDone Board"}));
    EXPECT_EQ(grid.ItemKey(1), "301");
    EXPECT_EQ(grid.SelectedItem(), 1);

    // In a read-only grid the same click and typing must add no second item.
    grid.SetReadOnly(true);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.PointAt(1, 700));
    QTest::keyClicks(&grid, "x");
    EXPECT_EQ(grid.ItemCount(), 1);
}

TEST_F(RoomGrid, LinkedBookingRaisesTheAttemptButStaysWhereItIs) {
    const int linked = grid.AddItem(600, 660, "Smith", "41");
    grid.SetItemNoMove(linked, true);
    grid.SetItemNoResize(linked, true);
    grid.SetItemColor(linked, 255);
    grid.SetItemNote(linked, "bring projector");
    const int free = grid.AddItem(720, 780, "Team", "42");
    int attempts = 0, moved = 0;
    // The signal comes for both drags, but only the locked item is counted.
    QObject::connect(&grid, &GridCore::BeforeDrag, [&](int& i) {
        if (grid.ItemNoMove(i)) ++attempts;  // the view tells the user why nothing moves
    });
    QObject::connect(&grid, &GridCore::ItemMoved, [&](int, const QString&, int, int, int) { ++moved; });

    // Height of one slot in pixels, taken from two points 30 minutes apart.
    const int slot = grid.PointAt(1, 510).y() - grid.PointAt(1, 480).y();
    auto drag = [&](int i, int n) {
        const QPoint from = grid.ItemRect(i).center();
        QTest::mousePress(&grid, Qt::LeftButton, {}, from);
        // Moves in four steps, as a hand would; for two slots they are half a slot each.
        for (int k = 1; k <= 4; ++k) QTest::mouseMove(&grid, from + QPoint(0, n * slot * k / 4));
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, from + QPoint(0, n * slot));
    };
    drag(linked, 2);
    drag(free, 1);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(grid.ItemStart(linked), 600);
    // One slot down from 720 is 750.
    EXPECT_EQ(grid.ItemStart(free), 750);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(grid.ItemNote(linked), "bring projector");
    EXPECT_EQ(grid.ItemColor(linked), 255);
}

}  // namespace
