// The day view driven through its shown grid: keys, clicks and drags as the front desk makes
// them, and a day that could not be read.

#include "views/day/tests/DayTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace vl::views::day::test {
namespace {

using namespace vl::core;

class GridInputTest : public DayTest {
protected:
    frmsched& Shown() {
        frmsched& v = View();
        v.show();
        QApplication::setActiveWindow(&v);
        v.activateWindow();
        (void)QTest::qWaitForWindowExposed(&v);
        return v;
    }
    void Click(int i) { QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().ItemRect(i).center()); }
    void DragFrom(QPoint from, QPoint to) {
        QTest::mousePress(&Grid(), Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k) QTest::mouseMove(&Grid(), from + (to - from) * k / 4);
        QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, to);
    }
    int SlotPixels() { return Grid().PointAt(1, 615).y() - Grid().PointAt(1, 600).y(); }
};

// F2 on an entry: the text of a patient appointment or a group session is its name and is
// not typed over; activities, blocks and other kinds keep in-place editing.
TEST_F(GridInputTest, F2EditsOnlyEntriesWhoseTextIsNotAName) {
    struct Case {
        const char* name;
        qint64 ncolor;
        vl::db::Value patient;
        bool editable;
    };
    const Case cases[] = {
        {"patient, no status", kColorNoStatus, QStringLiteral("PT1"), false},
        {"patient, kept", kColorKept, QStringLiteral("PT1"), false},
        {"patient, checked in", kColorCheckedIn, QStringLiteral("PT1"), false},
        {"group session", kColorGroupSession, vl::db::Value(), false},
        {"activity", kColorActivity, vl::db::Value(), true},
        {"availability block", kColorAvailability, vl::db::Value(), true},
    };
    std::vector<std::int32_t> keys;
    int start = 480;
    for (const Case& c : cases) {
        Entry e;
        e.start = start;
        e.end = start + 60;
        e.text = QStringLiteral("Garcia, Maria");
        e.ncolor = c.ncolor;
        e.patient = c.patient;
        keys.push_back(AddAppt(e));
        start += 90;
    }
    Shown();
    for (size_t k = 0; k < keys.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const int i = ItemOf(keys[k]);
        Grid().SetTopTime(Grid().ItemStart(i));
        Click(i);
        ASSERT_EQ(Grid().SelectedItem(), i);
        QTest::keyClick(&Grid(), Qt::Key_F2);
        EXPECT_EQ(Grid().IsEditing(), c.editable);
        if (Grid().IsEditing()) {
            Grid().InPlaceEditor()->selectAll();
            QTest::keyClicks(Grid().InPlaceEditor(), QStringLiteral("Staff meeting"));
            QTest::keyClick(Grid().InPlaceEditor(), Qt::Key_Return);
        } else {
            QTest::keyClicks(&Grid(), QStringLiteral("Smith"));  // typing starts no edit either
            EXPECT_FALSE(Grid().IsEditing());
        }
        EXPECT_EQ(Row(keys[k]).Text("cappttext"), c.editable ? QStringLiteral("Staff meeting") : QStringLiteral("Garcia, Maria"));
        EXPECT_EQ(Grid().ItemText(i), c.editable ? QStringLiteral("Staff meeting") : QStringLiteral("Garcia, Maria"));
    }
}

// A patient appointment keeps its length: its bottom edge dragged changes nothing, while its
// body still moves it; an activity resizes.
TEST_F(GridInputTest, EdgeOfAnEntryThatKeepsItsLengthDoesNothing) {
    Entry patient;
    patient.start = 600;
    patient.end = 660;
    const std::int32_t p = AddAppt(patient);
    Entry activity;
    activity.start = 720;
    activity.end = 780;
    activity.ncolor = kColorActivity;
    activity.patient = vl::db::Value();
    activity.text = QStringLiteral("Staff meeting");
    const std::int32_t a = AddAppt(activity);
    Shown();
    Grid().SetTopTime(540);
    const int slot = SlotPixels();

    int i = ItemOf(p);
    QRect r = Grid().ItemRect(i);
    DragFrom(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() - 1 + 2 * slot));
    EXPECT_EQ(Grid().ItemStart(i), 600);
    EXPECT_EQ(Grid().ItemEnd(i), 660);
    EXPECT_EQ(Row(p).Int("nStartTime"), 600);
    EXPECT_EQ(Row(p).Int("nEndTime"), 660);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);

    r = Grid().ItemRect(i);
    DragFrom(r.center(), r.center() + QPoint(0, 2 * slot));
    EXPECT_EQ(Row(p).Int("nStartTime"), 630);
    EXPECT_EQ(Row(p).Int("nEndTime"), 690);

    i = ItemOf(a);
    r = Grid().ItemRect(i);
    DragFrom(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() - 1 + 2 * slot));
    EXPECT_EQ(Row(a).Int("nStartTime"), 720);
    EXPECT_EQ(Row(a).Int("nEndTime"), 810);
}

// After a reload nothing stays highlighted that is not selected, and a slot clicked then is
// booked at its own time.
TEST_F(GridInputTest, AReloadClearsTheSelectionAndANewSlotBooks) {
    InstallAllWindows();
    HandOver booked;
    SetDayWindow(win::frmnore, [&](const HandOver& h) {
        booked = h;
        return QString();
    });
    const std::int32_t key = AddAppt(Entry{});
    Shown();
    const int i = ItemOf(key);
    Click(i);
    ASSERT_EQ(Grid().SelectedItem(), i);
    host().SetCurrentDate(Day().addDays(1));
    host().cycledate(2);
    EXPECT_EQ(Grid().SelectedItem(), 0);
    EXPECT_LT(Grid().SelectedTime(), 0);
    EXPECT_LT(Grid().SelStart(), 0);  // no range left behind to be drawn
    // Nothing selected: the command says so, as it would over an empty grid.
    ui().ExpectMessage(QStringLiteral("No Appointment Time is Currently Selected"), QStringLiteral("Warning"), vl::ui::vbOK);
    View().NewEntry(1, false);
    EXPECT_EQ(ui().Pending(), 0);
    Grid().SetTopTime(600);
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().PointAt(1, 660));
    View().NewEntry(1, false);
    EXPECT_EQ(booked.start, 660);
    EXPECT_EQ(booked.end, 675);
    EXPECT_EQ(booked.date, Day().addDays(1));
}

// A day that cannot be read never looks free: nothing can be booked into it, and once the
// database answers again a click on the grid shows the day.
TEST_F(GridInputTest, AFailedLoadNeverLooksLikeAFreeDay) {
    InstallAllWindows();
    const std::int32_t key = AddAppt(Entry{});
    Shown();
    ASSERT_GT(ItemOf(key), 0);
    vl::db::FailNextStatement(QStringLiteral("FROM appointments a"), QStringLiteral("08006"), QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error loading appointments. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
    View().LoadDayView();
    EXPECT_TRUE(View().LoadFailed());
    EXPECT_EQ(ItemCountShown(), 0);
    EXPECT_TRUE(Grid().ReadOnly());
    EXPECT_FALSE(Grid().Notice().isEmpty());
    EXPECT_EQ(Grid().ShadeCount(), 0);  // no work hours drawn over a day that is not known
    // No booking into "free" time while the day is unknown: the command tries the day first.
    int opened = 0;
    SetDayWindow(win::frmnore, [&](const HandOver&) {
        ++opened;
        return QString();
    });
    Grid().SetSelStart(900);
    vl::db::FailNextStatement(QStringLiteral("FROM appointments a"), QStringLiteral("08006"), QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error loading appointments. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
    View().NewEntry(1, false);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(View().LoadFailed());
    EXPECT_EQ(ui().Pending(), 0);
    // The database is back: the next click loads the day again.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().PointAt(1, 900));
    EXPECT_FALSE(View().LoadFailed());
    EXPECT_GT(ItemOf(key), 0);
    EXPECT_FALSE(Grid().ReadOnly());
    EXPECT_TRUE(Grid().Notice().isEmpty());
}

// A right-click selects an entry as a left click does: the pane names it while the popup is
// up, and Delete from the popup removes that entry, not the one the pane showed before.
TEST_F(GridInputTest, ThePaneFollowsTheSelectionWhateverButtonMadeIt) {
    InstallAllWindows();
    AddPatient(QStringLiteral("PT1"), QStringLiteral("P1"));
    AddPatient(QStringLiteral("PT2"), QStringLiteral("P1"));
    const std::int32_t ann = AddAppt(Entry{});
    Entry e;
    e.start = 660;
    e.end = 720;
    e.text = QStringLiteral("Jones, Bob");
    e.patient = QStringLiteral("PT2");
    const std::int32_t bob = AddAppt(e);
    Shown();
    Click(ItemOf(ann));
    ASSERT_EQ(PaneRows().value(0), QStringLiteral("Appointment;Smith, Ann"));

    QString paneInPopup;
    ui().ExpectMenu([&](QMenu* menu) -> QAction* {
        paneInPopup = PaneRows().value(0);
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("mnuADelete")) return a;
        return nullptr;
    });
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this appointment?"), QStringLiteral("Delete Appointment"),
                       vl::ui::vbYes);
    QTest::mouseClick(&Grid(), Qt::RightButton, {}, Grid().ItemRect(ItemOf(bob)).center());
    EXPECT_EQ(paneInPopup, QStringLiteral("Appointment;Jones, Bob"));
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nkeyid = ?"), {bob}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nkeyid = ?"), {ann}), 1);

    // A right-click on free time selects nothing: the pane says so.
    Click(ItemOf(ann));
    ui().ExpectMenu(QString());
    QTest::mouseClick(&Grid(), Qt::RightButton, {}, Grid().PointAt(1, 900));
    EXPECT_EQ(PaneRows(), QStringList{QStringLiteral(";No Appointment Selected")});
}

// The database gone: the view's reload tells it once (not once for the day and again for the
// tasks), and the click that tries again reloads the tasks with the day.
TEST_F(GridInputTest, AFailedReloadIsToldOnceAndTheRetryReloadsTheTasksToo) {
    const std::int32_t key = AddAppt(Entry{});
    Shown();
    for (const char* statement : {"FROM appointments a", "FROM ToDo"})
        vl::db::FailNextStatement(QString::fromLatin1(statement), QStringLiteral("08006"), QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error loading appointments. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
    View().ReloadAll();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(ui().Messages().size(), 1);
    EXPECT_TRUE(View().LoadFailed());
    vl::db::ClearStatementFaults();

    db().Execute(QStringLiteral("INSERT INTO ToDo (ToDo, Priority, ClinicianId, Completed) VALUES ('Call the lab', 1, 'P1', 0)"));
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Grid().PointAt(1, 900));
    EXPECT_FALSE(View().LoadFailed());
    EXPECT_GT(ItemOf(key), 0);
    EXPECT_EQ(View().ctList1->ListCount(), 1) << "the task list is read again with the day";

    // Only the tasks fail: their own message, once.
    vl::db::FailNextStatement(QStringLiteral("FROM ToDo"), QStringLiteral("08006"), QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error loading tasks. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
    View().ReloadAll();
    EXPECT_EQ(ui().Pending(), 0);
}

}  // namespace
}  // namespace vl::views::day::test
