// Loading the week: which rows become items (seven dates, the shown provider in any letter
// case, activities through their attendee row, all-day rows left out), the members of each
// item by the entry's kind, holidays, work-hour shading, the shown hours and the heading.

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctMDay.h"

#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;

// The fixture adds nothing to MultiTest and only gives these tests their group name. The tests
// that use Week() put their rows, settings and expected failures in place before the first call to
// it, because the week they check has to be read with those already there.
class WeekLoadTest : public MultiTest {};

// The date box holds Tuesday March 12, 2024; the five-day week shows Monday 11 to Friday 15,
// and the week read is Monday 11 to Sunday 17.
TEST_F(WeekLoadTest, SevenDatesOfTheShownProviderBecomeItems) {
    // The row dates are offsets from this Monday, so the two edges of the week are tested from
    // both sides: +6 is Sunday March 17 and shown, +7 is March 18 and not, -1 is March 10 and not.
    const QDate monday(2024, 3, 11);
    struct Row {
        const char* what;
        QString clinician;
        QDate date;
        bool shown;
    } rows[] = {
        {"first day", "P1", monday, true},
        {"seventh day", "P1", monday.addDays(6), true},
        {"eighth day", "P1", monday.addDays(7), false},
        {"day before", "P1", monday.addDays(-1), false},
        {"other provider", "P2", monday, false},
        {"id in other letter case", "p1", monday.addDays(2), true},
    };
    // Keys are collected in table order, so keys[k] belongs to rows[k] in the checks below.
    QList<std::int32_t> keys;
    for (const Row& r : rows) {
        Entry e;
        e.clinician = r.clinician;
        e.date = r.date;
        e.text = QString::fromLatin1(r.what);
        keys << AddAppt(e);
    }
    // An activity with two attendees, one of them the shown provider: one item.
    Entry act;
    act.clinician = QString::fromLatin1(kActivityClinician);
    act.ncolor = kColorActivity;
    act.patient = vl::db::Value();
    act.text = QStringLiteral("Staff meeting");
    const std::int32_t activity = AddAppt(act);
    AddAttendee(activity, QStringLiteral("P1"));
    AddAttendee(activity, QStringLiteral("P2"));
    // The third attendee row names the shown provider again in lower case. Matching attendees
    // without regard to case finds this activity twice, and it must still give a single item.
    AddAttendee(activity, QStringLiteral("p1"));
    // An all-day row: no item, but its early start widens the shown hours.
    Entry allDay;
    // 420 minutes is 7:00.
    allDay.start = 420;
    allDay.allday = 1;
    const std::int32_t allDayKey = AddAppt(allDay);

    vl::controls::ctMDay& g = *Week().ctMDay1;
    EXPECT_EQ(g.ShownDate(), monday);
    for (int k = 0; k < keys.size(); ++k)
        EXPECT_EQ(ItemsOf(g, keys[k]).size(), rows[k].shown ? 1 : 0) << rows[k].what;
    EXPECT_EQ(ItemsOf(g, activity).size(), 1) << "an activity shows once";
    // Item indexes start at 1, so 0 means that no item carries this key.
    EXPECT_EQ(ItemOf(g, allDayKey), 0);
    EXPECT_EQ(g.ViewStart(), 420);
    EXPECT_EQ(g.ScrollToTime(), 420);
    // Sunday lies outside the five shown columns, yet its item is loaded and keeps its own date.
    EXPECT_EQ(g.ItemDate(ItemOf(g, keys[1])), monday.addDays(6));
    EXPECT_EQ(host().heading, QStringLiteral("Week of March 11, 2024"));
}

TEST_F(WeekLoadTest, ItemMembersFollowTheEntrysKind) {
    struct Case {
        const char* what;
        // An empty value stands for a column without content. The 0 in "checked in" and in
        // "appointment type 0" is a real value that must act like no note and no type.
        vl::db::Value ncolor, appttype, category, noteId, call;
        QString capptNote;
        // An itemCategory of -1 means the item has none. In "category colour" the entry's 65280
        // serves as both colour and category; in "type block" the 255 survives only as category,
        // since the block paint takes over the colour.
        qint64 color, itemCategory;
        bool nameColour;  // the text takes the name colour (hidden with the names)
        // The note icon depends on the second field of capptNote alone: "|bring forms" sets it,
        // while "90834||x" does not, because the text there sits in the third field.
        int statusIcon, noteIcon, sessionIcon;
    } cases[] = {
        {"pending with a note", kColorPending, {}, {}, {}, {}, "90834|bring forms", kColorPending, -1, true, 0, 1, 0},
        {"a note without service", kColorPending, {}, {}, {}, {}, "|bring forms", kColorPending, -1, true, 0, 1, 0},
        {"a service without separator", kColorPending, {}, {}, {}, {}, "90834", kColorPending, -1, true, 0, 0, 0},
        {"empty note, a third field", kColorPending, {}, {}, {}, {}, "90834||x", kColorPending, -1, true, 0, 0, 0},
        {"kept with a session note", kColorKept, {}, {}, 12, {}, "90834|", kColorKept, -1, true, 0, 0, 2},
        {"checked in", kColorCheckedIn, {}, {}, 0, {}, "90834|", kColorCheckedIn, -1, true, 3, 0, 0},
        {"activity", kColorActivity, {}, {}, {}, {}, "", kColorActivity, -1, false, 0, 0, 0},
        {"category colour", 65280, {}, {}, {}, {}, "", 65280, 65280, false, 0, 0, 0},
        {"type block", 255, kApptTypeBlock, {}, {}, {}, "", kPaintTypeBlock, 255, false, 0, 0, 0},
        {"appointment type replaces the category", kColorNoStatus, {}, 7, {}, {}, "90834|", kColorNoStatus, 7, true, 0, 0, 0},
        {"appointment type 0 keeps none", kColorNoStatus, {}, 0, {}, {}, "90834|", kColorNoStatus, -1, true, 0, 0, 0},
    };
    // Must be set before the week loads. With names hidden, an item that shows a name gets the
    // background colour as its text colour, which is how nameColour is checked below.
    State().HidePatientNames = true;
    QList<std::int32_t> keys;
    int minute = 480;
    for (const Case& c : cases) {
        Entry e;
        // Each entry gets its own half hour, the first 8:00 to 8:30 and the eleventh 13:00 to
        // 13:30, so none overlap.
        e.start = minute;
        e.end = minute + 30;
        minute += 30;
        e.ncolor = c.ncolor;
        e.appttype = c.appttype;
        e.category = c.category;
        e.noteId = c.noteId;
        e.capptNote = c.capptNote;
        e.account = QStringLiteral("A-7");
        keys << AddAppt(e);
    }
    vl::controls::ctMDay& g = *Week().ctMDay1;
    for (int k = 0; k < keys.size(); ++k) {
        const Case& c = cases[k];
        const int i = ItemOf(g, keys[k]);
        // A missing item ends the test here, as the member checks that follow need a real index.
        ASSERT_GT(i, 0) << c.what;
        EXPECT_EQ(g.ItemColor(i), c.color) << c.what;
        EXPECT_EQ(g.ItemCategory(i), c.itemCategory) << c.what;
        EXPECT_EQ(g.ItemTextColor(i) == g.ItemBackColor(), c.nameColour) << c.what;
        EXPECT_EQ(g.ItemStatusIcon(i), c.statusIcon) << c.what;
        EXPECT_EQ(g.ItemNoteIcon(i), c.noteIcon) << c.what;
        EXPECT_EQ(g.ItemSessionIcon(i), c.sessionIcon) << c.what;
        // The item data is the note text with patient and account appended, for example
        // "90834|bring forms|PT1|A-7". An empty note still leaves the leading separator:
        // "|PT1|A-7".
        EXPECT_EQ(g.ItemData(i), c.capptNote + QStringLiteral("|PT1|A-7")) << c.what;
    }
}

TEST_F(WeekLoadTest, HolidaysAndWorkHoursAreShadedDayByDay) {
    const QDate monday(2024, 3, 11);
    AddHoliday(QStringLiteral("Founders Day"), monday.addDays(2));
    // A second holiday on the same date must add neither an item nor another shade.
    AddHoliday(QStringLiteral("Second name"), monday.addDays(2));
    AddHoliday(QStringLiteral("Spring Day"), QDate(2019, 3, 15), 1);  // every year
    // Weekdays count from Sunday as 1, so 2 is Monday; the hours are minutes of the day, 540 to
    // 1020. Equal start and end, as in the next row, means a day off.
    AddWorkHours(QStringLiteral("p1"), 2, 540, 1020);                  // Monday 9-17, id in other case
    AddWorkHours(QStringLiteral("P1"), 3, 0, 0);                       // Tuesday off
    AddWorkHours(QStringLiteral("P2"), 5, 0, 0);                       // someone else's Thursday
    vl::controls::ctMDay& g = *Week().ctMDay1;

    QStringList holidays;
    // Holiday items carry the key "0" instead of an appointment key. They run from minute 0 to
    // 1439, the whole day up to 23:59.
    for (int i = 1; i <= g.ItemCount(); ++i)
        if (g.ItemExists(i) && g.ItemKey(i) == QStringLiteral("0")) {
            holidays << g.ItemDate(i).toString(Qt::ISODate) + QLatin1Char(' ') + g.ItemText(i);
            EXPECT_TRUE(g.ItemLocked(i));
            EXPECT_EQ(g.ItemColor(i), kPaintHoliday);
            EXPECT_EQ(g.ItemStart(i), 0);
            EXPECT_EQ(g.ItemEnd(i), 1439);
        }
    EXPECT_EQ(holidays, (QStringList{"2024-03-13 Founders Day", "2024-03-15 Spring Day"}));
    EXPECT_TRUE(g.HolidayFlag());
    EXPECT_EQ(g.DayHeaderColor(), kPaintHoliday);
    // Two holiday days, Monday before 9 and after 17, Tuesday whole.
    EXPECT_EQ(g.ShadeCount(), 5);

    // The next week has neither: the normal header colour is back.
    host().SetCurrentDate(monday.addDays(14));
    // Moving the date does not stand in for a load, so the view is read again here.
    Week().loadmdayview();
    EXPECT_FALSE(g.HolidayFlag());
    EXPECT_EQ(g.DayHeaderColor(), 0x80000018);
    // Work hours repeat by weekday: two shades around Monday's hours and one for Tuesday. The
    // holiday shades are gone.
    EXPECT_EQ(g.ShadeCount(), 2 + 1);
    EXPECT_EQ(host().heading, QStringLiteral("Week of March 25, 2024"));
}

TEST_F(WeekLoadTest, SettingsOfTheOpening) {
    struct Case {
        // An empty string means no preference row is written, and the view then falls back to five
        // columns.
        QString weekCols;
        int timeUnit;
        // The interval is a position in the control's list of steps, not minutes: 5 minutes gives
        // 0, 20 gives 2 and 60 gives 4.
        int columns, interval;
    } cases[] = {{"7", 5, 7, 0}, {"5", 60, 5, 4}, {"", 20, 5, 2}};
    for (const Case& c : cases) {
        // Removes the previous case's row, which would otherwise still set the columns of the
        // third case.
        db().Execute(QStringLiteral("DELETE FROM User_Preferences"));
        if (!c.weekCols.isEmpty()) AddPreference(QStringLiteral("P1"), QStringLiteral("SchedulerGeneral"), QStringLiteral("WeekCols"), c.weekCols);
        State().TimeUnit = static_cast<std::int16_t>(c.timeUnit);
        // A new view for each case, because these settings are checked as they stand right after
        // Load.
        frmweekv view(host());
        view.Load();
        EXPECT_EQ(view.ctMDay1->Columns(), c.columns) << c.weekCols.toStdString();
        EXPECT_EQ(view.ctMDay1->TimeInterval(), c.interval) << c.timeUnit;
    }
}

TEST_F(WeekLoadTest, AFailedReadIsReportedAndTheHeadingStillWritten) {
    AddAppt(Entry{});
    // Armed before Week() is first called, since that call performs the read. The failure hits one
    // matching statement only, so the later retry can read the appointments.
    vl::db::FailNextStatement(QStringLiteral("FROM appointments a"), QStringLiteral("57014"), QStringLiteral("canceling statement"));
    ui().ExpectMessage(QStringLiteral("Error loading appointments. canceling statement"), QStringLiteral("Error"), vl::ui::vbOK);
    vl::controls::ctMDay& g = *Week().ctMDay1;
    EXPECT_EQ(Shown(g), 0);
    EXPECT_TRUE(g.ReadOnly()) << "a week that could not be read cannot be booked into";
    EXPECT_FALSE(g.Notice().isEmpty());
    EXPECT_EQ(host().heading, QStringLiteral("Week of March 11, 2024"));

    vl::db::FailNextStatement(QStringLiteral("FROM ProvSched"));
    ui().ExpectMessage(QStringLiteral("Error loading work schedule. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    // The retry reads the appointments successfully and fails on the work schedule. That failure
    // is reported but, unlike the first, leaves the week open for booking and shows no notice.
    Week().ctMDay1_MouseUp(1);  // a click on the notice tries again
    EXPECT_EQ(Shown(g), 1) << "the entries stay when only the work schedule fails";
    EXPECT_TRUE(g.Notice().isEmpty());
    EXPECT_FALSE(g.ReadOnly());
}

}  // namespace
}  // namespace vl::views::multi::test
