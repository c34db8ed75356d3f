// The grid driven with the mouse, as a user drives it.

#include "platform/controls/tests/ctMDay_Fixture.h"

using namespace vl::controls;
using vl::controls::test::GridFixture;

namespace {

// Simulated presses, moves and releases at points computed from the grid's own layout check how it
// turns pixels into slots, columns and events. A test places an item, finds it through its
// rectangle or a free spot through column and minute, and then clicks or drags. Results come from
// the getters and from the fixture's event list. Several tests also read the grid inside a signal
// handler, because what a handler sees at that moment is part of what is checked. The grid must be
// shown before points are taken.
class GridMouse : public GridFixture {};

TEST_F(GridMouse, DragMovesByWholeSlotsAndRaisesTheEventsInOrder) {
    ShowActive();
    const int i = grid->AddItem(540, 600, grid->ShownDate(), "Smith", "7");
    const QPoint from = Body(i);
    // A bit more than two slots down: the item moves by exactly two.
    Drag(from, from + QPoint(0, static_cast<int>(2.3 * SlotPixels())));

    // Comparing the whole list proves the order and also that nothing else was raised. The 2.3
    // slots count as two, 30 minutes, so 540 becomes 570.
    EXPECT_EQ(events, (QStringList{"ItemClick 1", "BeforeDrag 1", "BeforeMove 1 570 630 1 0",
                                   "ItemMoved 1 Smith 570 630 1", "MouseUp 1"}));
    EXPECT_EQ(grid->ItemStart(i), 570);
    EXPECT_EQ(grid->ItemEnd(i), 630);
    EXPECT_EQ(grid->SelectedItem(), i);
}

TEST_F(GridMouse, ItemMovedSeesTheNewPlaceAndMayRemoveTheItem) {
    grid->SetColumns(7);
    grid->SetShownDate(QDate(2026, 12, 14));
    grid->SetWeekStart(2);  // Monday
    ShowActive();
    const int i = grid->AddItem(600, 630, QDate(2026, 12, 15), "Jones", "8");
    int startSeen = 0, columnSeen = 0;
    QDate dateSeen;
    // The values are read through the getters and not from the arguments, which shows that the
    // grid stores the new place before it raises ItemMoved.
    QObject::connect(grid.get(), &GridCore::ItemMoved, [&](int index, const QString&, int, int, int) {
        startSeen = grid->ItemStart(index);
        dateSeen = grid->ItemDate(index);
        columnSeen = grid->ItemColumn(index);
        // The item disappears while the grid is still handling the release. The grid must not rely
        // on that index afterwards, and MouseUp must still follow.
        grid->RemoveItem(index);  // a refused save takes the item away
    });
    const QPoint from = Body(i);
    // Column 1 is Monday the 14th, so column 4 is the 17th. One slot down turns 600 into 615.
    Drag(from, QPoint(grid->PointAt(4, 600).x(), from.y() + static_cast<int>(SlotPixels())));
    EXPECT_EQ(startSeen, 615);
    EXPECT_EQ(dateSeen, QDate(2026, 12, 17));
    EXPECT_EQ(columnSeen, 4);
    EXPECT_FALSE(grid->ItemExists(i));
    EXPECT_EQ(Named("MouseUp").size(), 1);
}

TEST_F(GridMouse, DraggingAnEdgeResizes) {
    ShowActive();
    const int i = grid->AddItem(600, 660, grid->ShownDate(), "Block", "9");
    const int slot = static_cast<int>(SlotPixels());

    QRect r = grid->ItemRect(i);
    // The press lands one pixel inside the bottom edge, near enough to take hold of the edge. Two
    // slots turn the end from 660 into 690.
    Drag(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() - 1 + 2 * slot));
    EXPECT_EQ(grid->ItemStart(i), 600);
    EXPECT_EQ(grid->ItemEnd(i), 690);

    // The rectangle grew with the first resize, so it is read again before the top edge is taken.
    r = grid->ItemRect(i);
    Drag(QPoint(r.center().x(), r.top() + 1), QPoint(r.center().x(), r.top() + 1 - slot));
    EXPECT_EQ(grid->ItemStart(i), 585);
    EXPECT_EQ(grid->ItemEnd(i), 690);
    // A resize is reported through ItemMoved as well, so a handler must compare both times to tell
    // it from a move.
    EXPECT_EQ(Named("ItemMoved"), (QStringList{"ItemMoved 1 Block 600 690 1", "ItemMoved 1 Block 585 690 1"}));

    // An edge never passes the other one: at least one slot stays.
    r = grid->ItemRect(i);
    // The pointer ends three slots above the top edge. The start stays at 585 and the end stops
    // one slot later, at 600.
    Drag(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.top() - 3 * slot));
    EXPECT_EQ(grid->ItemEnd(i), 600);
}

TEST_F(GridMouse, DoubleClickOnFreeTimeReportsTheRange) {
    ShowActive();
    grid->AddItem(540, 600, grid->ShownDate(), "Smith", "7");
    int selItem = -5, selStart = 0, selEnd = 0;
    QObject::connect(grid.get(), &GridCore::DblClick, [&] {
        selItem = grid->SelectedItem();
        selStart = grid->SelStart();
        selEnd = grid->SelEnd();
    });
    const QPoint p = grid->PointAt(1, 607);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(grid.get(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, p);
    EXPECT_LT(selItem, 1);
    EXPECT_EQ(selStart, 600);
    EXPECT_EQ(selEnd, 615);

    // A range dragged out first is what a double-click inside it reports.
    Drag(grid->PointAt(1, 660), grid->PointAt(1, 700));
    // Minute 700 lies in the slot from 690 to 705, so the range takes in that whole slot.
    EXPECT_EQ(grid->SelStart(), 660);
    EXPECT_EQ(grid->SelEnd(), 705);
    const QPoint inside = grid->PointAt(1, 680);
    // A plain click at 680 would select 675 to 690. Inside a dragged range, the first click of a
    // double-click must keep the range, or DblClick would report just that slot.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, inside);
    QTest::mouseDClick(grid.get(), Qt::LeftButton, {}, inside);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(selStart, 660);
    EXPECT_EQ(selEnd, 705);
    EXPECT_EQ(Named("DblClick").size(), 2);
}

TEST_F(GridMouse, DoubleClickOnAnItemSelectsItAndStartsNoEdit) {
    ShowActive();
    const int i = grid->AddItem(540, 600, grid->ShownDate(), "Smith", "7");
    int selItem = 0;
    QObject::connect(grid.get(), &GridCore::DblClick, [&] { selItem = grid->SelectedItem(); });
    const QPoint p = Body(i);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, p);  // second half of the double-click
    QTest::mouseDClick(grid.get(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, p);
    // Waiting longer than the double-click interval gives an edit started with a delay by the
    // clicks the time to appear.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(selItem, i);
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(GridMouse, RightClickOnAnItemSelectsItBeforeMouseUp) {
    ShowActive();
    const int i = grid->AddItem(540, 600, grid->ShownDate(), "Smith", "7");
    int selected = 0, button = 0, menus = 0;
    // The selection is read inside the handler, since that is where a view opens its menu and
    // needs to know the item.
    QObject::connect(grid.get(), &GridCore::MouseUp, [&](int& b, int, int, int) {
        button = b;
        selected = grid->SelectedItem();
    });
    QObject::connect(grid.get(), &GridCore::ItemContextMenu, [&] { ++menus; });
    QTest::mouseClick(grid.get(), Qt::RightButton, {}, Body(i));
    // Buttons are numbered 1 for left and 2 for right. A right click selects the item without
    // raising ItemClick.
    EXPECT_EQ(button, 2);
    EXPECT_EQ(selected, i);
    EXPECT_EQ(menus, 0);  // the view's MouseUp pops the menu: once per click
    EXPECT_TRUE(Named("ItemClick").isEmpty());
}

TEST_F(GridMouse, ColumnClickNamesTheColumnInProviderGrids) {
    for (const char* name : {"Adams", "Baker", "Clark"}) grid->AddColumn(QString::fromLatin1(name));
    ShowActive();
    QList<int> columns;
    QObject::connect(grid.get(), &GridCore::ColumnClick, [&](int, int, int c) { columns << c; });
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->PointAt(2, 600));
    EXPECT_EQ(grid->SelColumn(), 2);
    // Five pixels from the top is in the heading. A click there raises ColumnClick and selects the
    // column just as one in the body does.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, QPoint(grid->PointAt(3, 600).x(), 5));  // heading
    EXPECT_EQ(columns, (QList<int>{2, 3}));
    EXPECT_EQ(grid->SelColumn(), 3);
    EXPECT_EQ(grid->ColumnCaption(3), "Clark");
}

}  // namespace
