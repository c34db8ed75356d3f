// Activities with attendees: the editor, its busy search and the deletion dialog, driven
// headless against the real server.
#include "series/frmDeleteEvent.h"
#include "series/frmactsc.h"
#include "series/install.h"
#include "series/tests/SeriesTest.h"

#include "core/apptcodes.h"
#include "core/bookingguard.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "views/common/ViewWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::series::test {
namespace {

using vl::ui::vbNo;
using vl::ui::vbOK;
using vl::ui::vbYes;

// Drives the activity editor, its busy search and the deletion dialog through their own controls,
// then reads the tables to see what was stored. State().GroupEventKey tells a window which
// activity it works on, 0 meaning a new one, so tests that set it do so before the window is
// built. Messages and dialogs are scripted with ExpectMessage and ExpectDialog before the click
// that raises them. The connection other() plays a second desk changing the same rows.
// DeleteEventTest builds on the same providers and helpers and adds the installed windows.
class ActivityTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        // Added after Jones and Brown but first by name, so the editor's list shows whether it
        // sorts by name.
        AddProvider(QStringLiteral("P3"), QStringLiteral("Adams"));
        AddProvider(QStringLiteral("P9"), QStringLiteral("Old"), {}, 1);  // archived
    }
    static void Tick(frmactsc& d, const QString& name, bool on = true) {
        const auto items = d.List1->findItems(name, Qt::MatchExactly);
        // A failed ASSERT leaves only this helper, not the calling test; it keeps front() from
        // running on an empty list.
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        items.front()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QStringList Attendees(std::int32_t key) {
        QStringList ids;
        // Sorted by id, so the expected lists do not depend on the order in which the rows were
        // written.
        for (vl::db::Recordset rs = db().Query(QStringLiteral(
                 "SELECT clinicianid FROM AppointmentsEvents WHERE nkeyid = ? ORDER BY clinicianid"), {key});
             !rs.Eof(); rs.MoveNext())
            ids << rs.Text("clinicianid");
        return ids;
    }
};

TEST_F(ActivityTest, ANewActivityIsCheckedThenStoredWithItsAttendees) {
    vl::core::State().GroupEventKey = 0;
    frmactsc d(Day());
    EXPECT_EQ(d.List1->count(), 3);  // the archived provider is not offered
    EXPECT_EQ(d.List1->item(0)->text(), QStringLiteral("Adams"));
    EXPECT_EQ(vl::controls::SerialToDate(d.ctDEditComp->DateValue()), Day());

    struct Step {
        std::function<void()> fill;
        QString message;
        QString title;
    };
    // The steps build on each other: each one supplies what the message before asked for and
    // leaves the next check to fail. The table's order is therefore the order of the editor's
    // checks. The second step also empties the date, because the window opens with Day() filled
    // in. The fifth sets the end to 600, equal to the start, to show that an activity of no length
    // is refused.
    const std::vector<Step> steps = {
        {[] {}, QStringLiteral("Enter an activity or event."), QStringLiteral("Missing Text")},
        {[&d] { d.cboevents->setEditText(QStringLiteral("Staff meeting")); d.ctDEditComp->SetText(QString()); },
         QStringLiteral("Enter a date."), QStringLiteral("Missing Data")},
        {[&d] { d.ctDEditComp->SetDateValue(vl::controls::DateToSerial(Day())); }, QStringLiteral("Enter a start time."),
         QStringLiteral("Missing Data")},
        {[&d] { d.ctstart->SetTimeValue(600); }, QStringLiteral("Enter an end time."), QStringLiteral("Missing Data")},
        {[&d] { d.ctend->SetTimeValue(600); }, QStringLiteral("End time must be later than start time"),
         QStringLiteral("Missing Data")},
        {[&d] { d.ctend->SetTimeValue(660); }, QStringLiteral("Enter one or more attendees."), QStringLiteral("Missing Data")},
    };
    for (const Step& s : steps) {
        s.fill();
        ui().ExpectMessage(s.message, s.title, vbOK, vl::ui::vbExclamation);
        d.cmdOk_Click();
        // A refused Ok leaves the window usable, so the same window goes on to the next step.
        EXPECT_FALSE(d.Saved());
    }
    Tick(d, QStringLiteral("Jones"));
    Tick(d, QStringLiteral("Brown"));
    d.cbolocation->setEditText(QStringLiteral("Hall"));
    d.cmdOk_Click();
    ASSERT_TRUE(d.Saved());
    vl::db::Recordset a = db().Query(QStringLiteral(
        "SELECT nkeyid, clinicianid, ncolor, cappttext, dapptdate, nstarttime, nendtime, clocation, blocateico "
        "FROM appointments"));
    ASSERT_EQ(a.RecordCount(), 1);
    // The activity is one appointments row under ~EVT, not under a provider; who attends is held
    // in the AppointmentsEvents rows.
    EXPECT_EQ(a.Text("clinicianid"), QStringLiteral("~EVT"));
    EXPECT_EQ(a.Int("ncolor"), vl::core::kColorActivity);
    EXPECT_EQ(a.Text("cappttext"), QStringLiteral("Staff meeting"));
    EXPECT_EQ(a.Field("dapptdate").toDate(), Day());
    EXPECT_EQ(a.Int("nstarttime"), 600);
    EXPECT_EQ(a.Int("nendtime"), 660);
    EXPECT_EQ(a.Text("clocation"), QStringLiteral("Hall"));
    // The location mark follows the location: 1 with a text here, 0 in the editing test once the
    // location is cleared.
    EXPECT_EQ(a.Int("blocateico"), 1);
    EXPECT_EQ(Attendees(static_cast<std::int32_t>(a.Int("nkeyid"))), QStringList({"P1", "P2"}));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);
}

TEST_F(ActivityTest, AFailedAttendeeRowLeavesNoActivityBehind) {
    frmactsc d(Day());
    d.cboevents->setEditText(QStringLiteral("Staff meeting"));
    d.ctstart->SetTimeValue(600);
    d.ctend->SetTimeValue(660);
    Tick(d, QStringLiteral("Jones"));
    ui().ExpectMessage(QStringLiteral("Error adding activity. injected failure(XX000)"), QStringLiteral("Error"), vbOK);
    // The failure hits the writing of the attendee rows. The count of 0 below shows that the
    // activity's own row does not survive it.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO AppointmentsEvents"));
    d.cmdOk_Click();
    EXPECT_FALSE(d.Saved());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
}

TEST_F(ActivityTest, EditingRewritesOnlyWhatChangedAndKeepsAttendeesTheListDoesNotShow) {
    // P9 is archived and so missing from List1; the window can neither show nor untick this
    // attendee.
    const std::int32_t key = AddActivity({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P9")});
    vl::core::State().GroupEventKey = key;
    {
        // No change: nothing is written, not even over another user's change.
        frmactsc d(Day());
        EXPECT_EQ(d.cboevents->currentText(), QStringLiteral("Staff meeting"));
        EXPECT_EQ(d.ctstart->TimeValue(), 600);
        EXPECT_EQ(d.List1->findItems(QStringLiteral("Brown"), Qt::MatchExactly).front()->checkState(), Qt::Checked);
        // Changed after the window has read 660. If Ok wrote its fields back unchanged, the 700
        // would be lost.
        other().Execute(QStringLiteral("UPDATE appointments SET nEndTime = 700 WHERE nkeyid = ?"), {key});
        d.cmdOk_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(Count(QStringLiteral("SELECT nendtime FROM appointments WHERE nkeyid = ?"), {key}), 700);
    }
    {
        // A new time and a cleared location; the attendee rows stay as they are.
        frmactsc d(Day());
        d.ctend->SetTimeValue(690);
        d.cbolocation->setEditText(QString());
        d.cmdOk_Click();
        vl::db::Recordset a = db().Query(QStringLiteral("SELECT nendtime, clocation, blocateico FROM appointments"));
        EXPECT_EQ(a.Int("nendtime"), 690);
        // An emptied location is stored as Null, not as an empty text.
        EXPECT_TRUE(a.Field("clocation").isNull());
        EXPECT_EQ(a.Int("blocateico"), 0);
        EXPECT_EQ(Attendees(key), QStringList({"P1", "P2", "P9"}));
    }
    {
        // A tick taken off and one put on: the archived provider's row is kept.
        frmactsc d(Day());
        Tick(d, QStringLiteral("Brown"), false);
        Tick(d, QStringLiteral("Adams"));
        d.cmdOk_Click();
        // From P1, P2 and P9, Brown (P2) goes and Adams (P3) comes.
        EXPECT_EQ(Attendees(key), QStringList({"P1", "P3", "P9"}));
    }
}

TEST_F(ActivityTest, AVanishedActivityIsToldAndNothingIsWritten) {
    const std::int32_t key = AddActivity({QStringLiteral("P1")});
    vl::core::State().GroupEventKey = key;
    frmactsc d(Day());
    // The edit is needed: an Ok without changes writes nothing, so it would not be a test of
    // saving over a missing row.
    d.ctend->SetTimeValue(690);
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                       QStringLiteral("Appointment not found"), vbOK);
    d.cmdOk_Click();
    EXPECT_FALSE(d.Saved());
    // The save must not bring the deleted row back as a new one.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
}

// Another desk writes an attendee's day while this desk stores an activity there: the save
// waits for that desk's day lock, and the other desk's entry and the activity are both kept.
TEST_F(ActivityTest, ASaveWaitsForAnotherDeskWritingAnAttendeesDay) {
    struct Case {
        const char* name;
        QStringList stored;  // the stored activity's attendees; empty: a new activity
        const char* tick;    // ticked in the window
        QString held;        // the provider whose day the other desk writes
        QDate day;           // the activity's day as saved
        QStringList attendees;
    };
    // Each case has another reason to lock the held provider's day: P2 is newly ticked, P2's
    // activity moves to a day it was not on, or P9 attends by a stored row although the list does
    // not show it. In the last case Jones is ticked as well, so the save has an attendee change to
    // write and must still take P9 into account.
    const Case cases[] = {
        {"new", {}, "Brown", "P2", Day(), {"P2"}},
        {"moved to another day", {"P2"}, nullptr, "P2", Day().addDays(1), {"P2"}},
        {"an attendee the list does not show", {"P9"}, "Jones", "P9", Day().addDays(2), {"P1", "P9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without appointments, so the counts at the end belong to that case
        // alone.
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        const std::int32_t stored = c.stored.isEmpty() ? 0 : AddActivity(c.stored);
        vl::core::State().GroupEventKey = stored;
        frmactsc d(Day());
        if (stored == 0) {
            d.cboevents->setEditText(QStringLiteral("Staff meeting"));
            d.ctstart->SetTimeValue(600);
            d.ctend->SetTimeValue(660);
        }
        if (c.tick) Tick(d, QString::fromLatin1(c.tick));
        d.ctDEditComp->SetDateValue(vl::controls::DateToSerial(c.day));
        // The transaction stays open past the insert below, so the other desk's entry is still
        // uncommitted when the save begins.
        other().Execute(QStringLiteral("BEGIN"));
        vl::core::Placement day;
        day.date = c.day;
        day.providerId = c.held;
        vl::core::LockPlacements(other(), {day});
        // 630 to 690 overlaps the activity's 600 to 660. The save goes through without a question
        // all the same: an overlap does not stop an activity.
        other().Execute(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, "
                                       "ncolor) VALUES (?, ?, 630, 690, 'Held', 16711681)"),
                        {c.held, c.day});
        {
            // Set up before the click, because the click holds this thread until the other
            // connection's transaction has ended.
            vl::test::CommitWhenBlocked commit(other());
            d.cmdOk_Click();
            EXPECT_TRUE(commit.Waited()) << "the save waits for the other desk's day";
        }
        ASSERT_TRUE(d.Saved());
        // Looked up by the day as saved, so in the moved cases a row left on the old day would not
        // be found.
        const vl::db::Recordset a = db().Query(QStringLiteral(
            "SELECT nkeyid FROM appointments WHERE clinicianid = '~EVT' AND dapptdate = ? AND nstarttime = 600"), {c.day});
        ASSERT_EQ(a.RecordCount(), 1);
        EXPECT_EQ(Attendees(static_cast<std::int32_t>(a.Int("nkeyid"))), c.attendees);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE cappttext = 'Held'")), 1);
    }
}

TEST_F(ActivityTest, TypedNamesAreOfferedForTheLists) {
    db().Execute(QStringLiteral("INSERT INTO Events (event) VALUES ('Staff meeting')"));
    frmactsc d(Day());
    // Letter case does not make a new name.
    d.cboevents->setEditText(QStringLiteral("staff MEETING"));
    // No message is scripted here, so a question about the name would be unexpected; the count of
    // 1 in Events below shows that no second spelling was stored.
    d.AddTypedName(d.cboevents);
    d.cboevents->setEditText(QStringLiteral("Fire drill"));
    ui().ExpectMessage(QStringLiteral("Event is not on the list. Do you want to add it?"), QStringLiteral("Item Not Found"),
                       vbNo, vl::ui::vbYesNo);
    d.AddTypedName(d.cboevents);
    d.AddTypedName(d.cboevents);  // not asked again
    EXPECT_EQ(d.cboevents->currentText(), QStringLiteral("Fire drill"));
    d.cbolocation->setEditText(QStringLiteral("Annex"));
    ui().ExpectMessage(QStringLiteral("Location is not on the list. Do you want to add it?"), QStringLiteral("Item Not Found"),
                       vbYes);
    // The answer Yes stores the new location at once, with no Ok pressed in the window.
    d.AddTypedName(d.cbolocation);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Events")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Locations WHERE Location = 'Annex'")), 1);
    // The boxes refuse the list separators and keep to the column widths.
    d.cbolocation->lineEdit()->clear();
    // Typed key by key because setting the text from code bypasses a line edit's validator.
    QTest::keyClicks(d.cbolocation->lineEdit(), QStringLiteral("a;b|c"));
    EXPECT_EQ(d.cbolocation->currentText(), QStringLiteral("abc"));
    EXPECT_EQ(d.cbolocation->lineEdit()->maxLength(), 50);
    EXPECT_EQ(d.cboevents->lineEdit()->maxLength(), 100);
}

TEST_F(ActivityTest, BusySearchFindsRealOverlapsOfTickedAttendeesOnly) {
    // The activity 10:00-11:00 of P1 and P2, being edited.
    const std::int32_t key = AddActivity({QStringLiteral("P1"), QStringLiteral("P2")});
    struct Busy {
        QString provider;
        int start, end;
    };
    // Touching times are free here, unlike in the series' conflict test, where bounds are
    // inclusive. Against 600 to 660, the entry 540 to 600 does not count, while 570 to 601 does.
    const std::vector<Busy> entries = {
        {"P1", 540, 600},   // ends when the activity starts: free
        {"P1", 660, 720},   // starts when it ends: free
        {"P1", 570, 601},   // one minute inside
        {"P2", 659, 690},   // one minute inside
        {"P2", 615, 630},   // wholly inside
        {"P3", 540, 720},   // around it, but P3 is not ticked
    };
    for (const Busy& b : entries) {
        Entry e;
        e.clinician = b.provider;
        e.start = b.start;
        e.end = b.end;
        AddAppt(e);
    }
    // Another activity that P2 and P3 attend counts for P2 only.
    const std::int32_t otherActivity = AddActivity({QStringLiteral("P2"), QStringLiteral("P3")});
    // AddActivity stores 600 to 660; the shorter 630 to 640 lies wholly inside the edited
    // activity.
    db().Execute(QStringLiteral("UPDATE appointments SET nStartTime = 630, nEndTime = 640 WHERE nkeyid = ?"), {otherActivity});

    vl::core::State().GroupEventKey = key;
    frmactsc d(Day());
    QStringList lines;
    // The handler copies the lines while the conflict window is open, so they can be compared
    // after it has closed.
    ui().ExpectDialog(QStringLiteral("frmeConflict"), [&lines](QDialog* w) {
        auto* list = static_cast<frmeConflict*>(w)->List1;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return int(QDialog::Accepted);
    });
    d.Command1->click();
    lines.sort();
    // Brown has 659 to 690, 615 to 630 and the other activity; Jones has 570 to 601. The edited
    // activity is attended by both, yet adds no line: it does not conflict with itself.
    EXPECT_EQ(lines, QStringList({"Brown", "Brown", "Brown", "Jones"}));

    // Nothing busy: said so.
    d.ctDEditComp->SetDateValue(vl::controls::DateToSerial(Day().addDays(1)));
    // The entries are all on Day(), so finding none shows that the search goes by the date in the
    // box, not the stored one.
    ui().ExpectMessage(QStringLiteral("No conflicts found for selected attendees."), vl::ui::ProgramTitle(), vbOK,
                       vl::ui::vbInformation);
    d.Command1->click();
    // The checks of the search.
    d.ctend->SetTimeValue(600);
    ui().ExpectMessage(QStringLiteral("End time must be later than start time"), QStringLiteral("Missing Data"), vbOK);
    d.Command1->click();
    // The end is put back so that the missing attendees are the only thing left to complain about.
    d.ctend->SetTimeValue(660);
    Tick(d, QStringLiteral("Jones"), false);
    Tick(d, QStringLiteral("Brown"), false);
    ui().ExpectMessage(QStringLiteral("Enter one or more providers to attend"), QStringLiteral("Missing Data"), vbOK);
    d.Command1->click();
}

// Installs the real series windows, so that OpenDayWindow reaches frmDeleteEvent the way the
// calendar views do. They are removed again before the base fixture is torn down.
class DeleteEventTest : public ActivityTest {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        InstallSeriesWindows();
    }
    void TearDown() override {
        RemoveSeriesWindows();
        ActivityTest::TearDown();
    }
    // Opens the installed dialog for the activity, chooses the option and presses Ok.
    QString Delete(std::int32_t key, int option, bool cancel = false) {
        vl::core::State().GroupEventKey = key;
        // The script runs while the dialog is open. It checks that option 0 is preselected at
        // every opening, makes its choice and presses a button; the click sets the result that is
        // handed back.
        ui().ExpectDialog(QStringLiteral("frmDeleteEvent"), [option, cancel](QDialog* w) {
            auto* d = static_cast<frmDeleteEvent*>(w);
            EXPECT_TRUE(d->optdelete[0]->isChecked());
            d->optdelete[option]->setChecked(true);
            (cancel ? d->Command2 : d->Command1)->click();
            return d->result();
        });
        // The returned text tells the caller what is left to do: the tests below get "Selected"
        // for option 1 and an empty text for option 0 or a cancel.
        return vl::views::OpenDayWindow(QLatin1String(vl::views::win::frmDeleteEvent));
    }
    long long Rows(std::int32_t key) {
        return Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nkeyid = ?"), {key});
    }
};

TEST_F(DeleteEventTest, TheShownProviderLeavesAndTheLastAttendeeTakesTheActivity) {
    const std::int32_t three = AddActivity({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")});
    EXPECT_EQ(Delete(three, 0), QString());
    // The view names no column provider, so the one who leaves is P1, the provider shown; the
    // activity stays for the other two.
    EXPECT_EQ(Attendees(three), QStringList({"P2", "P3"}));
    EXPECT_EQ(Rows(three), 1);

    const std::int32_t one = AddActivity({QStringLiteral("P1")});
    Delete(one, 0);
    // With no attendee left, the activity row goes too, although only option 0 was chosen.
    EXPECT_EQ(Rows(one), 0);
    EXPECT_TRUE(Attendees(one).isEmpty());

    // In the all-providers view the clicked column's provider leaves.
    vl::core::State().CurrentView = 4;
    // With a column provider set, P3 leaves even though P1 is the one signed in.
    view().columnProvider = QStringLiteral("P3");
    Delete(three, 0);
    EXPECT_EQ(Attendees(three), QStringList({"P2"}));
}

TEST_F(DeleteEventTest, AProviderWhoDoesNotAttendIsToldAndNothingGoes) {
    const std::int32_t key = AddActivity({QStringLiteral("P2")});
    vl::core::State().GroupEventKey = key;
    // Built directly rather than through Delete, as the script there expects the dialog to close
    // with a result; the key must therefore be set by hand first.
    frmDeleteEvent d;
    ui().ExpectMessage(QStringLiteral("Jones does not attend this activity; nothing was deleted."), vl::ui::ProgramTitle(), vbOK);
    d.Command1->click();
    EXPECT_EQ(Attendees(key), QStringList({"P2"}));
    EXPECT_EQ(Rows(key), 1);
}

TEST_F(DeleteEventTest, AllAttendeesSpecificAttendeesAndCancel) {
    const std::int32_t key = AddActivity({QStringLiteral("P1"), QStringLiteral("P2")});
    // Option 1 deletes nothing itself; it only reports the choice, and the two attendees counted
    // below are still there.
    EXPECT_EQ(Delete(key, 1), QStringLiteral("Selected"));
    // Option 2 is marked before the cancel, so it is the button and not the marked option that
    // decides.
    EXPECT_EQ(Delete(key, 2, true), QString());
    EXPECT_EQ(Attendees(key).size(), 2);
    EXPECT_EQ(Rows(key), 1);
    Delete(key, 2);
    EXPECT_EQ(Rows(key), 0);
    EXPECT_TRUE(Attendees(key).isEmpty());
}

TEST_F(DeleteEventTest, AFailedCountKeepsTheActivityWhole) {
    const std::int32_t key = AddActivity({QStringLiteral("P1")});
    vl::core::State().GroupEventKey = key;
    frmDeleteEvent d;
    ui().ExpectMessage(QStringLiteral("Error deleting activity. injected failure"), QStringLiteral("Error"), vbOK);
    // P1 is the only attendee, so a working Ok would remove both the attendee row and the
    // activity. When the look for attendee rows fails, neither may be gone.
    vl::db::FailNextStatement(QStringLiteral("SELECT 1 FROM AppointmentsEvents"));
    d.Command1->click();
    EXPECT_EQ(Attendees(key), QStringList({"P1"}));
    EXPECT_EQ(Rows(key), 1);
}

}  // namespace
}  // namespace vl::series::test
