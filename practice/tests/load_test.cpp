// The Ledgora day and week grids filled from a fixture Ledgora database: which rows become
// items, in which column, with which marks, and how the shown hours follow the items.

#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "practice/lgdata.h"
#include "practice/tests/LGTest.h"
#include "core/dezazida.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;

// Brown is added before Adams, but the columns go by name: Adams is column 1 and Brown column 2.
// The expected items and the selected columns in the tests rely on that order.
class LoadTest : public LGTest {
protected:
    void SetUp() override {
        LGTest::SetUp();
        brown = AddProvider("Brown", "Ann");
        adams = AddProvider("Adams", "Ben");
        smith = AddClient("Smith", "John");
        code = AddCode("90834");
    }
    int brown = 0, adams = 0, smith = 0, code = 0;
};

// Eight bookings give five items: the one at midnight, the one without length, the one with
// another kind of code and the one of tomorrow are left out, and the shared one shows twice. An
// item reads as column, minutes from and to, and text, and the list is sorted as text.
TEST_F(LoadTest, DayGridColumnsItemsAndMarks) {
    const int other = AddCode("ADM", "A");
    // Returns the appointment without saving it, so that each case can change a field before
    // AddAppt.
    auto appt = [&](int prov, int start, int length) {
        Appt a;
        a.client = smith;
        a.provider = prov;
        a.code = code;
        a.start = start;
        a.length = length;
        return a;
    };
    Appt scheduled = appt(brown, 600, 45);
    // The call code is in capitals here and in small letters in CourtesyCallCodes, so the picture
    // depends on a match that ignores case.
    scheduled.callStatus = QStringLiteral("LM");
    const int s = AddAppt(scheduled);
    Appt charged = appt(adams, 660, 60);
    charged.status = QStringLiteral("C");
    const int c = AddAppt(charged);
    Appt recurring = appt(brown, 720, 30);
    recurring.recurTran = 9;
    const int r = AddAppt(recurring);
    Appt shared = appt(adams, 900, 30);
    // An additional provider puts the same appointment into both columns.
    shared.additional = brown;
    AddAppt(shared);
    AddAppt(appt(brown, 0, 60));      // exactly midnight: not shown
    AddAppt(appt(brown, 540, 0));     // no length: no appointment
    Appt admin = appt(brown, 540, 30);
    admin.code = other;               // not a charge code
    AddAppt(admin);
    Appt tomorrow = appt(brown, 600, 30);
    tomorrow.date = Day().addDays(1);
    AddAppt(tomorrow);
    db().Execute("INSERT INTO CourtesyCallCodes (CallService, CallCode, CallDescription, CallCategory) "
                 "VALUES ('CP', 'lm', 'Left message', 2)");

    // The first use of View() creates the window and loads it, so all rows have to be in the
    // database before this line.
    frmLGAppts& v = View();
    vl::controls::ctMDay& g = *v.ctMDay1;
    ASSERT_EQ(g.ColumnCount(), 2);
    EXPECT_EQ(g.ColumnCaption(1), "Adams, Ben") << "providers by name";
    EXPECT_EQ(g.ColumnCaption(2), "Brown, Ann");
    EXPECT_EQ(Items(g), (QStringList{"1|660-720|Smith, John", "1|900-930|Smith, John", "2|600-645|Smith, John",
                                     "2|720-750|Smith, John", "2|900-930|Smith, John"}));

    const int is = ItemOfKey(g, s, kLGScheduled);
    ASSERT_GT(is, 0);
    // A scheduled appointment's data is a blank followed by its CtrnId.
    EXPECT_EQ(g.ItemData(is), " " + QString::number(s));
    // A plain scheduled appointment can be moved but not stretched. Charged and recurring ones,
    // checked below, cannot be moved at all.
    EXPECT_FALSE(g.ItemNoMove(is));
    EXPECT_TRUE(g.ItemNoResize(is));
    EXPECT_EQ(g.ItemSessionIcon(is), 4) << "the call category's picture, matched without regard to case";
    const int ic = ItemOfKey(g, c, kLGCharged);
    ASSERT_GT(ic, 0);
    EXPECT_TRUE(g.ItemNoMove(ic));
    EXPECT_EQ(g.ItemSessionIcon(ic), kLGChargedIcon);
    const int ir = ItemOfKey(g, r, kLGScheduled);
    EXPECT_EQ(g.ItemStatusIcon(ir), kLGRecurringIcon);
    EXPECT_TRUE(g.ItemNoMove(ir));
    // No item lies outside the usual hours, so the grid shows 8:00 to 18:00. ViewEnd is the last
    // minute shown: 18 * 60 - 1 = 1079.
    EXPECT_EQ(g.ViewStart(), 480);
    EXPECT_EQ(g.ViewEnd(), 1079);
    EXPECT_EQ(v.ctListInfo->RowText(0), "Appointment;No Appointment Selected");
}

// The shown hours start from the usual 480 to 1079 and widen in whole hours. The event at 405
// pulls the start down to 360, and the appointment ending at 1080 + 90 = 1170 pushes the end up to
// 1200, whose last shown minute is 1199.
TEST_F(LoadTest, ShownHoursWidenToEveryItem) {
    Appt early;
    early.client = smith;
    early.provider = brown;
    early.code = code;
    early.start = 450;  // 7:30
    AddAppt(early);
    Event ev;
    ev.start = 405;     // 6:45, timed
    ev.attendees = {brown};
    AddEvent(ev);
    Appt late = early;
    late.start = 1080;  // 18:00 to 19:30
    late.length = 90;
    AddAppt(late);
    // An all-day event has no hours of its own to widen the grid with. It takes the shown range,
    // so it can be placed only after all timed items are known; otherwise it would end short of
    // 1199.
    Event allDay;
    allDay.name = "Day off";
    allDay.allDay = 1;
    allDay.attendees = {adams};
    AddEvent(allDay);

    vl::controls::ctMDay& g = *View().ctMDay1;
    EXPECT_EQ(g.ViewStart(), 360) << "the timed event widens to its whole hour";
    EXPECT_EQ(g.ViewEnd(), 1199) << "the late appointment is shown and printed too";
    // The grid also opens at the first shown hour, so the early event is in sight.
    EXPECT_EQ(g.TopTime(), 360);
    const QStringList items = Items(g);
    EXPECT_TRUE(items.contains("1|360-1199|Day off")) << items.join(", ").toStdString() << ": an all-day event spans the final hours";
}

// An event reaches a column by its attendee rows, by the all-providers mark or by having no
// attendees, and its first and last day both count. Clark becomes column 3.
TEST_F(LoadTest, EventsOncePerColumnAndOnEveryDayTheySpan) {
    const int third = AddProvider("Clark", "Cy");
    Event all;
    all.name = "Fire drill";
    all.allProviders = 1;
    all.attendees = {brown, adams};  // attendee rows as well: still once per column
    AddEvent(all);
    Event nobody;
    nobody.name = "Holiday party";
    nobody.start = 960;
    AddEvent(nobody);  // no attendee rows: every provider's
    Event two;
    two.name = "Training";
    // Runs from Monday the 11th to Wednesday the 13th, with the shown Tuesday in the middle. An
    // event looked up by its start date alone would be missed.
    two.date = Day().addDays(-1);
    two.endDate = Day().addDays(1);
    two.start = 840;
    two.attendees = {adams, third};
    AddEvent(two);
    Event over;
    over.name = "Old";
    // Ended two days before the shown day, so it must not appear.
    over.date = Day().addDays(-3);
    over.endDate = Day().addDays(-2);
    over.attendees = {brown};
    AddEvent(over);

    // Fire drill and Holiday party show in all three columns, Training only for Adams and Clark:
    // eight items.
    EXPECT_EQ(Items(*View().ctMDay1),
              (QStringList{"1|780-840|Fire drill", "1|840-900|Training", "1|960-1020|Holiday party",
                           "2|780-840|Fire drill", "2|960-1020|Holiday party", "3|780-840|Fire drill",
                           "3|840-900|Training", "3|960-1020|Holiday party"}));

    // The week grid: seven dates, a multi-day event on each of its days.
    View().ctMDay1->SetSelColumn(1);
    // The week belongs to the provider of the selected column, here column 1, Adams.
    View().mnuWeek_Click();
    vl::controls::ctMDay& w = *View().ctMDay2;
    EXPECT_EQ(w.ShownDate(), QDate(2024, 3, 10)) << "the week starts on Sunday";
    const QStringList week = Items(w);
    // In the week grid the columns are days, so the items begin with the weekday in place of a
    // column number.
    EXPECT_EQ(week.filter("Training"), (QStringList{"Mon|840-900|Training", "Tue|840-900|Training", "Wed|840-900|Training"}));
    EXPECT_EQ(View().pnlView->text(), " Week Schedule for: Adams, Ben");
}

TEST_F(LoadTest, WeekGridHoldsSevenDates) {
    // Nine days in a row, March 9 to 17. The week runs from Sunday the 10th to Saturday the 16th,
    // so one booking lies before it and one after it.
    for (int d = -3; d <= 5; ++d) {
        Appt a;
        a.client = smith;
        a.provider = brown;
        a.code = code;
        a.date = Day().addDays(d);
        AddAppt(a);
    }
    View().ctMDay1->SetSelColumn(2);
    View().mnuWeek_Click();
    vl::controls::ctMDay& w = *View().ctMDay2;
    QSet<QDate> dates;
    // Item numbers start at 1 and can have gaps, so each one is asked for before it is read.
    for (int i = 1; i <= w.ItemCount(); ++i)
        if (w.ItemExists(i)) dates.insert(w.ItemDate(i));
    EXPECT_EQ(dates.size(), 7);
    EXPECT_TRUE(dates.contains(QDate(2024, 3, 10)));
    EXPECT_TRUE(dates.contains(QDate(2024, 3, 16)));
    EXPECT_FALSE(dates.contains(QDate(2024, 3, 17))) << "not an eighth date";
}

// Both settings are made before the first View(), so they already apply when the items are loaded.
// Hiding names empties the text of appointments but leaves that of events, and scheduler access 1
// locks the grid.
TEST_F(LoadTest, HiddenNamesAndReadOnlyUsers) {
    Appt a;
    a.client = smith;
    a.provider = brown;
    a.code = code;
    AddAppt(a);
    Event e;
    e.attendees = {brown};
    AddEvent(e);
    State().HidePatientNames = true;
    State().SchedulerAccess = 1;
    vl::controls::ctMDay& g = *View().ctMDay1;
    const QStringList items = Items(g);
    EXPECT_TRUE(items.contains("2|600-660|")) << items.join(", ").toStdString() << ": no client name on the item";
    EXPECT_TRUE(items.contains("2|780-840|Staff meeting")) << "event texts stay";
    // The lock has to hold for each item, events included, and not just for the grid as a whole.
    for (int i = 1; i <= g.ItemCount(); ++i) {
        if (!g.ItemExists(i)) continue;
        EXPECT_TRUE(g.ItemNoMove(i));
    }
    EXPECT_TRUE(g.ReadOnly());
    EXPECT_FALSE(View().mnuAddAppt->isEnabled());
}

TEST_F(LoadTest, FailedLoadSaysSoAndShowsNothing) {
    Appt a;
    a.client = smith;
    a.provider = brown;
    a.code = code;
    AddAppt(a);
    // Loads once without a fault, so the appointment is already on the grid when the second load
    // fails. The failed load has to empty the grid, or old items would pass for current ones.
    View();
    // The text matches the query that reads the appointments. The server's message comes back at
    // the end of the one shown to the user.
    vl::db::FailNextStatement("FROM ClientTransactions t", "57014", "canceling statement due to statement timeout");
    ui().ExpectMessage("Error loading appointments. canceling statement due to statement timeout", "Error", vl::ui::vbOK);
    View().LoadCalendar();
    EXPECT_TRUE(Items(*View().ctMDay1).isEmpty());
}

// Covers what decides the days of a recurring event: its pattern, its exceptions and the shown
// range. The events here have no end date, so the range is what bounds them.
TEST_F(LoadTest, RecurringEventsByPatternAndExceptions) {
    // Weekly on Tuesday and Thursday from two weeks back, no end; one exception for Brown on
    // the shown Tuesday, one for every provider on the Thursday.
    const int recr = static_cast<int>(lg().Query(
        "INSERT INTO RecurringEvents (RecrPattern, RecrWeeklyWeeks, RecrWeeklyTueInd, RecrWeeklyThuInd) "
        "VALUES (1, 1, 1, 1) RETURNING RecrId").Int("RecrId"));
    Event ev;
    ev.name = "Supervision";
    // Two weeks before the shown Tuesday is again a Tuesday, so the event starts on one of its own
    // days.
    ev.date = Day().addDays(-14);
    ev.endDate = vl::db::Value();
    ev.recrId = recr;
    ev.attendees = {brown, adams};
    AddEvent(ev);
    // The first row takes out Tuesday the 12th for Brown alone, so Adams still has it. Provider 0
    // in the second takes out Thursday the 14th for everyone.
    lg().Execute("INSERT INTO RecurringEventExceptions (RecrId, RExcDate, provID) VALUES (?, ?, ?), (?, ?, 0)",
                 {recr, Day(), brown, recr, Day().addDays(2)});
    // A pattern that cannot be used (interval 0) is left out, and the rest still shows.
    const int broken = static_cast<int>(
        lg().Query("INSERT INTO RecurringEvents (RecrPattern, RecrDailyDays) VALUES (0, 0) RETURNING RecrId").Int("RecrId"));
    // Without attendees this event would show for every provider, so a pattern wrongly used would
    // be seen in both columns.
    Event bad;
    bad.name = "Broken";
    bad.endDate = vl::db::Value();
    bad.recrId = broken;
    AddEvent(bad);
    // Without an end date the count is not applied: daily, "twice", from Sunday the 10th,
    // still on the 12th and on every day of the week.
    const int counted = static_cast<int>(lg().Query(
        "INSERT INTO RecurringEvents (RecrPattern, RecrDailyDays, RecrMaxEvents) VALUES (0, 1, 2) RETURNING RecrId")
            .Int("RecrId"));
    Event count;
    count.name = "Counted";
    count.date = QDate(2024, 3, 10);
    count.endDate = vl::db::Value();
    count.recrId = counted;
    count.attendees = {brown};
    AddEvent(count);
    // Begun twenty years before the shown week, every third day and "five times": nothing
    // bounds it but the shown days, so the week's Monday and Thursday (7305 and 7308 days on).
    const int longAgo = static_cast<int>(lg().Query(
        "INSERT INTO RecurringEvents (RecrPattern, RecrDailyDays, RecrMaxEvents) VALUES (0, 3, 5) RETURNING RecrId")
            .Int("RecrId"));
    Event old;
    old.name = "Long running";
    // This is March 11, 2004. To Monday, March 11, 2024 it is 20 * 365 + 5 leap days = 7305 days,
    // which is 3 * 2435, so the Monday is one of its days. The Tuesday, 7306 days on, is not.
    old.date = QDate(2004, 3, 12).addDays(-1);
    old.endDate = vl::db::Value();
    old.recrId = longAgo;
    old.attendees = {brown};
    AddEvent(old);

    const QStringList day = Items(*View().ctMDay1);
    EXPECT_EQ(day.filter("Supervision"), (QStringList{"1|780-840|Supervision"})) << "Brown's Tuesday is taken out";
    EXPECT_TRUE(day.filter("Broken").isEmpty());
    EXPECT_EQ(day.filter("Counted"), (QStringList{"2|780-840|Counted"}));
    EXPECT_EQ(day.filter("Long running"), QStringList{}) << "the 12th is not one of its days";

    View().ctMDay1->SetSelColumn(2);  // Brown
    View().mnuWeek_Click();
    const QStringList week = Items(*View().ctMDay2);
    // Brown loses Tuesday by his own exception and Thursday by the one for all, which leaves
    // nothing in his week.
    EXPECT_EQ(week.filter("Supervision"), QStringList{}) << week.join(", ").toStdString() << ": Tuesday out for Brown, Thursday for all";
    // The days stand in alphabetical order because Items sorts its texts.
    EXPECT_EQ(week.filter("Counted"), (QStringList{"Fri|780-840|Counted", "Mon|780-840|Counted", "Sat|780-840|Counted",
                                                   "Sun|780-840|Counted", "Thu|780-840|Counted", "Tue|780-840|Counted",
                                                   "Wed|780-840|Counted"}));
    EXPECT_EQ(week.filter("Long running"), (QStringList{"Mon|780-840|Long running", "Thu|780-840|Long running"}));
    for (int k = 1; k <= View().ctMDay2->ItemCount(); ++k) {
        if (!View().ctMDay2->ItemExists(k)) continue;
        // Brown's week holds only occurrences of recurring events, so the icon is expected on
        // every item.
        EXPECT_EQ(View().ctMDay2->ItemStatusIcon(k), kLGRecurringIcon);
    }
}

// The note icon has two sources. While ClientTransactions has the VLSessionID column, a link in it
// decides and the notes text does not count; without the column, the notes text decides.
TEST_F(LoadTest, LinkedNoteIconFollowsTheColumnOrTheNotes) {
    Appt linked;
    linked.client = smith;
    linked.provider = brown;
    linked.code = code;
    linked.session = 77;
    const int a = AddAppt(linked);
    Appt noted = linked;
    // Has notes but no link, the opposite of the first appointment, so exactly one of the two
    // carries the icon in each half of the test.
    noted.session = vl::db::Value();
    noted.notes = QStringLiteral("bring forms");
    noted.start = 720;
    const int b = AddAppt(noted);
    vl::controls::ctMDay& g = *View().ctMDay1;
    EXPECT_TRUE(View().SessionIdColumnExists);
    EXPECT_EQ(g.ItemNoteIcon(ItemOfKey(g, a, kLGScheduled)), 1);
    EXPECT_EQ(g.ItemNoteIcon(ItemOfKey(g, b, kLGScheduled)), 0);
    // The window is dropped so that the next View() looks for the column anew. The reference g
    // belongs to the old window and must not be used after this, hence g2.
    DropView();

    lg().Execute("ALTER TABLE ClientTransactions DROP COLUMN VLSessionID");
    vl::controls::ctMDay& g2 = *View().ctMDay1;
    EXPECT_FALSE(View().SessionIdColumnExists);
    EXPECT_EQ(g2.ItemNoteIcon(ItemOfKey(g2, a, kLGScheduled)), 0);
    EXPECT_EQ(g2.ItemNoteIcon(ItemOfKey(g2, b, kLGScheduled)), 1) << "without the column the notes text counts";
    // Without the column there is nowhere to store a link, so the command is switched off.
    EXPECT_FALSE(View().mnuSessionNote->isEnabled());
}

}  // namespace
}  // namespace vl::practice::test
