// Menus by access level and the all-providers right, the context menu of each kind of
// entry, and the drag locks.

#include "views/day/tests/DayTest.h"

#include "core/deleteappt.h"

#include "core/apptcodes.h"
#include "platform/controls/ctMDay.h"

#include <QAction>
#include <QMenu>

namespace vl::views::day::test {
namespace {

using namespace vl::core;

// Checks how the day view's actions and grid items react to rights, installed windows and the
// selected entry. The tests set the shared State(), the window hooks and the database first, then
// load the view or run one of its handlers, and read the visible, enabled, checked and lock flags
// back. View() and Grid() give the fixture's own view, while tests that change rights or windows
// between passes build a new frmsched on the same host. Appointments are addressed by database
// key, which ItemOf turns into an index of the loaded grid.
class MenuTest : public DayTest {};

// Runs the whole table for six combinations, levels 1 to 3 with the all-providers right off and
// on, so a rule that depends on both values would show up.
TEST_F(MenuTest, AccessLevelsToMenuStates) {
    struct Expect {
        const char* item;
        // The expectations are functions of level and right instead of fixed flags, so one row
        // covers all six combinations. The lambdas capture nothing, which lets them convert to
        // these plain function pointers.
        bool (*visible)(int level, int all);
        bool (*enabled)(int level, int all);
    };
    auto always = [](int, int) { return true; };
    // False at level 1, true at levels 2 and 3.
    auto writer = [](int l, int) { return l >= 2; };
    // The first function tells whether the item shows, the second whether it is enabled. At level
    // 1 mnuFLoc is shown but disabled, while mnuANew is hidden, so its second function is not
    // asked there.
    const Expect table[] = {
        {"mnuFSelect", [](int, int a) { return a == 1; }, always},
        {"mnuFsep1", [](int, int a) { return a == 1; }, always},
        {"mnuAbook", always, always},
        {"mnuFLoc", always, writer},
        {"mnuFRoomList", always, writer},
        {"mnuFActList", always, writer},
        {"mnuFAtypes", always, writer},
        {"mnuFAvail", always, writer},
        {"mnuFHolidays", always, writer},
        {"mnuFExport", [](int, int) { return false; }, always},
        {"mnuFsep4", [](int, int) { return false; }, always},
        {"mnuFPrintS", always, always},
        {"mnuANew", writer, always},
        {"mnuAEdit", writer, always},
        {"mnuADelete", [](int l, int) { return l == 3; }, always},
        {"mnuAsep1", writer, always},
        {"mnuFPrintA", always, always},
        {"mnuAFind", always, always},
        {"mnuASearchA", [](int, int a) { return a == 1; }, always},
        {"mnuARepeat", always, writer},
        {"mnuANote", always, always},
        {"mnuAKept", [](int, int) { return false; }, always},
        {"mnuToDo", writer, always},
        {"mnuTDelete", [](int l, int) { return l != 2; }, always},
        {"mnuVAll", [](int, int a) { return a == 1; }, always},
        {"mnuVLG", [](int, int) { return false; }, always},
        {"mnuVActivity", always, writer},
        {"mnuChecked", always, always},
        {"mnuHTopics", always, always},
    };
    // Must come before the views are built: an item whose window is absent stays disabled at every
    // level, and the rows that expect it enabled for writers would then fail.
    InstallAllWindows();
    for (int level = 1; level <= 3; ++level) {
        for (int all = 0; all <= 1; ++all) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", all providers " << all);
            State().SchedulerAccess = static_cast<std::int16_t>(level);
            State().AllProvidersAccess = static_cast<std::int16_t>(all);
            // The add control belongs to the host and outlives each view. A level 1 pass leaves it
            // hidden, so it is shown again to give each pass the same start.
            host().add->setVisible(true);
            frmsched view(host());
            view.Load();
            for (const Expect& e : table) {
                SCOPED_TRACE(e.item);
                // The items are looked up by object name, so renaming an action breaks its row.
                // The assertion ends the test on a missing name because the next checks
                // dereference the pointer.
                QAction* a = view.findChild<QAction*>(QString::fromLatin1(e.item));
                ASSERT_NE(a, nullptr);
                EXPECT_EQ(a->isVisible(), e.visible(level, all));
                // A hidden item reads as disabled.
                if (e.visible(level, all)) {
                    EXPECT_EQ(a->isEnabled(), e.enabled(level, all));
                }
            }
            // isVisible also depends on the parents being on screen, isHidden only on the control
            // itself, so the second half gives the answer for a host that was never shown.
            EXPECT_EQ(host().add->isVisibleTo(nullptr) || !host().add->isHidden(), level >= 2);
            EXPECT_EQ(view.ctMDay1->ReadOnly(), level < 2);
            // Opening the Appointments menu never gives read-only users Repeating back.
            view.mnuAppoint_Opening();
            EXPECT_EQ(view.mnuARepeat->isEnabled(), level >= 2);
        }
    }
}

// No windows are installed here, and level 3 rules out missing rights as the reason for a disabled
// item.
TEST_F(MenuTest, ItemsOfWindowsNotYetThereStayDisabled) {
    State().SchedulerAccess = 3;
    frmsched& v = View();
    for (QAction* a : {v.mnuANPat, v.mnuASGroup, v.mnuAEdit, v.mnuFPrintA, v.mnuAFind, v.mnuARepeat, v.mnuRSchedule,
                       v.mnuFHolidays, v.mnuVActivity})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Opening the menu works the states out again. That must not enable Edit while its window is
    // absent, nor disable Delete and the schedule printout, which stay usable.
    v.mnuAppoint_Opening();
    EXPECT_FALSE(v.mnuAEdit->isEnabled());
    EXPECT_TRUE(v.mnuADelete->isEnabled());
    EXPECT_TRUE(v.mnuFPrintS->isEnabled());
}

// An entry whose command would open a window nobody installed yet gets that command
// disabled; once the window is there the same entry gets it enabled.
TEST_F(MenuTest, EntryCommandsWaitForTheirWindows) {
    State().SchedulerAccess = 3;
    struct Case {
        const char* name;
        qint64 ncolor;
        bool attendees, series;
        // A pointer to member lets the table name an action before a view exists; it is applied to
        // each pass's own view further down.
        QAction* frmsched::*item;
        const char* window;  // nullptr: the series-dates dialog
    };
    const Case cases[] = {
        {"edit of a group session", kColorGroupSession, false, false, &frmsched::mnuAEdit, win::frmgrptx},
        {"edit of an activity with attendees", kColorActivity, true, false, &frmsched::mnuAEdit, win::frmactsc},
        {"delete of an activity with attendees", kColorActivity, true, false, &frmsched::mnuADelete, win::frmDeleteEvent},
        {"delete of a series member", kColorPending, false, true, &frmsched::mnuADelete, nullptr},
        {"note of a kept entry", kColorKept, false, false, &frmsched::mnuANote, win::frmSNoteType},
        {"note of a missed entry", kColorMissed, false, false, &frmsched::mnuANote, win::frmmsdApt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Entry e;
        e.ncolor = c.ncolor;
        const std::int32_t key = AddAppt(e);
        if (c.attendees)
            db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, 'P2')"), {key});
        // The entry refers to its own key, which makes it a member of a series without a second
        // row.
        if (c.series)
            db().Execute(QStringLiteral("UPDATE appointments SET repeating = 1, repeating_ref = ? WHERE nkeyid = ?"),
                         {key, key});
        // Each case runs twice. For the group session, mnuAEdit must be disabled while frmgrptx is
        // absent and enabled once it is there, with nothing else changed.
        for (bool installed : {false, true}) {
            SCOPED_TRACE(installed ? "installed" : "not installed");
            // Every other window is there: only the one the command needs decides.
            InstallAllWindows();
            // An empty function takes the window away again. The series case has nothing to remove
            // here, because its dialog is set through a separate call and cleared at the end of
            // each pass.
            if (!installed) {
                if (c.window)
                    SetDayWindow(QString::fromLatin1(c.window), {});
            } else if (!c.window) {
                // Only the presence of the dialog counts for the menu state, so its body does
                // nothing.
                SetSeriesDatesDialog([](const std::vector<SeriesMember>&) {});
            }
            frmsched view(host());
            view.Load();
            // The table was emptied before this entry was added, so item 1 is the entry of the
            // case.
            view.ctMDay1->SetSelectedItem(1);
            view.mnuAppoint_Opening();
            EXPECT_EQ((view.*c.item)->isEnabled(), installed);
            // The dialog hook outlives the view. Left set, it would still be there in the next
            // pass that expects it absent, and in later tests.
            SetSeriesDatesDialog({});
        }
    }
}

// Right-clicks one entry of each kind and checks the menu while it is open, then checks that the
// menu is back in its normal state after closing.
TEST_F(MenuTest, ContextMenuByEntry) {
    InstallAllWindows();
    struct Case {
        const char* name;
        qint64 ncolor;
        int appttype;
        bool status;
        // Object name of the one status item that must be ticked. With nullptr none may be ticked,
        // as for a pending entry, which still shows the status items.
        const char* checked;
        bool repeat, edit, slip, note;
    };
    // The kept row, for example, expects the status items shown with mnuAKept ticked, Repeating,
    // Edit and Note enabled, and mnuFPrintA disabled. The type block is the only row with appttype
    // 4.
    const Case cases[] = {
        {"type block", 33023, 4, false, nullptr, true, true, false, false},
        {"group", kColorGroupSession, 0, false, nullptr, false, true, false, false},
        {"no status", kColorNoStatus, 0, true, nullptr, true, true, true, false},
        {"pending", kColorPending, 0, true, nullptr, true, true, true, false},
        {"checked in", kColorCheckedIn, 0, true, "mnuCheckediN", true, true, false, false},
        {"tentative", kColorTentative, 0, false, nullptr, false, true, false, false},
        {"kept", kColorKept, 0, true, "mnuAKept", true, true, false, true},
        {"missed", kColorMissed, 0, true, "mnuAMissed", true, true, false, true},
        {"patient cancel", kColorPatientCancelled, 0, true, "mnuAPCancel", true, true, false, true},
        {"therapist cancel", kColorTherapistCancelled, 0, true, "mnuATCancel", true, true, false, true},
        {"activity", kColorActivity, 0, false, nullptr, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Entry e;
        e.ncolor = static_cast<long long>(c.ncolor);
        e.appttype = c.appttype;
        const std::int32_t key = AddAppt(e);
        View().LoadDayView();
        Grid().SetSelectedItem(ItemOf(key));
        frmsched& v = View();
        // The handler is registered before the click and runs while the menu is open. The checks
        // have to sit inside it, since closing the menu undoes these states; returning nullptr
        // chooses nothing.
        ui().ExpectMenu([&](QMenu* menu) -> QAction* {
            EXPECT_EQ(menu, v.mnuAppoint);
            EXPECT_FALSE(v.mnuANew->menuAction()->isVisible());
            EXPECT_FALSE(v.mnuAFind->isVisible());
            for (QAction* a : {v.mnuasep4, v.mnuCheckediN, v.mnuAKept, v.mnuAMissed, v.mnuAPCancel, v.mnuATCancel}) {
                EXPECT_EQ(a->isVisible(), c.status) << a->objectName().toStdString();
                // A null name makes the right side false, so every status item must then be
                // unticked.
                EXPECT_EQ(a->isChecked(), c.checked && a->objectName() == QLatin1String(c.checked))
                    << a->objectName().toStdString();
            }
            EXPECT_EQ(v.mnuARepeat->isEnabled(), c.repeat);
            EXPECT_EQ(v.mnuAEdit->isEnabled(), c.edit);
            EXPECT_EQ(v.mnuFPrintA->isEnabled(), c.slip);
            EXPECT_EQ(v.mnuANote->isEnabled(), c.note);
            // The order of the items.
            QStringList names;
            // Disabled items count, hidden ones and separators do not. A group session therefore
            // gives the five basic names, a kept entry those five followed by the five status
            // items.
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator()) names << a->objectName();
            QStringList expected{QStringLiteral("mnuAEdit"), QStringLiteral("mnuADelete"), QStringLiteral("mnuFPrintA"),
                                 QStringLiteral("mnuARepeat"), QStringLiteral("mnuANote")};
            if (c.status)
                expected << QStringLiteral("mnuCheckediN") << QStringLiteral("mnuAKept") << QStringLiteral("mnuAMissed")
                         << QStringLiteral("mnuAPCancel") << QStringLiteral("mnuATCancel");
            EXPECT_EQ(names, expected);
            return nullptr;
        });
        int right = 2;
        v.ctMDay1_MouseUp(right);
        EXPECT_TRUE(v.mnuANew->menuAction()->isVisible());
        EXPECT_TRUE(v.mnuASearchA->menuAction()->isVisible());
        // The status items must be hidden and unticked again, or the tick of a missed entry would
        // carry over to the next entry's menu.
        EXPECT_FALSE(v.mnuAMissed->isVisible());
        EXPECT_FALSE(v.mnuAMissed->isChecked());
    }
}

TEST_F(MenuTest, NoContextMenuAtReadOnly) {
    State().SchedulerAccess = 1;
    const std::int32_t key = AddAppt(Entry{});
    // An entry is selected on purpose, so that the silence comes from the access level and not
    // from an empty selection.
    Grid().SetSelectedItem(ItemOf(key));
    int right = 2;
    View().ctMDay1_MouseUp(right);  // an unexpected menu would fail the test
    View().ctMDay1_DblClick();
    EXPECT_EQ(ui().Messages().size(), 0);
}

// Resizing and moving are locked separately: a kept entry may be moved but not resized, a type
// block neither even at level 3, and at level 1 even an availability entry is fixed.
TEST_F(MenuTest, DragLocks) {
    struct Case {
        const char* name;
        int level;
        qint64 ncolor;
        int appttype;
        bool noResize, noMove;
    };
    const Case cases[] = {
        {"read only", 1, kColorAvailability, 0, true, true},
        {"type block", 3, 33023, 4, true, true},
        {"kept", 2, kColorKept, 0, true, false},
        {"group", 2, kColorGroupSession, 0, true, false},
        {"availability", 2, kColorAvailability, 0, false, false},
        {"activity", 2, kColorActivity, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().SchedulerAccess = static_cast<std::int16_t>(c.level);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Entry e;
        e.ncolor = static_cast<long long>(c.ncolor);
        e.appttype = c.appttype;
        const std::int32_t key = AddAppt(e);
        View().LoadDayView();
        int i = ItemOf(key);
        // The handler writes the locks onto the grid item, so they can be read only after this
        // call.
        View().ctMDay1_BeforeDrag(i);
        EXPECT_EQ(Grid().ItemNoResize(i), c.noResize);
        EXPECT_EQ(Grid().ItemNoMove(i), c.noMove);
    }
    db().Execute(QStringLiteral("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES ('Closed', ?, 0)"), {Day()});
    // Level 3 again, so the locks found below come from the holiday item itself and not from
    // read-only access.
    State().SchedulerAccess = 3;
    View().LoadDayView();
    for (int i = 1; i <= Grid().ItemCount(); ++i) {
        // Index gaps and appointments are skipped; the holiday is recognised by the key 0, which
        // belongs to no appointment row.
        if (!Grid().ItemExists(i) || Grid().ItemKey(i) != QStringLiteral("0")) continue;
        View().ctMDay1_BeforeDrag(i);
        EXPECT_TRUE(Grid().ItemNoMove(i));
        EXPECT_TRUE(Grid().ItemNoResize(i));
    }
}

// The Activity Scheduler starts on the shown day, and what it wrote is on the grid when it closes.
TEST_F(MenuTest, TheGridShowsWhatTheActivitySchedulerWrote) {
    View().LoadDayView();
    std::int32_t written = 0;
    QDate startedOn;
    // Takes the place of the scheduler window and runs inside the trigger below. It notes the date
    // it was handed and writes an activity to the database, leaving the grid alone.
    SetDayWindow(QString::fromLatin1(win::frmactsc), [&](const HandOver& h) {
        startedOn = h.date;
        Entry meeting;
        meeting.text = QStringLiteral("Staff meeting");
        meeting.ncolor = kColorActivity;
        meeting.patient = vl::db::Value();
        written = AddAppt(meeting);
        return QString();
    });
    View().mnuVActivity->trigger();
    // The key stays 0 unless the window function ran, so this also proves that the menu item led
    // to the window.
    ASSERT_GT(written, 0);
    EXPECT_EQ(startedOn, Day());
    // The test itself does not reload after the trigger, so the new item can only come from the
    // view's own reload.
    EXPECT_GT(ItemOf(written), 0) << "loaded again when the window closed";
}

}  // namespace
}  // namespace vl::views::day::test
