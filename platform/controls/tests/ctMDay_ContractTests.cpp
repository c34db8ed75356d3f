// What the views rely on from the calendar grid, without looking at pixels.

#include "platform/controls/ctMDay.h"
#include "platform/controls/grid_Colors.h"
#include "platform/controls/tests/ctMDay_Fixture.h"

#include <QLineEdit>
#include <QPaintEvent>

#include <functional>
#include <utility>

using namespace vl::controls;
using vl::controls::test::GridFixture;

namespace {

// These tests pin down what calling code may count on from a live calendar grid: lasting item
// indexes, drags that can be refused, in-place editing, date columns, colour conversion and
// repaint requests. Most of them use the fixture, whose grid writes its signals as text lines into
// a shared list. A test adds items, acts through setters, mouse or keys, then checks the getters
// and that list. Item positions depend on layout, so tests that click or drag show the grid first.
// Tests that need a second widget, or no fixture settings at all, build their own grid.
class GridContract : public GridFixture {};

TEST_F(GridContract, IndexesStayValidAfterRemoveItemUntilClearItems) {
    const QDate d = grid->ShownDate();
    // Times are minutes after midnight, so 540 to 600 is 9:00 to 10:00. Indexes are handed out
    // from 1 upwards, which leaves values below 1 free to mean "no item".
    EXPECT_EQ(grid->AddItem(540, 600, d, "first", "11"), 1);
    EXPECT_EQ(grid->AddItem(600, 660, d, "second", "12"), 2);
    EXPECT_EQ(grid->AddItem(660, 720, d, "third", "13"), 3);
    grid->SetSelectedItem(2);

    // Item 2 is the selected one, so its removal must also drop the selection. Otherwise
    // SelectedItem would name an item that is gone.
    grid->RemoveItem(2);
    EXPECT_LT(grid->SelectedItem(), 1);
    EXPECT_EQ(grid->ItemText(1), "first");
    EXPECT_EQ(grid->ItemText(3), "third");
    EXPECT_EQ(grid->ItemKey(3), "13");
    EXPECT_EQ(grid->ItemText(2), "");
    grid->SetItemText(2, "ghost");  // a removed index takes nothing
    EXPECT_EQ(grid->ItemText(2), "");
    // The gap at 2 is not filled again. A caller still holding index 2 therefore can't reach a
    // different item by accident.
    EXPECT_EQ(grid->AddItem(720, 780, d, "fourth", "14"), 4);
    grid->RemoveItem(2);  // twice, or out of range: no harm
    grid->RemoveItem(99);
    EXPECT_EQ(grid->ItemStart(3), 660);

    grid->ClearItems();
    EXPECT_EQ(grid->ItemText(3), "");
    // Numbering restarts at 1 after ClearItems, so an index kept from before the clear may now
    // name another item.
    EXPECT_EQ(grid->AddItem(540, 600, d, "again", "21"), 1);
}

TEST_F(GridContract, ClickOnFreeTimeSelectsTheSlotAndNoItem) {
    ShowActive();
    const int i = grid->AddItem(540, 600, grid->ShownDate(), "Smith", "7");
    // The item is selected first, so the later check shows the second click taking the selection
    // away and not merely finding none.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, Body(i));
    ASSERT_EQ(grid->SelectedItem(), i);

    // Minute 607 falls in the slot from 600 to 615. The item ends at 600 and that end is
    // exclusive, so the click meets free time and the selection snaps to the whole slot.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->PointAt(1, 607));
    EXPECT_LT(grid->SelectedItem(), 1);
    EXPECT_EQ(grid->SelStart(), 600);
    EXPECT_EQ(grid->SelEnd(), 615);
    EXPECT_EQ(grid->SelectedTime(), 600);
    EXPECT_EQ(grid->SelColumn(), 1);
    EXPECT_EQ(Named("MouseUp").last(), "MouseUp 1");
}

TEST_F(GridContract, CancelDragInBeforeMoveLeavesTimesAndColumn) {
    grid->SetColumns(1);
    grid->AddColumn("Adams");
    grid->AddColumn("Baker");
    grid->AddColumn("Clark");
    ShowActive();
    // The item gets an empty date because the named columns, not days, place it here.
    // SetItemColumn then puts it under the first name.
    const int i = grid->AddItem(540, 600, QDate(), "Smith", "7");
    grid->SetItemColumn(i, 1);
    // Qt calls slots in the order they were connected, so the fixture records BeforeMove before
    // this handler cancels the drag.
    QObject::connect(grid.get(), &GridCore::BeforeMove, [this](int, int, int, int, int) { grid->CancelDrag(); });

    const QPoint from = Body(i);
    // Four slots of 15 minutes make 60, so 540 to 600 is proposed as 600 to 660, and the x value
    // comes from column 3. That gives the "1 600 660 3" in the expected event.
    const QPoint to(grid->PointAt(3, 600).x(), from.y() + static_cast<int>(4 * SlotPixels()));
    Drag(from, to);

    // Drag sends four mouse moves, yet BeforeMove is expected once for the whole drag.
    ASSERT_EQ(Named("BeforeMove").size(), 1);
    EXPECT_EQ(Named("BeforeMove").first(), "BeforeMove 1 600 660 3 0");
    EXPECT_TRUE(Named("ItemMoved").isEmpty());
    EXPECT_EQ(grid->ItemStart(i), 540);
    EXPECT_EQ(grid->ItemEnd(i), 600);
    EXPECT_EQ(grid->ItemColumn(i), 1);
}

// The three locks, set before the drag or by the view's BeforeDrag handler.
struct LockCase {
    // It appears in failure messages and, with other characters replaced, in the test's name, so
    // it must differ between cases.
    const char* name;
    bool noResize, noMove, locked;
    bool inBeforeDrag;  // the handler sets the locks, as the views do
    // These two are the expected outcome, not settings: whether a body drag shifts the item and
    // whether an edge drag changes its length.
    bool moves, resizes;
};

// Each case gets a new grid from the fixture's SetUp, so locks set in one case can't reach the
// next.
class GridLocks : public GridFixture, public ::testing::WithParamInterface<LockCase> {};

// One item is dragged twice, first by its body and then by its bottom edge. The times after each
// drag are compared with the outcome listed in the case.
TEST_P(GridLocks, MouseObeysTheLocks) {
    const LockCase c = GetParam();
    ShowActive();
    const int i = grid->AddItem(540, 600, grid->ShownDate(), "Smith", "7");
    auto setLocks = [this, c](int index) {
        grid->SetItemNoResize(index, c.noResize);
        grid->SetItemNoMove(index, c.noMove);
        grid->SetItemLocked(index, c.locked);
    };
    // With the handler, the item is still unlocked when the button goes down. The grid has to read
    // the locks after BeforeDrag returns for these cases to pass.
    if (c.inBeforeDrag)
        QObject::connect(grid.get(), &GridCore::BeforeDrag, [setLocks](int& index) { setLocks(index); });
    else
        setLocks(i);

    const int slot = static_cast<int>(SlotPixels());
    Drag(Body(i), Body(i) + QPoint(0, 2 * slot));  // two slots later
    // Two slots are 30 minutes, so a movable item goes from 540 to 600 to 570 to 630.
    EXPECT_EQ(grid->ItemStart(i), c.moves ? 570 : 540) << c.name;
    EXPECT_EQ(grid->ItemEnd(i), c.moves ? 630 : 600) << c.name;

    // Times and rectangle are read again because the first drag may have moved the item. The old
    // edge could now lie over free time.
    const int s = grid->ItemStart(i), e = grid->ItemEnd(i);
    const QRect r = grid->ItemRect(i);
    const QPoint edge(r.center().x(), r.bottom() - 1);
    Drag(edge, edge + QPoint(0, 2 * slot));  // bottom edge two slots down
    // A free item now stands at 570 to 630 and must end at 660. One that may not move still stands
    // at 540 to 600 and must end at 630.
    if (c.resizes) {
        EXPECT_EQ(grid->ItemStart(i), s) << c.name;
        EXPECT_EQ(grid->ItemEnd(i), e + 30) << c.name;
    } else if (c.moves) {
        // the edge of an item that keeps its length moves it instead
        EXPECT_EQ(grid->ItemEnd(i) - grid->ItemStart(i), 60) << c.name;
    } else {
        EXPECT_EQ(grid->ItemStart(i), s) << c.name;
        EXPECT_EQ(grid->ItemEnd(i), e) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridLocks,
    ::testing::Values(LockCase{"free", false, false, false, false, true, true},
                      LockCase{"no resize still moves", true, false, false, false, true, false},
                      LockCase{"no resize set in BeforeDrag", true, false, false, true, true, false},
                      LockCase{"no move", false, true, false, false, false, true},
                      LockCase{"both locks", true, true, false, false, false, false},
                      LockCase{"both locks set in BeforeDrag", true, true, false, true, false, false},
                      LockCase{"locked", false, false, true, false, false, false}),
    [](const ::testing::TestParamInfo<LockCase>& info) {
        std::string n = info.param.name;
        // GoogleTest refuses spaces in parameter names, so "no move" becomes "no_move". The cast
        // matters because isalnum is undefined for negative char values.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A control that notes, when it gets the focus, whether the grid had already reported
// the end of the edit.
class FocusProbe : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // May stay empty, so it is tested before the call; calling an empty std::function throws.
    std::function<void()> onFocusIn;

protected:
    void focusInEvent(QFocusEvent* e) override {
        if (onFocusIn) onFocusIn();
        QLineEdit::focusInEvent(e);
    }
};

TEST(GridEdit, FocusLeavingTheEditRaisesTextEditDoneBeforeTheFocusArrives) {
    QWidget form;
    form.resize(800, 900);
    // The form owns both children and deletes them. They share one window so that focus can pass
    // directly from the grid's editor to the other control.
    auto* grid = new ctMDay(&form);
    grid->setObjectName("ctMDay1");
    grid->setGeometry(0, 0, 700, 800);
    grid->SetViewStart(480);
    grid->SetViewEnd(1079);
    grid->SetTopTime(480);
    auto* other = new FocusProbe(&form);
    other->setGeometry(0, 820, 200, 30);
    // Qt gives a widget the keyboard focus only while its window is active, so this has to come
    // before any setFocus.
    vl::controls::test::ShowActive(&form);
    const int i = grid->AddItem(540, 600, QDate(), "Smith", "7");

    QStringList seen;
    QString textAtDone;
    QObject::connect(grid, &GridCore::TextChanged, [&](int) { seen << "TextChanged"; });
    QObject::connect(grid, &GridCore::TextEditDone, [&](int& index) {
        seen << QStringLiteral("TextEditDone %1").arg(index);
        // Reading the text inside the handler shows that the edit is already stored when
        // TextEditDone is raised.
        textAtDone = grid->ItemText(index);
    });
    other->onFocusIn = [&] { seen << "focus arrived"; };

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->ItemRect(i).center());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->IsEditing());
    // The keys are added after "Smith", and ItemText already holds the result while the editor is
    // still open.
    QTest::keyClicks(grid->InPlaceEditor(), " Jr");
    EXPECT_EQ(grid->ItemText(i), "Smith Jr");

    other->setFocus(Qt::MouseFocusReason);

    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), "TextChanged");
    // indexOf gives -1 for a missing entry, and -1 would pass as "earlier". Both positions are
    // therefore checked before they are compared.
    const int done = seen.indexOf("TextEditDone 1");
    const int arrived = seen.indexOf("focus arrived");
    ASSERT_GE(done, 0);
    ASSERT_GE(arrived, 0);
    EXPECT_LT(done, arrived);
    EXPECT_EQ(textAtDone, "Smith Jr");
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(GridContract, EscapeRestoresTheTextAndReadOnlyOffersNoEdit) {
    ShowActive();
    const int i = grid->AddItem(540, 600, grid->ShownDate(), "Smith", "7");
    grid->SetSelectedItem(i);
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClicks(grid->InPlaceEditor(), "xx");
    // Escape goes to the editor, which has the focus, and not to the grid. The cancelled edit
    // still raises TextEditDone once, so handlers can't take that event as proof of a change.
    QTest::keyClick(grid->InPlaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(grid->ItemText(i), "Smith");
    EXPECT_EQ(Named("TextEditDone").size(), 1);

    // Read-only has to stop each way in: F2, plain typing and dragging. BeforeDrag must not be
    // raised either, since the drag is refused before handlers are asked.
    grid->SetReadOnly(true);
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClicks(grid.get(), "abc");
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->ItemText(i), "Smith");
    const int slot = static_cast<int>(SlotPixels());
    Drag(Body(i), Body(i) + QPoint(0, 2 * slot));
    EXPECT_EQ(grid->ItemStart(i), 540);
    EXPECT_TRUE(Named("BeforeDrag").isEmpty());
}

TEST(GridWeek, WeekStartPicksTheFirstDateAndColumnsCountFromOne) {
    ctMDay grid;
    grid.SetColumns(7);
    grid.SetShownDate(QDate(2026, 12, 16));  // a Wednesday
    // Week start 1 means Sunday, so the shown date goes back from Wednesday the 16th to the 13th.
    grid.SetWeekStart(1);
    EXPECT_EQ(grid.ShownDate(), QDate(2026, 12, 13));  // Sunday
    EXPECT_EQ(grid.FirstDay(), 13);
    EXPECT_EQ(grid.FirstMonth(), 12);
    EXPECT_EQ(grid.FirstYear(), 2026);
    const int i = grid.AddItem(600, 660, QDate(2026, 12, 15), "Tue", "1");
    // Column 1 is the 13th, so the 15th is column 3. It works backwards too: column 5 gives 13 +
    // 4, the 17th.
    EXPECT_EQ(grid.ItemColumn(i), 3);
    grid.SetItemColumn(i, 5);
    EXPECT_EQ(grid.ItemDate(i), QDate(2026, 12, 17));

    // Date numbers as the date edits hold them: 46370 is 2026-12-14.
    const int j = grid.AddItem(600, 660, 46370, "Mon", "2");
    EXPECT_EQ(grid.ItemDate(j), QDate(2026, 12, 14));
    EXPECT_EQ(grid.ItemColumn(j), 2);

    // Five columns move the first date from Sunday to Monday although the week start is still 1.
    grid.SetColumns(5);
    EXPECT_EQ(grid.ShownDate(), QDate(2026, 12, 14));  // the working week starts on Monday
    EXPECT_EQ(grid.ColumnCount(), 5);
    grid.SetDayHeaderFormat("D m/n");
    // In this format m gives the month, 12, and n gives the day, 14. The weekday name follows the
    // user's locale, so the test asks QLocale for it.
    EXPECT_EQ(grid.ColumnCaption(1), QLocale().dayName(1, QLocale::ShortFormat) + " 12/14");
}

TEST(GridColors, ValuesArePaintedAsBlueGreenRedOrSystemRoles) {
    // Each role gets a colour of its own, so a system colour looked up in the wrong role can't
    // match by chance.
    QPalette pal;
    pal.setColor(QPalette::ToolTipBase, QColor(1, 2, 3));
    pal.setColor(QPalette::Base, QColor(4, 5, 6));
    pal.setColor(QPalette::Text, QColor(7, 8, 9));
    struct Case {
        // Red is the lowest byte, then green, then blue: 49152 is 0xC000, which gives green 192.
        // The type is 64 bits wide because 0x80000018 doesn't fit a signed 32-bit integer.
        qint64 value;
        QColor expected;
    } cases[] = {
        {16711680, QColor(0, 0, 255)},          // &HFF0000 appointment: blue
        {192, QColor(192, 0, 0)},               // Missed: red
        {49152, QColor(0, 192, 0)},             // Kept: green
        {12632064, QColor(0, 192, 192)},        // group session
        {126322256, QColor(0x50, 0x86, 0x87)},  // Tentative, drawn from its low 24 bits
        {0x80000018, QColor(1, 2, 3)},          // tool-tip background
        {0x80000005, QColor(4, 5, 6)},          // window
        {0x80000008, QColor(7, 8, 9)},          // window text
    };
    for (const Case& c : cases) EXPECT_EQ(PaintColor(c.value, pal), c.expected) << c.value;
    // 2147483672 is 0x80000018 in decimal. The other value is 0x07878650, whose top byte is not
    // 0x80, so it counts as a plain colour.
    EXPECT_TRUE(IsSystemColor(2147483672LL));
    EXPECT_FALSE(IsSystemColor(126322256));
}

TEST_F(GridContract, PaintingNeverChangesTheStatusCodeInAnItem) {
    ShowActive();
    const int i = grid->AddItem(540, 600, grid->ShownDate(), "Tentative", "7");
    grid->SetItemColor(i, 126322256);
    grid->SetItemCategory(i, 0x80FFFF);
    grid->SetItemTextColor(i, grid->ItemBackColor());
    (void)grid->grab();
    // Painting uses just the low 24 bits of this value. If the painted colour were written back,
    // the top byte would be lost and the status could no longer be recognised.
    EXPECT_EQ(grid->ItemColor(i), 126322256);
    EXPECT_EQ(grid->ItemCategory(i), 0x80FFFF);
    EXPECT_EQ(grid->ItemTextColor(i), grid->ItemBackColor());
}

}  // namespace

namespace {

// Paint events of a widget, with the area of the last one.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            last = static_cast<QPaintEvent*>(e)->region();
        }
        // Returning false lets the event go on to the grid, so counting doesn't prevent the
        // painting.
        return false;
    }
    int paints = 0;
    QRegion last;
};

// A load sets many members of many items in a row: they ask for one repaint, and every
// change after a paint asks for the next one.
TEST_F(GridContract, ChangesBetweenPaintsRepaintOnceAndNoneIsLost) {
    ShowActive();
    PaintCounter counter;
    grid->installEventFilter(&counter);
    // Paints still pending from showing the grid are delivered here, before counting starts.
    QCoreApplication::processEvents();
    const QDate d = grid->ShownDate();
    counter.paints = 0;
    for (int k = 0; k < 40; ++k) {
        // Forty items of 15 minutes fill the day from 480 to 1080 without overlap, with indexes 1
        // to 40.
        const int i = grid->AddItem(480 + k * 15, 495 + k * 15, d, QStringLiteral("Entry %1").arg(k), "1");
        grid->SetItemColor(i, 49152);
        grid->SetItemNoteIcon(i, 1);
        grid->SetItemData(i, "90834|");
    }
    QCoreApplication::processEvents();
    // The loop makes 160 calls but may cause one paint. That paint must also cover item 1, changed
    // in the first pass.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(counter.last.contains(grid->ItemRect(1)));
    using Change = std::function<void()>;
    const std::pair<const char*, Change> changes[] = {
        {"colour", [&] { grid->SetItemColor(1, 192); }},
        {"text", [&] { grid->SetItemText(2, QStringLiteral("Changed")); }},
        {"times", [&] { grid->SetItemEnd(3, 600); }},
        {"selection", [&] { grid->SetSelectedItem(4); }},
        {"shading", [&] { grid->ShadeRange(480, 540, d, 0, 8421504); }},
        {"removal", [&] { grid->RemoveItem(5); }},
    };
    for (const auto& [what, change] : changes) {
        // Each change follows a finished paint, so a count of 0 means its repaint request was lost
        // and 2 means it was made twice.
        counter.paints = 0;
        change();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 1) << what;
    }
    // A change while hidden is shown with the grid.
    grid->hide();
    grid->SetItemColor(1, 49152);
    counter.paints = 0;
    ShowActive();
    QCoreApplication::processEvents();
    // Showing a window may paint it more than once, so only a minimum is checked.
    EXPECT_GE(counter.paints, 1);
    counter.paints = 0;
    // The change made while hidden must not leave a repaint marked as pending, or this later
    // change would never be painted.
    grid->SetItemColor(1, 192);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1) << "after showing again";
    grid->removeEventFilter(&counter);
}

}  // namespace
