// What the calendar grids share and each view used to do its own way: window items that
// follow windows installed after the view was built, a status command on a row another user
// deleted, entry commands whose window is missing kept disabled in the popup, and a failed
// move told only once its transaction has ended.

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "platform/controls/ctMDay.h"
#include "views/day/frmsched.h"

#include <QAction>
#include <QMenu>
#include <functional>
#include <gtest/gtest.h>

namespace vl::views::multi::test {

using namespace vl::core;
namespace win = vl::views::win;

// Runs the same steps against several views, so that they cannot drift apart in how they treat
// missing windows, vanished rows and failed saves. Most tests loop over the week and the
// all-providers view through their common base class; the window table test also builds the day
// and month views. The second connection, other(), plays another user who changes rows behind the
// grid's back, and injected failures and queued answers to messages and menus must be in place
// before the command that meets them.
class SharedGridTest : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        AddProvider(QStringLiteral("P1"), QStringLiteral("Adams"));
        AddProvider(QStringLiteral("P2"), QStringLiteral("Baker"));
    }
};

TEST_F(SharedGridTest, WindowItemsFollowTheWindowTable) {
    const QString list = QString::fromLatin1(win::frmlocs);
    // Level 3 may use the list and level 1 may not, so the same steps show both the window's
    // effect and the limit set by the level.
    for (int level : {3, 1}) {
        // Signed in before the views are built, and the views are built anew for each level.
        SignIn(QStringLiteral("P1"), level);
        vl::views::day::frmsched day(host());
        day.Load();
        frmweekv week(host());
        week.Load();
        frmall all(host());
        all.Load();
        frmmtv month(host());
        month.Load();
        const std::pair<const char*, QAction*> items[] = {
            {"day", day.mnuFLoc}, {"week", week.mnuFLoc}, {"all providers", all.mnuFLocList}, {"month", month.mnuFLoc}};
        // No window is installed yet, so the item is off even for level 3.
        for (const auto& [view, item] : items) EXPECT_FALSE(item->isEnabled()) << view << " level " << level;

        vl::views::SetDayWindow(list, [](const vl::views::HandOver&) { return QString(); });
        // Installed later: the item follows, unless the level keeps it off.
        for (const auto& [view, item] : items) EXPECT_EQ(item->isEnabled(), level >= 2) << view << " level " << level;

        // An empty function takes the window out of the table again, which also leaves the next
        // level a clean start.
        vl::views::SetDayWindow(list, {});
        for (const auto& [view, item] : items) EXPECT_FALSE(item->isEnabled()) << view << " level " << level;
    }
}

TEST_F(SharedGridTest, StatusOnARowDeletedMeanwhileRemovesTheItem) {
    InstallAllWindows();
    for (bool allView : {false, true}) {
        const std::int32_t key = AddAppt(Entry{});
        MultiDayForm& v = allView ? static_cast<MultiDayForm&>(All()) : static_cast<MultiDayForm&>(Week());
        // Loaded again so that the new row is surely in the grid before it is deleted behind its
        // back.
        v.loadmdayview();
        vl::controls::ctMDay& g = *v.ctMDay1;
        ASSERT_GT(ItemOf(g, key), 0);
        other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
        ui().ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                           QStringLiteral("Appointment not found"), vl::ui::vbOK);
        g.SetSelectedItem(ItemOf(g, key));
        // The view still believes in the row, so the status command finds out only when it tries
        // to save.
        v.SetCancelStatus(kColorMissed);
        EXPECT_EQ(ItemOf(g, key), 0) << (allView ? "all providers" : "week");
        // Nothing was saved, so the host must not have been asked to refresh its checked-in list.
        EXPECT_EQ(host().checkedInRefreshed, 0);
    }
}

TEST_F(SharedGridTest, PopupKeepsCommandsOfMissingWindowsDisabled) {
    InstallAllWindows();
    Entry group;
    group.ncolor = kColorGroupSession;
    group.patient = vl::db::Value();
    const std::int32_t session = AddAppt(group);
    Entry act;
    act.ncolor = kColorActivity;
    act.patient = vl::db::Value();
    act.start = 700;
    act.end = 730;
    const std::int32_t activity = AddAppt(act);
    // The attendee is what sends this activity to the activity window and to its own delete
    // window, instead of the ordinary ones.
    AddAttendee(activity, QStringLiteral("P1"));
    struct Case {
        const char* what;
        std::int32_t key;
        // Names the one window to take away; null leaves them all installed.
        const char* missing;
        bool edit, del;
    } cases[] = {
        {"group session, group window there", session, nullptr, true, true},
        {"group session without the group window", session, win::frmgrptx, false, true},
        {"activity with attendees without the activity window", activity, win::frmactsc, false, true},
        {"activity with attendees without its delete window", activity, win::frmDeleteEvent, true, false},
    };
    for (bool allView : {false, true}) {
        MultiDayForm& v = allView ? static_cast<MultiDayForm&>(All()) : static_cast<MultiDayForm&>(Week());
        for (const Case& c : cases) {
            // Puts back the window that the previous case took away, so each case lacks only its
            // own.
            InstallAllWindows();
            if (c.missing) vl::views::SetDayWindow(QString::fromLatin1(c.missing), {});
            v.ctMDay1->SetSelectedItem(ItemOf(*v.ctMDay1, c.key));
            bool edit = false, del = false;
            // The two states are read while the popup is up, since that is when the user would see
            // them; returning null chooses no command.
            ui().ExpectMenu([&](QMenu*) -> QAction* {
                edit = v.actEdit->isEnabled();
                del = v.actDelete->isEnabled();
                return nullptr;
            });
            v.ctMDay1_MouseUp(2);
            const char* view = allView ? "all providers: " : "week: ";
            // Edit and delete depend on different windows, so losing one must switch off only its
            // own command.
            EXPECT_EQ(edit, c.edit) << view << c.what;
            EXPECT_EQ(del, c.del) << view << c.what;
        }
    }
}

// A move writes the entry and its room booking together; when the booking fails, both must be back
// at 540 before the user is told.
TEST_F(SharedGridTest, FailedBookingOfAMoveIsToldWithNoLockHeld) {
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    for (bool allView : {false, true}) {
        const std::int32_t key = AddAppt(Entry{});
        AddBooking(room, key, 540, 600);
        MultiDayForm& v = allView ? static_cast<MultiDayForm&>(All()) : static_cast<MultiDayForm&>(Week());
        v.loadmdayview();
        vl::controls::ctMDay& g = *v.ctMDay1;
        const int i = ItemOf(g, key);
        ASSERT_GT(i, 0);
        // Armed after the load and aimed at the booking's update, so it strikes in the middle of
        // the move.
        vl::db::FailNextStatement(QStringLiteral("UPDATE roomschedule"));
        // While the message is up, another workstation can change the entry.
        bool changedMeanwhile = false;
        ui().ExpectMessage(QStringLiteral("Error saving room booking. injected failure"), QStringLiteral("Error"), vl::ui::vbOK,
                           [&] {
                               // A message stays up until the user answers it, so a transaction
                               // still open here would keep the rows locked all that time.
                               EXPECT_FALSE(MainDb().InTransaction());
                               vl::db::Transaction tx(other());
                               // NOWAIT makes a locked row an immediate error; a plain FOR UPDATE
                               // would wait for a lock that cannot be released while this message
                               // is up.
                               other().Query(QStringLiteral("SELECT 1 FROM appointments WHERE nkeyid = ? FOR UPDATE NOWAIT"), {key});
                               tx.Commit();
                               // Reached only if the lock was granted, so the check below also
                               // proves that the message was shown and this step ran.
                               changedMeanwhile = true;
                           });
        // The item is moved in the grid first, as a drag would leave it, and then the view is told
        // of the move.
        g.SetItemStart(i, 630);
        g.SetItemEnd(i, 690);
        v.ctMDay1_ItemMoved(i, 630, 690, g.ItemColumn(i));
        const char* view = allView ? "all providers" : "week";
        EXPECT_TRUE(changedMeanwhile) << view;
        EXPECT_EQ(Row(key).Int("nStartTime"), 540) << view;
        EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE apptid = ? AND nStartTime = 540", {key}), 1) << view;
        // The grid must show the stored time again and not the 630 it was dragged to.
        EXPECT_EQ(g.ItemStart(ItemOf(g, key)), 540) << view;
    }
    // A move that was undone leaves no trace in the audit log, in either view.
    EXPECT_EQ(Count("SELECT count(*) FROM AuditLog"), 0);
}

}  // namespace vl::views::multi::test
