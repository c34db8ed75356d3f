// The multi-column list driven as the windows drive it: rows from ";" texts, check cells,
// the values kept with a row, and the events of real mouse and key input.

#include "platform/controls/ctList.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using vl::controls::ctList;

namespace {

// A shown to-do style list: a check column and three text columns.
struct CtListUi : ::testing::Test {
    // Each test gets a fresh list. The view is a child of that list and is not owned here.
    std::unique_ptr<ctList> list = std::make_unique<ctList>();
    QTreeWidget* view = nullptr;

    // Rows count from 0 and columns from 1. Afterwards "File chart" in row 1 is ticked and the
    // other two rows are not.
    void SetUp() override {
        list->resize(500, 300);
        list->AddColumn("Done", 50);
        list->AddColumn("Task", 200);
        list->AddColumn("Priority", 80);
        list->AddColumn("Complete by", 100);
        for (const char* row : {";Call lab;Urgent;05/01/2024", ";File chart;Low;", ";Order forms;High;"})
            list->AddItem(row);
        // Every row gets a value, also the unticked ones, because a cell becomes a check cell only
        // once it has been set.
        for (int r = 0; r < 3; ++r) list->SetCellCheck(r, 1, r == 1 ? 1 : 0);
        list->show();
        // Cell rectangles are asked for later, so the window must be on screen and laid out first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        view = list->findChild<QTreeWidget*>();
        ASSERT_NE(view, nullptr);
    }

    QPoint CellCentre(int row, int column) {
        // The model counts columns from 0, the list from 1.
        return view->visualRect(view->model()->index(row, column - 1)).center();
    }

    // Asks the style where it puts the tick box, so the click hits it under any style. The feature
    // flag makes the style reserve room for the box.
    QPoint CheckBoxCentre(int row, int column) {
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.rect = view->visualRect(view->model()->index(row, column - 1));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view).center();
    }
};

}  // namespace

// Checks a list that is never shown: splitting texts into cells, and the values that must travel
// with their row.
TEST(CtListRows, CellsAndRowValuesFollowTheirRows) {
    ctList list;
    list.AddColumn("Label", 100);
    list.AddColumn("Value", 200);
    EXPECT_EQ(list.ColumnCount(), 2);
    EXPECT_EQ(list.ColumnCaption(2), "Value");

    // A trailing ";" closes the last cell; a leading one leaves the first cell empty.
    EXPECT_EQ(list.AddItem("Smith, Ann;A100;"), 0);
    EXPECT_EQ(list.AddItem(";No Appointment Selected"), 1);
    EXPECT_EQ(list.AddItem("Jones, Bo;B200;555;extra"), 2);
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.CellText(0, 1), "Smith, Ann");
    EXPECT_EQ(list.CellText(0, 2), "A100");
    // Reading a row back joins its cells without the closing ";" it was added with.
    EXPECT_EQ(list.RowText(0), "Smith, Ann;A100");
    EXPECT_EQ(list.CellText(1, 1), "");
    EXPECT_EQ(list.CellText(1, 2), "No Appointment Selected");
    EXPECT_EQ(list.CellText(2, 4), "extra") << "cells beyond the columns are kept";

    // Rows 0 and 2 get values and row 1 none. When row 1 goes, the values of row 2 must turn up at
    // index 1 and those of row 0 must not move. The largest 32-bit number and a negative one must
    // both survive.
    list.SetRowData(0, 2147483647);
    list.SetRowTag(0, "G");
    list.SetRowData(2, -7);
    list.SetRowTag(2, "17|A100|5551234567");
    list.SetRowNote(2, "bring forms");
    list.SetRowNoteMark(2, 15);

    // Removing a row moves the later rows up with everything they carry.
    list.RemoveRow(1);
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.RowData(0), 2147483647);
    EXPECT_EQ(list.RowTag(0), "G");
    // Row 0 was never given a note, so it reads as empty and the note of the moved row has not
    // spilled over.
    EXPECT_EQ(list.RowNote(0), "");
    EXPECT_EQ(list.RowNoteMark(0), 0);
    EXPECT_EQ(list.CellText(1, 1), "Jones, Bo");
    EXPECT_EQ(list.RowData(1), -7);
    EXPECT_EQ(list.RowTag(1), "17|A100|5551234567");
    EXPECT_EQ(list.RowNote(1), "bring forms");
    EXPECT_EQ(list.RowNoteMark(1), 15);

    // Stale indexes read as empty and change nothing.
    EXPECT_EQ(list.CellText(5, 1), "");
    // Column 0 is out of range, as columns start at 1.
    EXPECT_EQ(list.CellText(0, 0), "");
    EXPECT_EQ(list.RowData(-1), 0);
    EXPECT_EQ(list.CellCheck(9, 1), 0);
    // Writing to or removing row 9 must not create or drop a row, so the count stays at 2.
    list.SetCellText(9, 1, "x");
    list.RemoveRow(9);
    EXPECT_EQ(list.ListCount(), 2);

    // Columns can be rebuilt for another group of rows.
    list.ClearRows();
    list.ClearColumns();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ColumnCount(), 0);
    list.AddColumn("Name", 150);
    list.SetColumnType(1, 3);
    list.SetColumnCaption(1, "Company");
    EXPECT_EQ(list.ColumnType(1), 3);
    EXPECT_EQ(list.ColumnCaption(1), "Company");
    // After clearing, row numbers start from 0 again.
    EXPECT_EQ(list.AddItem("Acme"), 0);
}

TEST_F(CtListUi, ClickingACheckCellRaisesCheckClickWithTheNewValue) {
    QSignalSpy checks(list.get(), &ctList::CheckClick);
    // Writing ticks from code is no user action.
    list->SetCellCheck(0, 1, 1);
    // Sets the tick of row 0 back, so the list is as SetUp left it.
    list->SetCellCheck(0, 1, 0);
    EXPECT_EQ(checks.count(), 0);
    EXPECT_EQ(list->CellCheck(2, 3), 0) << "a cell never ticked is no check cell";

    // Starts at -1, which no tick gives, so a handler that never ran is told apart from one that
    // read 0.
    int seenInHandler = -1;
    QObject::connect(list.get(), &ctList::CheckClick, list.get(),
            [&](int row, int column, int) { seenInHandler = list->CellCheck(row, column); });

    // Row 1 was ticked in SetUp, so the click clears it. The signal carries row, column and new
    // value: 1, 1, 0.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CheckBoxCentre(1, 1));
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks[0], (QList<QVariant>{1, 1, 0}));
    EXPECT_EQ(list->CellCheck(1, 1), 0);
    EXPECT_EQ(seenInHandler, 0) << "the list shows the new tick before the handler runs";

    // Row 2 was clear, so here the new value is 1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CheckBoxCentre(2, 1));
    ASSERT_EQ(checks.count(), 2);
    EXPECT_EQ(checks[1], (QList<QVariant>{2, 1, 1}));
    EXPECT_EQ(list->CellCheck(2, 1), 1);

    // Changing a ticked row's text is no tick.
    list->SetCellText(2, 1, "");
    EXPECT_EQ(checks.count(), 2);
    EXPECT_EQ(list->CellCheck(2, 1), 1);
}

// All handlers write into one list, so the comparison covers the order of the signals as well as
// their number.
TEST_F(CtListUi, MouseSelectionRaisesTheEventsInOrder) {
    QStringList events;
    QObject::connect(list.get(), &ctList::SelChange, list.get(),
            [&] { events << QString("SelChange %1").arg(list->SelectedRow()); });
    QObject::connect(list.get(), &ctList::Click, list.get(), [&] { events << "Click"; });
    QObject::connect(list.get(), &ctList::DblClick, list.get(),
            [&] { events << QString("DblClick %1").arg(list->SelectedRow()); });
    QObject::connect(list.get(), &ctList::RightClick, list.get(),
            [&](int, int) { events << QString("RightClick %1").arg(list->ListIndex()); });

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    EXPECT_EQ(list->ListIndex(), 2);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, CellCentre(0, 3));
    // The double click on the row already current adds no SelChange and no second Click. The right
    // click first moves the current row to 0, then reports itself without a Click.
    EXPECT_EQ(events, (QStringList{"SelChange 2", "Click", "DblClick 2", "SelChange 0",
                                   "RightClick 0"}));

    // A double-click below the last row is no double-click on a row.
    events.clear();
    // Five pixels above the lower edge there is no row, as the three rows fill only the top of the
    // view.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(100, view->viewport()->height() - 5));
    EXPECT_FALSE(events.contains("DblClick 0"));

    // The windows clear the current row after loading; that too is reported.
    events.clear();
    list->SetListIndex(-1);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(events, QStringList{"SelChange -1"});
    list->SetListIndex(1);
    EXPECT_EQ(list->SelectedRow(), 1);
    list->ClearRows();
    EXPECT_EQ(list->ListIndex(), -1);
    // Clearing the rows while row 1 is current is reported as well, with -1 for no row.
    EXPECT_EQ(events, (QStringList{"SelChange -1", "SelChange 1", "SelChange -1"}));
}

// Clicks rows 0 and 2, the second with Ctrl held, so row 1 between them stays unselected.
// SelectedRow then gives the row clicked last.
TEST_F(CtListUi, MultiSelectKeepsEverySelectedRow) {
    list->SetMultiSelect(true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(2, 2));
    EXPECT_TRUE(list->RowSelected(0));
    EXPECT_FALSE(list->RowSelected(1));
    EXPECT_TRUE(list->RowSelected(2));
    EXPECT_EQ(list->SelectedRow(), 2);

    // Removes both selected rows in one call. What remains is the former row 1, now at index 0 and
    // still ticked.
    list->RemoveSelectedRow();
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(list->CellText(0, 2), "File chart");
    EXPECT_EQ(list->CellCheck(0, 1), 1);
}

// The handler receives the character code by reference and only records it here. The letter must
// reach it once and leave the current row alone.
TEST_F(CtListUi, TypedCharactersGoToTheWindowNotToQtsSearch) {
    list->SetListIndex(0);
    QList<int> keys;
    QObject::connect(list.get(), &ctList::KeyPress, list.get(), [&](std::int16_t& key) { keys << key; });
    // The keys go to the inner view, which is where a user's typing arrives.
    view->setFocus();
    QTest::keyClicks(view, "f");
    EXPECT_EQ(keys, QList<int>{'f'});
    EXPECT_EQ(list->ListIndex(), 0) << "the window's own search decides where to go";

    // Keys that are not characters still move the current row.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 1);
    // The arrow key raised no KeyPress, so the letter is still the only one recorded.
    EXPECT_EQ(keys.size(), 1);
}
