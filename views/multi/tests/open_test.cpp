// Opening entries and new entries from the week and all-providers views: the window each
// kind opens, what the window is handed (times, the day, the column's provider) and the
// reload afterwards; the appointment editor itself on the week view's road.

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"
#include "core/currentview.h"
#include "editor/dayview_road.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctMDay.h"
#include "views/multi/MultiViews.h"

#include <QComboBox>
#include <QDialog>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;
namespace win = vl::views::win;

class OpenTest : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        AddProvider(QStringLiteral("P1"), QStringLiteral("Adams"));
        AddProvider(QStringLiteral("P2"), QStringLiteral("Baker"));
    }
};

// One row per kind is written before either view is built, and then the same keys are edited in
// both views, so a difference between the views shows up under the same case name.
TEST_F(OpenTest, EditOpensTheWindowOfTheEntrysKind) {
    InstallAllWindows();
    struct Case {
        const char* what;
        vl::db::Value ncolor, appttype;
        bool attendees;
        QString window;
        // Zero means the entry kind is not checked for that case; the group session goes to its
        // own window, not to the editor.
        int kind;
    } cases[] = {
        {"patient appointment", kColorPending, {}, false, win::frmnore, 1},
        {"checked in", kColorCheckedIn, {}, false, win::frmnore, 1},
        {"tentative", kColorTentative, {}, false, win::frmnore, 1},
        {"activity without attendees", kColorActivity, {}, false, win::frmnore, 2},
        {"activity with attendees", kColorActivity, {}, true, win::frmactsc, 2},
        {"availability", kColorAvailability, {}, false, win::frmnore, 3},
        {"type block in a status colour", kColorKept, kApptTypeBlock, false, win::frmnore, 4},
        {"category colour", 65280, {}, false, win::frmnore, 4},
        {"group session", kColorGroupSession, {}, false, win::frmgrptx, 0},
    };
    QList<std::int32_t> keys;
    // Each entry takes the next 20 minutes, so none overlap: case 0 runs 480 to 500, case 1 runs
    // 500 to 520, and case k starts at 480 + 20 * k.
    int minute = 480;
    for (const Case& c : cases) {
        Entry e;
        e.ncolor = c.ncolor;
        e.appttype = c.appttype;
        e.start = minute;
        // The assignment also moves minute on, so the end of this entry is the start of the next
        // one.
        e.end = minute += 20;
        e.location = QStringLiteral("Annex");
        // The note is stored between bars; the hand-over to the group window is expected without
        // them.
        e.capptNote = QStringLiteral("|group note|");
        keys << AddAppt(e);
        if (c.attendees) AddAttendee(keys.back(), QStringLiteral("P1"));
    }
    for (bool allView : {false, true}) {
        // The casts give both branches the common base type, which the conditional operator needs
        // to yield one reference.
        MultiDayForm& v = allView ? static_cast<MultiDayForm&>(All()) : static_cast<MultiDayForm&>(Week());
        for (int k = 0; k < keys.size(); ++k) {
            const Case& c = cases[k];
            // Both are reset before each command, so that what is read afterwards comes from this
            // opening and not from the previous case.
            opened.clear();
            State().EditorEntryKind = 0;
            v.ctMDay1->SetSelectedItem(ItemOf(*v.ctMDay1, keys[k]));
            v.mnuEdit_Click();
            ASSERT_EQ(opened.size(), 1) << c.what;
            EXPECT_EQ(opened[0].window, c.window) << c.what;
            EXPECT_FALSE(opened[0].newMode) << c.what;
            if (c.kind) {
                EXPECT_EQ(opened[0].entryKind, c.kind) << c.what;
            }
            // Whatever the kind, no group event key may be left in the shared state once the
            // command has returned.
            EXPECT_EQ(State().GroupEventKey, 0);
            if (c.window == QLatin1String(win::frmgrptx)) {
                const vl::views::HandOver& h = opened[0].handOver;
                EXPECT_EQ(h.date, Day());
                EXPECT_EQ(h.location, QStringLiteral("Annex"));
                EXPECT_EQ(h.note, QStringLiteral("group note"));
                // The group session is the last case, k = 8, so its start is 480 + 160 = 640.
                EXPECT_EQ(h.start, 480 + 20 * k);
            }
            // Only the all-providers view is checked for a provider here, since there the column
            // decides whose entry it is.
            if (allView) {
                EXPECT_EQ(opened[0].handOver.providerId, QStringLiteral("P1")) << c.what;
            }
        }
    }
}

TEST_F(OpenTest, EntryDeletedMeanwhileOrADatabaseErrorIsToldApart) {
    InstallAllWindows();
    const std::int32_t key = AddAppt(Entry{});
    frmweekv& w = Week();
    w.ctMDay1->SetSelectedItem(ItemOf(*w.ctMDay1, key));
    // Armed after the view has loaded, so it is the read made by the edit command that fails and
    // not the load of the grid.
    vl::db::FailNextStatement(QStringLiteral("FROM appointments WHERE nkeyid"), QStringLiteral("08006"), QStringLiteral("server closed"));
    ui().ExpectMessage(QStringLiteral("Error opening appointment table. server closed"), QStringLiteral("Error"), vl::ui::vbOK, -1);
    w.mnuEdit_Click();
    EXPECT_EQ(ItemOf(*w.ctMDay1, key), w.ctMDay1->SelectedItem()) << "a failed read removes nothing";

    // Deleted on the second connection, so the grid still holds the item, and it is still the
    // selected one when the command runs again.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Appointment not found in database. It may have been deleted by another user."),
                       QStringLiteral("Veltrane"), vl::ui::vbOK, -1);
    w.mnuEdit_Click();
    EXPECT_EQ(ItemOf(*w.ctMDay1, key), 0) << "the reload drops the stale item";
    EXPECT_TRUE(opened.isEmpty());
}

// The week view is checked for turning a column into a date, the all-providers view for turning a
// column into a provider.
TEST_F(OpenTest, NewEntriesGetTheSelectedDayAndTimes) {
    InstallAllWindows();
    frmweekv& w = Week();
    // Third column of the week that starts Monday March 11: Wednesday.
    w.ctMDay1->SetSelColumn(3);
    w.ctMDay1->SetSelStart(540);
    w.ctMDay1->SetSelEnd(570);
    w.ctMDay1->SetSelectedTime(540);
    w.mnuANAvail->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].window, QString::fromLatin1(win::frmnore));
    EXPECT_TRUE(opened[0].newMode);
    EXPECT_EQ(opened[0].entryKind, 3);
    // Column numbers start at 1, so column 3 is March 11 plus two days.
    EXPECT_EQ(opened[0].handOver.date, QDate(2024, 3, 13));
    EXPECT_EQ(opened[0].handOver.start, 540);
    EXPECT_EQ(opened[0].handOver.end, 570);
    // The new-entry flag was set while the window was open, as opened recorded, and must be down
    // again afterwards, or the next edit would pass for a new entry.
    EXPECT_FALSE(State().NewApptMode);

    frmall& a = All();
    a.ctMDay1->SetSelColumn(2);
    a.ctMDay1->SetSelStart(600);
    a.ctMDay1->SetSelEnd(660);
    a.ctMDay1->SetSelectedTime(600);
    // The column's change handler is called directly, so that the view takes column 2, Baker's, as
    // the current provider before the double click.
    a.SelColumnChange(2);
    // Emptied so that index 0 is the opening made by the double click and not the one from the
    // week view.
    opened.clear();
    a.ctMDay1_DblClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].entryKind, 1);
    EXPECT_EQ(opened[0].handOver.date, Day()) << "the one day shown, whatever the column";
    EXPECT_EQ(opened[0].handOver.providerId, QStringLiteral("P2"));
    EXPECT_EQ(opened[0].handOver.providerName, QStringLiteral("Baker"));
}

TEST_F(OpenTest, SearchByOpeningCancelledKeepsTheDate) {
    // This window closes without writing a search result, which is how a cancelled search looks to
    // the view.
    vl::views::SetDayWindow(QString::fromLatin1(win::frmsavail), [](const vl::views::HandOver&) { return QString(); });
    frmweekv& w = Week();
    w.mnuASearchbyOpening->trigger();
    EXPECT_EQ(host().CurrentDate(), Day());
    EXPECT_EQ(host().cycles, 1);
    // Set under the same name, this function replaces the first one; the date it leaves is read
    // month first, so 04/02 is April 2 and not February 4.
    vl::views::SetDayWindow(QString::fromLatin1(win::frmsavail), [](const vl::views::HandOver&) {
        State().OpeningSearchResult = QStringLiteral("04/02/2024");
        return QString();
    });
    w.mnuASearchbyOpening->trigger();
    EXPECT_EQ(host().CurrentDate(), QDate(2024, 4, 2));
}

TEST_F(OpenTest, TheHolidayListStartsOnTheMainWindowsDate) {
    InstallAllWindows();
    host().SetCurrentDate(QDate(2024, 3, 14));  // a Thursday: the week shown starts earlier
    frmweekv& w = Week();
    // Guards the test itself: if the grid started on the main window's date, a list opened on the
    // wrong one of the two dates would still pass.
    ASSERT_NE(w.ctMDay1->ShownDate(), QDate(2024, 3, 14));
    w.mnuFHolidays->trigger();
    All().mnuFHoliday->trigger();
    ASSERT_EQ(OpenedNames(), (QStringList{win::frmholidays, win::frmholidays}));
    EXPECT_EQ(opened[0].handOver.date.toString(Qt::ISODate), "2024-03-14") << "week view";
    EXPECT_EQ(opened[1].handOver.date.toString(Qt::ISODate), "2024-03-14") << "all-providers view";
}

TEST_F(OpenTest, TheGridShowsWhatTheActivitySchedulerWrote) {
    std::int32_t written = 0;
    // Stands for a window that saves an entry by itself; the view learns of it only by loading
    // again when the window returns.
    vl::views::SetDayWindow(QString::fromLatin1(win::frmactsc), [&](const vl::views::HandOver&) {
        Entry meeting;
        meeting.text = QStringLiteral("Staff meeting");
        meeting.ncolor = kColorActivity;
        meeting.patient = vl::db::Value();
        written = AddAppt(meeting);
        return QString();
    });
    frmweekv& w = Week();
    frmall& a = All();
    // The first pair is spelled out to fix the list's element type; the second can then be a plain
    // brace pair.
    for (const auto& [v, activities] : {std::pair<MultiDayForm*, QAction*>{&w, w.mnuVAct}, {&a, a.mnuVAct}}) {
        SCOPED_TRACE(v == &w ? "week" : "all providers");
        // Loaded before the command, while the entry does not exist yet, so finding it later
        // proves that the command itself loaded the grid again.
        v->loadmdayview();
        activities->trigger();
        ASSERT_GT(written, 0);
        EXPECT_GT(ItemOf(*v->ctMDay1, written), 0) << "loaded again when the window closed";
        // Removed so that the other view also starts without the entry.
        db().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {written});
    }
}

TEST_F(OpenTest, TheEditorOpensOnTheWeekAndAllProvidersRoads) {
    // This test uses the real editor, so the hooks installed here are taken out again at the end
    // and do not reach later tests.
    vl::editor::InstallEditorForDayView();
    RegisterMultiViews();
    Entry e;
    e.text = QStringLiteral("Smith, Ann");
    const std::int32_t key = AddAppt(e);
    frmweekv& w = Week();
    w.ctMDay1->SetSelectedItem(ItemOf(*w.ctMDay1, key));
    // The answer is queued before the click, because the command does not return until the dialog
    // has closed.
    ui().ExpectDialog(QStringLiteral("frmnore"), [](QDialog* d) {
        auto* editor = static_cast<vl::editor::frmnore*>(d);
        EXPECT_EQ(editor->txtpatients->text(), QStringLiteral("Smith, Ann"));
        return QDialog::Rejected;
    });
    w.mnuEdit_Click();

    // A new entry from the all-providers view is saved for the column's provider.
    frmall& a = All();
    a.SelColumnChange(2);
    a.ctMDay1->SetSelColumn(2);
    a.ctMDay1->SetSelStart(780);
    a.ctMDay1->SetSelEnd(810);
    a.ctMDay1->SetSelectedTime(780);
    ui().ExpectDialog(QStringLiteral("frmnore"), [](QDialog* d) {
        auto* editor = static_cast<vl::editor::frmnore*>(d);
        // Fills in the event and presses OK through the editor's own handler, so the row is
        // written by the real save; the dialog's own result is passed on.
        editor->cboevents->setCurrentText(QStringLiteral("Staff meeting"));
        editor->cmdOk_Click();
        return d->result();
    });
    a.mnuSEvent->trigger();
    // Column 2 gives P2, and the time range picked in the grid gives the start, 780 or 1:00 PM.
    EXPECT_EQ(Count("SELECT count(*) FROM appointments WHERE clinicianid = 'P2' AND nStartTime = 780 AND dapptdate = ?", {Day()}), 1);
    // The highest key is that of the row just saved.
    EXPECT_GT(ItemOf(*a.ctMDay1, static_cast<std::int32_t>(
                                      Count("SELECT max(nkeyid) FROM appointments"))), 0) << "the reload shows it";
    UnregisterMultiViews();
    vl::editor::RemoveEditorFromDayView();
}

// What a cancelled new entry (editor or group session) clears: the time chosen in the grid
// of the view shown; the view's own reload would hide a road that does nothing.
TEST_F(OpenTest, TheEditorsRoadDropsTheTimeSelectionOfTheGridShown) {
    vl::editor::InstallEditorForDayView();
    RegisterMultiViews();
    // Both views exist before the loop, so each round only switches which grid counts as the
    // current one.
    frmweekv& w = Week();
    MultiDayForm* week = &w;
    frmall& a = All();
    MultiDayForm* all = &a;
    // Bound after the editor and the views are registered, since the road is expected to be filled
    // in by then.
    const auto& drop = vl::editor::frmnore::CurrentRoads().dropTimeSelection;
    ASSERT_TRUE(drop);
    for (MultiDayForm* v : {week, all}) {
        SCOPED_TRACE(v == week ? "week" : "all providers");
        vl::core::SetCurrentViewGrid(v);
        v->ctMDay1->SetSelStart(600);
        v->ctMDay1->SetSelEnd(630);
        v->ctMDay1->SetSelectedTime(600);
        drop(3);  // the month view has no such grid: nothing here changes
        EXPECT_EQ(v->ctMDay1->SelectedTime(), 600);
        // The road takes the number of the view: 2 for the week, 4 for all providers.
        drop(v == week ? 2 : 4);
        // A negative time means that nothing is selected in the grid.
        EXPECT_LT(v->ctMDay1->SelectedTime(), 0);
    }
    // Taken down in the reverse order of the set-up.
    UnregisterMultiViews();
    vl::editor::RemoveEditorFromDayView();
}

}  // namespace
}  // namespace vl::views::multi::test
