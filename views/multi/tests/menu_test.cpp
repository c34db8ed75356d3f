// The menus of the three views by the user's rights, the items of windows that are not
// installed, the Appointments menu and the right-button popups by the selected entry, and
// the commands that need a selected item or time.

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctMDay.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;

// Checks which commands the week, all-providers and month views offer, depending on the user's
// level, access to all providers, installed windows and the selected entry. Rights and installed
// windows are shared state outside the forms, so most tests set them first and then load a form.
// Popup tests queue a menu handler, call the form's mouse handler directly, and look at the items
// while the menu is open. SetUp adds the provider P1, under whom the tests sign in.
class MenuTest : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        AddProvider(QStringLiteral("P1"), QStringLiteral("Adams"));
    }
    // "name:visible/enabled" of the items, as a text for readable failures.
    static QString Gate(QAction* a) {
        // A hidden and disabled item reads "mnuADelete:--", a visible but disabled one
        // "mnuARepeat:v-".
        return a->objectName() + QLatin1Char(':') + (a->isVisible() ? QLatin1Char('v') : QLatin1Char('-')) +
               (a->isEnabled() ? QLatin1Char('e') : QLatin1Char('-'));
    }
};

TEST_F(MenuTest, GatesByLevelAndAllProvidersAccessPerView) {
    InstallAllWindows();
    // The strings serve twice: the part before the colon is the name to look up, the whole string
    // is the expected result. Level 2 differs from level 3 only in losing Delete. Repeating and
    // the location list stay visible but disabled for readers, while New, Edit and Delete
    // disappear.
    struct Case {
        int level, all;
        QStringList week, allView, month;
        bool addButton, readOnly;
    } cases[] = {
        {3, 1,
         {"mnuANew:ve", "mnuAEdit:ve", "mnuADelete:ve", "mnuARepeat:ve", "mnuFLoc:ve", "mnuFSelect:ve", "mnuVAll:ve", "mnuASearch:ve"},
         {"mnuNew:ve", "mnuEdit:ve", "mnuDelete:ve", "mnuRepeating:ve", "mnuFLocList:ve", "mnuFSelect:ve", "mnuVAll:ve"},
         {"mnuFLoc:ve", "mnuFSelect:ve", "mnuVAll:ve"}, true, false},
        {2, 1,
         {"mnuANew:ve", "mnuAEdit:ve", "mnuADelete:--", "mnuARepeat:ve", "mnuFLoc:ve", "mnuFSelect:ve", "mnuVAll:ve", "mnuASearch:ve"},
         {"mnuNew:ve", "mnuEdit:ve", "mnuDelete:--", "mnuRepeating:ve", "mnuFLocList:ve", "mnuFSelect:ve", "mnuVAll:ve"},
         {"mnuFLoc:ve", "mnuFSelect:ve", "mnuVAll:ve"}, true, false},
        // Level 0 is read-only like 1: the gates test ranges.
        {0, 0,
         {"mnuANew:--", "mnuAEdit:--", "mnuADelete:--", "mnuARepeat:v-", "mnuFLoc:v-", "mnuFSelect:--", "mnuVAll:--", "mnuASearch:--"},
         {"mnuNew:--", "mnuEdit:--", "mnuDelete:--", "mnuRepeating:v-", "mnuFLocList:v-", "mnuFSelect:--", "mnuVAll:--"},
         {"mnuFLoc:v-", "mnuFSelect:--", "mnuVAll:--"}, false, true},
        {1, 1,
         {"mnuANew:--", "mnuAEdit:--", "mnuADelete:--", "mnuARepeat:v-", "mnuFLoc:v-", "mnuFSelect:ve", "mnuVAll:ve", "mnuASearch:ve"},
         {"mnuNew:--", "mnuEdit:--", "mnuDelete:--", "mnuRepeating:v-", "mnuFLocList:v-", "mnuFSelect:ve", "mnuVAll:ve"},
         {"mnuFLoc:v-", "mnuFSelect:ve", "mnuVAll:ve"}, false, true},
    };
    for (const Case& c : cases) {
        SignIn(QStringLiteral("P1"), c.level, c.all);
        // Shown again before each case, because a read-only case hides it. Otherwise level 1,
        // which follows level 0, would find it hidden already and pass without the view doing
        // anything.
        host().add->setVisible(true);
        // Returns the actual states in the order of the expected list, so that a failure shows
        // both lists side by side. A name not found gives "name:missing" instead of a crash.
        auto gates = [](QWidget& view, const QStringList& expected) {
            QStringList got;
            for (const QString& e : expected) {
                const QString name = e.section(QLatin1Char(':'), 0, 0);
                QAction* a = nullptr;
                for (QAction* x : view.findChildren<QAction*>())
                    if (x->objectName() == name) a = x;
                // A submenu such as mnuANew is a QMenu, whose visibility and enabled state belong
                // to its menuAction. Gate prints the name of that action, so it must carry the
                // same name as the menu.
                for (QMenu* m : view.findChildren<QMenu*>())
                    if (m->objectName() == name) a = m->menuAction();
                got << (a ? Gate(a) : name + QStringLiteral(":missing"));
            }
            return got;
        };
        {
            // The block destroys this form before the next view is built on the same host.
            frmweekv w(host());
            w.Load();
            EXPECT_EQ(gates(w, c.week), c.week) << "week, level " << c.level;
            EXPECT_EQ(w.ctMDay1->ReadOnly(), c.readOnly);
            // isHidden tells whether the button itself was hidden; isVisible would also be false
            // just because its parent window is not on screen.
            EXPECT_EQ(!host().add->isHidden(), c.addButton);
        }
        if (c.all == 1) {
            frmall a(host());
            a.Load();
            EXPECT_EQ(gates(a, c.allView), c.allView) << "all providers, level " << c.level;
        }
        {
            frmmtv m(host());
            m.Load();
            EXPECT_EQ(gates(m, c.month), c.month) << "month, level " << c.level;
        }
    }
}

// One window can serve several items: installing frmnore alone enables both New and Edit, while
// the group item still waits for its own window.
TEST_F(MenuTest, ItemsOfWindowsNotInstalledStayDisabled) {
    frmweekv w(host());
    w.Load();
    for (QAction* a : {w.mnuANewPat, w.mnuASGroup, w.mnuAEdit, w.mnuARepeat, w.mnuFPAppoint, w.mnuAFind, w.mnuRSchedule,
                       w.mnuFLoc, w.mnuVAct, w.mnuAcheckedin})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    vl::views::SetDayWindow(QString::fromLatin1(vl::views::win::frmnore),
                                 [](const vl::views::HandOver&) { return QString(); });
    // A second form is loaded after the installation, and the check is made on that one.
    frmweekv again(host());
    again.Load();
    EXPECT_TRUE(again.mnuANewPat->isEnabled());
    EXPECT_TRUE(again.mnuAEdit->isEnabled());
    EXPECT_FALSE(again.mnuASGroup->isEnabled());
}

TEST_F(MenuTest, EntryPopupByKindInBothViews) {
    InstallAllWindows();
    // The two views differ for some kinds. For a tentative entry the week shows no status items
    // and disables Repeat, while the all-providers view shows them unmarked and allows it. The
    // type block has the colour of a kept entry, but its appointment type decides, so no status is
    // shown.
    struct Case {
        const char* what;
        vl::db::Value ncolor, appttype;
        const char* weekChecked;  // "" none shown, "none" shown without a mark
        bool weekRepeat, weekNote;
        const char* allChecked;
        bool allRepeat;
    } cases[] = {
        {"pending", kColorPending, {}, "none", true, false, "none", true},
        {"tentative", kColorTentative, {}, "", false, false, "none", true},
        {"checked in", kColorCheckedIn, {}, "mnuAcheckedin", true, false, "mnuaCheckin", true},
        {"kept", kColorKept, {}, "mnuAKept", true, true, "mnuAKept", true},
        {"missed", kColorMissed, {}, "mnuAMissed", true, true, "mnuAMissed", true},
        {"therapist cancel", kColorTherapistCancelled, {}, "mnuATCancel", true, true, "mnuTCancel", true},
        {"group session", kColorGroupSession, {}, "", false, false, "", false},
        {"type block", kColorKept, kApptTypeBlock, "", true, false, "", true},
        {"activity", kColorActivity, {}, "", true, false, "", true},
    };
    QList<std::int32_t> keys;
    int minute = 480;
    for (const Case& c : cases) {
        Entry e;
        e.ncolor = c.ncolor;
        e.appttype = c.appttype;
        e.start = minute;
        // The start was taken from the old value, so the entries follow each other without
        // overlap: 480 to 500, 500 to 520, and so on. The keys stay in the order of the cases.
        e.end = minute += 20;
        keys << AddAppt(e);
    }
    // Makes the handler that runs while the popup is open. It stores what it sees as properties of
    // the form, because the status items are hidden and unmarked again once the mouse handler
    // returns. Returning nullptr chooses no item.
    auto popupState = [](MultiDayForm& v, QAction* note) {
        return [&v, note](QMenu*) -> QAction* {
            QString marks;
            // The Kept item stands for the whole status group when deciding whether it is shown.
            bool shown = v.actKept->isVisible();
            for (QAction* a : {v.actCheckIn, v.actKept, v.actMissed, v.actPCancel, v.actTCancel})
                if (a->isChecked()) marks = a->objectName();
            v.setProperty("seen", shown ? (marks.isEmpty() ? QStringLiteral("none") : marks) : QString());
            v.setProperty("repeat", v.actRepeat->isEnabled());
            v.setProperty("note", note && note->isEnabled());
            v.setProperty("newHidden", !v.mnuNewMenu->menuAction()->isVisible());
            return nullptr;
        };
    };
    frmweekv& w = Week();
    for (int k = 0; k < keys.size(); ++k) {
        const Case& c = cases[k];
        w.ctMDay1->SetSelectedItem(ItemOf(*w.ctMDay1, keys[k]));
        ui().ExpectMenu(popupState(w, w.mnuANote));
        w.ctMDay1_MouseUp(2);
        EXPECT_EQ(w.property("seen").toString(), QString::fromLatin1(c.weekChecked)) << c.what;
        EXPECT_EQ(w.property("repeat").toBool(), c.weekRepeat) << c.what;
        EXPECT_EQ(w.property("note").toBool(), c.weekNote) << c.what;
        EXPECT_TRUE(w.property("newHidden").toBool()) << c.what;
        // Afterwards the status items are hidden and unmarked, New is back.
        EXPECT_FALSE(w.mnuAKept->isVisible());
        EXPECT_FALSE(w.mnuAKept->isChecked());
        EXPECT_TRUE(w.mnuANew->menuAction()->isVisible());
        EXPECT_TRUE(w.mnuAFind->isVisible());
    }
    frmall& a = All();
    for (int k = 0; k < keys.size(); ++k) {
        const Case& c = cases[k];
        a.ctMDay1->SetSelectedItem(ItemOf(*a.ctMDay1, keys[k]));
        // No note item is passed for this view, so its "note" property is false and is not
        // compared.
        ui().ExpectMenu(popupState(a, nullptr));
        a.ctMDay1_MouseUp(2);
        EXPECT_EQ(a.property("seen").toString(), QString::fromLatin1(c.allChecked)) << c.what;
        EXPECT_EQ(a.property("repeat").toBool(), c.allRepeat) << c.what;
    }
    // The all-providers popup shows Delete only at level 3.
    SignIn(QStringLiteral("P1"), 2);
    // The form stays loaded across the new sign-in, so the popup must go by the level at the time
    // it opens.
    a.ctMDay1->SetSelectedItem(ItemOf(*a.ctMDay1, keys[0]));
    ui().ExpectMenu([&a](QMenu*) -> QAction* {
        EXPECT_FALSE(a.mnuDelete->isVisible());
        return nullptr;
    });
    a.ctMDay1_MouseUp(2);
}

TEST_F(MenuTest, FreeTimePopupAndNothingForReaders) {
    InstallAllWindows();
    frmweekv& w = Week();
    w.ctMDay1->ClearSelection();
    ui().ExpectMenu(QStringLiteral(""));  // the New submenu over free time
    w.ctMDay1_MouseUp(2);
    frmall& a = All();
    a.ctMDay1->ClearSelection();
    // No menu is queued for this call. The zero pending count below also proves that the week's
    // popup before it did appear.
    a.ctMDay1_MouseUp(2);  // no time selected: nothing pops up among all providers
    EXPECT_EQ(ui().Pending(), 0);
    SignIn(QStringLiteral("P1"), 1);
    // Both forms were loaded before the sign-in at level 1, so the mouse handlers themselves must
    // refuse readers: neither a popup nor an appointment window may open.
    w.ctMDay1_MouseUp(2);
    w.ctMDay1_DblClick();
    EXPECT_TRUE(opened.isEmpty());
}

// The slip is offered for entries with no status, pending or tentative, and withdrawn once the
// entry is checked in, kept or missed. Both views must agree, though each has its own menu item
// for it.
TEST_F(MenuTest, ClickingAnEntryOffersTheSlipOnlyBeforeItHasBeenSeen) {
    InstallAllWindows();
    const struct {
        const char* what;
        std::int32_t ncolor;
        bool slip;
    } cases[] = {
        {"no status", kColorNoStatus, true},   {"pending", kColorPending, true}, {"tentative", kColorTentative, true},
        {"checked in", kColorCheckedIn, false}, {"kept", kColorKept, false},      {"missed", kColorMissed, false},
    };
    frmweekv& w = Week();
    frmall& a = All();
    for (const auto& c : cases) {
        Entry e;
        e.ncolor = c.ncolor;
        const std::int32_t key = AddAppt(e);
        for (const auto& [v, slip] : {std::pair<MultiDayForm*, QAction*>{&w, w.mnuFPAppoint}, {&a, a.mnuAptSlip}}) {
            SCOPED_TRACE(std::string(c.what) + (v == &w ? " in the week" : " among all providers"));
            // The entry went into the database after the views were built, so each must reload
            // before ItemOf can find it.
            v->loadmdayview();
            // From the opposite state, so that the click must set it.
            slip->setEnabled(!c.slip);
            v->ctMDay1_ItemClick(ItemOf(*v->ctMDay1, key));
            EXPECT_EQ(slip->isEnabled(), c.slip);
        }
        // Removes the entry so that the next case, added at the same default time, stands alone.
        db().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    }
}

TEST_F(MenuTest, CommandsWithoutASelection) {
    // With the windows installed, the items are not held back for want of a window, and the
    // missing selection is what stops the commands.
    InstallAllWindows();
    frmweekv& w = Week();
    w.ctMDay1->ClearSelection();
    // Clearing the selected entry is not enough, as a selected time would let New go ahead; -1
    // stands for no time.
    w.ctMDay1->SetSelectedTime(-1);
    // The messages are queued in the order of the commands below: New, Edit, Repeat, slip. Repeat
    // has its own text because it needs an entry, not just a time. Delete has no message here, so
    // it must return silently.
    ui().ExpectMessage(QStringLiteral("No Appointment Time is Currently Selected"), QStringLiteral("Warning"), vl::ui::vbOK)
        .ExpectMessage(QStringLiteral("No Appointment Time is Currently Selected"), QStringLiteral("Warning"), vl::ui::vbOK)
        .ExpectMessage(QStringLiteral("No appointment selected. First add or select an appointment and then perform Repeating function."),
                       QStringLiteral("Warning"), vl::ui::vbOK)
        .ExpectMessage(QStringLiteral("No Appointment Time is Currently Selected"), QStringLiteral("Warning"), vl::ui::vbOK);
    w.mnuANewPat->trigger();
    w.mnuAEdit->trigger();
    w.mnuARepeat->trigger();
    w.mnuFPAppoint->trigger();
    w.mnuADelete->trigger();  // nothing selected: nothing asked, nothing read
    // A refused New must not leave the shared state saying that a new appointment is being
    // entered.
    EXPECT_FALSE(State().NewApptMode);
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace vl::views::multi::test
