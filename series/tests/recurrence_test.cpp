// The date rules against expected date lists.
#include "series/recurrence.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace vl::series {
namespace {

// Runs recurrence patterns through the date rules and compares the outcome with hand-written date
// lists, findings and message texts. Base supplies a pattern with a start date and the ready flag
// set, each case fills in the rest, and BRGetDateStream turns it into dates plus a cutShort flag.
// Weekdays are numbered from 1 for Sunday to 7 for Saturday, so RecrWeeklyDay[2] is Monday. One
// test lets SetEndDateFromMaxEvents write SeriesEnd into the pattern before the dates are read,
// and the validation test alters a sound weekly pattern case by case.
QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Sets only what nearly every case shares. Cases that give just RecrMaxEvents rely on the struct's
// own default for ending after a count, and cases that name no RecrPattern rely on its default
// acting as daily, so changing either default breaks them.
RecurrencePattern Base(const QDate& start) {
    RecurrencePattern p;
    p.SeriesStart = start;
    p.DatesReady = true;
    return p;
}

// One row of the date table. The pattern is a function so that each row can fill in its fields one
// by one; the name is printed when the row fails.
struct Case {
    const char* name;
    std::function<RecurrencePattern()> pattern;
    std::vector<QDate> expected;
};

// Joins the dates as ISO text, so that a failed comparison shows readable dates.
std::string Text(const std::vector<QDate>& dates) {
    std::string s;
    for (const QDate& d : dates) s += d.toString(Qt::ISODate).toStdString() + " ";
    return s;
}

TEST(Recurrence, DateListsOfPatterns) {
    const std::vector<Case> cases = {
        {"daily every 3 days from a Monday",
         [] { auto p = Base(D(2024, 3, 4)); p.RecrPattern = kDaily; p.RecrDailyDays = 3; p.RecrMaxEvents = 4; return p; },
         {D(2024, 3, 4), D(2024, 3, 7), D(2024, 3, 10), D(2024, 3, 13)}},
        {"every weekday from a Saturday starts on Monday",
         [] { auto p = Base(D(2024, 3, 9)); p.RecrDailyWeekdayInd = true; p.RecrMaxEvents = 6; return p; },
         {D(2024, 3, 11), D(2024, 3, 12), D(2024, 3, 13), D(2024, 3, 14), D(2024, 3, 15), D(2024, 3, 18)}},
        {"weekly every 2 weeks on Thursday from a Wednesday",
         [] { auto p = Base(D(2024, 3, 6)); p.RecrPattern = kWeekly; p.RecrWeeklyWeeks = 2; p.RecrWeeklyDay[5] = true;
              // The weeks are counted from the week of the start: 6 March lies in the week of 3
              // March, its Thursday is the 7th, and two weeks on come the 21st and 4 April.
              p.RecrMaxEvents = 3; return p; },
         {D(2024, 3, 7), D(2024, 3, 21), D(2024, 4, 4)}},
        {"weekly on Monday from a Wednesday: the start week's Monday lies before the start",
         [] { auto p = Base(D(2024, 3, 6)); p.RecrPattern = kWeekly; p.RecrWeeklyWeeks = 1; p.RecrWeeklyDay[2] = true;
              // Monday 4 March is dropped because it precedes the start, and it does not use up
              // one of the two events: the count begins with 11 March.
              p.RecrMaxEvents = 2; return p; },
         {D(2024, 3, 11), D(2024, 3, 18)}},
        {"weekly on Sunday every 2 weeks: Sunday opens a week",
         [] { auto p = Base(D(2024, 3, 9)); p.RecrPattern = kWeekly; p.RecrWeeklyWeeks = 2; p.RecrWeeklyDay[1] = true;
              // Saturday 9 March closes the week that began on Sunday the 3rd. That Sunday is
              // before the start, so the first date is two weeks after it, the 17th. If weeks
              // began on Monday, the result would be 10 and 24 March.
              p.RecrMaxEvents = 2; return p; },
         {D(2024, 3, 17), D(2024, 3, 31)}},
        {"monthly day 31 skips the shorter months",
         [] { auto p = Base(D(2024, 1, 15)); p.RecrPattern = kMonthly; p.RecrMonthlyDay = 31; p.RecrMonthlyMonths = 1;
              // A month without the day is passed over rather than clamped to its last day, and it
              // does not count as an event: four dates need the seven months January to July.
              p.RecrMaxEvents = 4; return p; },
         {D(2024, 1, 31), D(2024, 3, 31), D(2024, 5, 31), D(2024, 7, 31)}},
        {"monthly every 2 months from 31 January counts months, not days",
         [] { auto p = Base(D(2024, 1, 31)); p.RecrPattern = kMonthly; p.RecrMonthlyDay = 1; p.RecrMonthlyMonths = 2;
              // January's day 1 is before the start, so the step of two months leads to March.
              // Adding days to 31 January, or moving that date on by months, could land elsewhere.
              p.RecrMaxEvents = 3; return p; },
         {D(2024, 3, 1), D(2024, 5, 1), D(2024, 7, 1)}},
        {"monthly on the second Tuesday",
         [] { auto p = Base(D(2024, 1, 1)); p.RecrPattern = kMonthly; p.RecrMonthlyScaleInd = true; p.RecrMonthlyScale = 2;
              // Weekday 3 is Tuesday and scale 2 means its second occurrence, which falls on days
              // 8 to 14 of a month.
              p.RecrMonthlyWeekday = 3; p.RecrMonthlyMonths = 1; p.RecrMaxEvents = 3; return p; },
         {D(2024, 1, 9), D(2024, 2, 13), D(2024, 3, 12)}},
        {"monthly on the last Friday, also a fifth Friday",
         [] { auto p = Base(D(2024, 1, 1)); p.RecrPattern = kMonthly; p.RecrMonthlyScaleInd = true; p.RecrMonthlyScale = 5;
              // Scale 5 means the last one, whether it is the fourth or the fifth: January has
              // Fridays on 5, 12, 19 and 26, while March also has one on the 29th.
              p.RecrMonthlyWeekday = 6; p.RecrMonthlyMonths = 1; p.RecrMaxEvents = 4; return p; },
         {D(2024, 1, 26), D(2024, 2, 23), D(2024, 3, 29), D(2024, 4, 26)}},
        {"monthly on the fourth Friday never takes a fifth one",
         [] { auto p = Base(D(2024, 3, 1)); p.RecrPattern = kMonthly; p.RecrMonthlyScaleInd = true; p.RecrMonthlyScale = 4;
              // March 2024 has Fridays on 1, 8, 15, 22 and 29. Scale 4 must stop at the 22nd,
              // which keeps it distinct from scale 5.
              p.RecrMonthlyWeekday = 6; p.RecrMonthlyMonths = 1; p.RecrMaxEvents = 2; return p; },
         {D(2024, 3, 22), D(2024, 4, 26)}},
        {"monthly on the last day: day 30 misses February",
         [] { auto p = Base(D(2024, 1, 1)); p.RecrPattern = kMonthly; p.RecrMonthlyDay = 30; p.RecrMonthlyMonths = 1;
              // Here the end date closes the series instead of a count, and 30 April is itself an
              // occurrence, so it is still included.
              p.SeriesEnd = D(2024, 4, 30); p.EndAfterCount = false; return p; },
         {D(2024, 1, 30), D(2024, 3, 30), D(2024, 4, 30)}},
        {"yearly on 29 February only in leap years",
         [] { auto p = Base(D(2023, 1, 1)); p.RecrPattern = kYearly; p.RecrYearlyMonth = 2; p.RecrYearlyDay = 29;
              // 2023 has no 29 February, so the first date comes in the year after the start. The
              // years between leap years give nothing and do not use up the count.
              p.RecrMaxEvents = 3; return p; },
         {D(2024, 2, 29), D(2028, 2, 29), D(2032, 2, 29)}},
        {"yearly on the first Monday of September",
         [] { auto p = Base(D(2024, 1, 1)); p.RecrPattern = kYearly; p.RecrYearlyScaleInd = true; p.RecrYearlyScale = 1;
              // The date moves within days 1 to 7 as the years shift the weekday: 2, 1 and 7
              // September.
              p.RecrYearlyWeekday = 2; p.RecrYearlyMonth = 9; p.RecrMaxEvents = 3; return p; },
         {D(2024, 9, 2), D(2025, 9, 1), D(2026, 9, 7)}},
        {"end on an occurrence keeps it as the last date",
         [] { auto p = Base(D(2024, 3, 4)); p.RecrPattern = kDaily; p.RecrDailyDays = 2; p.EndAfterCount = false;
              p.SeriesEnd = D(2024, 3, 8); return p; },
         {D(2024, 3, 4), D(2024, 3, 6), D(2024, 3, 8)}},
        {"end on a day that is no occurrence stops before it",
         [] { auto p = Base(D(2024, 3, 4)); p.RecrPattern = kDaily; p.RecrDailyDays = 2; p.EndAfterCount = false;
              // The next step after 8 March would be the 10th, past the end on the 9th, so the
              // list matches that of the case above.
              p.SeriesEnd = D(2024, 3, 9); return p; },
         {D(2024, 3, 4), D(2024, 3, 6), D(2024, 3, 8)}},
        {"daily across the spring daylight-saving change",
         [] { auto p = Base(D(2024, 3, 9)); p.RecrPattern = kDaily; p.RecrDailyDays = 1; p.RecrMaxEvents = 3; return p; },
         {D(2024, 3, 9), D(2024, 3, 10), D(2024, 3, 11)}},
        {"weekly across the autumn daylight-saving change",
         [] { auto p = Base(D(2024, 10, 27)); p.RecrPattern = kWeekly; p.RecrWeeklyWeeks = 1; p.RecrWeeklyDay[1] = true;
              p.RecrMaxEvents = 3; return p; },
         {D(2024, 10, 27), D(2024, 11, 3), D(2024, 11, 10)}},
        {"an interval of 0 gives no date",
         [] { auto p = Base(D(2024, 3, 4)); p.RecrPattern = kDaily; p.RecrDailyDays = 0; p.RecrMaxEvents = 3; return p; },
         {}},
        {"a negative week interval gives no date",
         [] { auto p = Base(D(2024, 3, 4)); p.RecrPattern = kWeekly; p.RecrWeeklyWeeks = -1; p.RecrWeeklyDay[2] = true;
              // With a negative step the walk would move backwards, so an empty list is expected
              // here, just as for an interval of 0.
              p.RecrMaxEvents = 3; return p; },
         {}},
        {"a weekly pattern without a weekday gives no date",
         [] { auto p = Base(D(2024, 3, 4)); p.RecrPattern = kWeekly; p.RecrWeeklyWeeks = 1; p.RecrMaxEvents = 3; return p; },
         {}},
        {"day 40 never occurs",
         [] { auto p = Base(D(2024, 3, 4)); p.RecrPattern = kMonthly; p.RecrMonthlyDay = 40; p.RecrMonthlyMonths = 1;
              // The day is out of range for every month. The result must be empty and, as the loop
              // below checks, must not be flagged as cut short.
              p.RecrMaxEvents = 3; return p; },
         {}},
        {"dates are not ready before the dialog's first command",
         [] { auto p = Base(D(2024, 3, 4)); p.DatesReady = false; p.RecrDailyDays = 1; p.RecrMaxEvents = 3; return p; },
         {}},
    };
    // Whole days do not care about the zone; pin one with daylight-saving changes anyway.
    qputenv("TZ", "America/New_York");
    for (const Case& c : cases) {
        const DateStream s = BRGetDateStream(c.pattern());
        EXPECT_EQ(Text(s.dates), Text(c.expected)) << c.name;
        // Holds for the empty lists too: a pattern that yields nothing is not reported as one that
        // ran into the day bound.
        EXPECT_FALSE(s.cutShort) << c.name;
    }
}

TEST(Recurrence, CountSetsTheEndDateAndTheDayBoundIsReported) {
    auto p = Base(D(2024, 3, 4));
    p.RecrPattern = kWeekly;
    p.RecrWeeklyWeeks = 1;
    p.RecrWeeklyDay[2] = true;
    // The count must win over this stale date: SetEndDateFromMaxEvents replaces it with the fifth
    // Monday, counting 4, 11, 18 and 25 March and 1 April.
    p.SeriesEnd = D(2030, 1, 1);  // left from an earlier "End On"
    p.RecrMaxEvents = 5;
    SetEndDateFromMaxEvents(p);
    EXPECT_EQ(p.SeriesEnd, D(2024, 4, 1));
    EXPECT_EQ(BRGetDateStream(p).dates.size(), 5u);

    // 1000 Mondays reach beyond 5000 days: the walk stops at the bound and says so.
    p.RecrMaxEvents = 1000;
    SetEndDateFromMaxEvents(p);
    const DateStream s = BRGetDateStream(p);
    EXPECT_TRUE(s.cutShort);
    // Mondays fall on days 0, 7, 14 and so on up to 4998 after the start, which is 714 steps plus
    // the start itself. The next one, day 5005, is past the bound.
    EXPECT_EQ(s.dates.size(), 715u);
    EXPECT_LE(s.dates.back(), D(2024, 3, 4).addDays(kMaxSeriesDays));

    // An end date beyond the bound is cut short too; one inside is not.
    auto daily = Base(D(2024, 1, 1));
    daily.RecrDailyDays = 1;
    daily.EndAfterCount = false;
    // This lies 5844 days after the start. Daily dates from day 0 through day 5000 make 5001, so
    // the bound itself is inclusive.
    daily.SeriesEnd = D(2040, 1, 1);
    EXPECT_TRUE(BRGetDateStream(daily).cutShort);
    EXPECT_EQ(BRGetDateStream(daily).dates.size(), 5001u);
    daily.SeriesEnd = D(2024, 1, 10);
    EXPECT_FALSE(BRGetDateStream(daily).cutShort);
}

// The value is the place within the seven-day block counted from the 1st, not the weekday: (31 -
// 1) % 7 + 1 = 3, although 31 March 2024 is a Sunday.
TEST(Recurrence, DayInMonthWeek) {
    const std::vector<std::pair<int, int>> cases = {{1, 1}, {7, 7}, {8, 1}, {14, 7}, {15, 1}, {28, 7}, {29, 1}, {31, 3}};
    for (const auto& [day, expected] : cases) EXPECT_EQ(GetDayInMonthWeek(D(2024, 3, day)), expected) << day;
    // Qt numbers Monday 1 and Sunday 7, so the two ends of the week show that the number is
    // converted.
    EXPECT_EQ(WeekdayNumber(D(2024, 3, 10)), 1);  // Sunday
    EXPECT_EQ(WeekdayNumber(D(2024, 3, 16)), 7);  // Saturday
}

TEST(Recurrence, ValidationFindings) {
    // Each case holds only its change to a sound pattern, so a finding can be traced to that
    // change.
    struct V {
        const char* name;
        std::function<void(RecurrencePattern&)> change;
        QStringList expected;
    };
    // Findings are listed in order and repeated: two wrong monthly fields give kFindingPattern
    // twice. Only the fields of the chosen pattern and end option matter, which is why a daily
    // interval of 0 passes once RecrDailyWeekdayInd is set.
    const std::vector<V> cases = {
        {"a sound weekly pattern", [](RecurrencePattern&) {}, {}},
        {"no start and no count", [](RecurrencePattern& p) { p.SeriesStart = QDate(); p.RecrMaxEvents = 0; },
         {kFindingStart, kFindingEnd}},
        {"a negative count", [](RecurrencePattern& p) { p.RecrMaxEvents = -3; }, {kFindingEnd}},
        {"an end date before the start",
         [](RecurrencePattern& p) { p.EndAfterCount = false; p.RecrMaxEvents = 0; p.SeriesEnd = D(2024, 3, 1); },
         {kFindingEnd}},
        {"End On without a date", [](RecurrencePattern& p) { p.EndAfterCount = false; p.RecrMaxEvents = 0; },
         {kFindingEnd}},
        {"weekly without a weekday", [](RecurrencePattern& p) { p.RecrWeeklyDay = {}; }, {kFindingPattern}},
        {"weekly every 0 weeks", [](RecurrencePattern& p) { p.RecrWeeklyWeeks = 0; }, {kFindingPattern}},
        {"monthly with months 0 and day 0",
         [](RecurrencePattern& p) { p.RecrPattern = kMonthly; p.RecrMonthlyMonths = 0; p.RecrMonthlyDay = 0; },
         {kFindingPattern, kFindingPattern}},
        {"monthly weekday form without scale and weekday",
         [](RecurrencePattern& p) { p.RecrPattern = kMonthly; p.RecrMonthlyMonths = 1; p.RecrMonthlyScaleInd = true; },
         {kFindingPattern, kFindingPattern}},
        {"yearly without a month", [](RecurrencePattern& p) { p.RecrPattern = kYearly; p.RecrYearlyDay = 3; },
         {kFindingPattern}},
        {"daily every 0 days", [](RecurrencePattern& p) { p.RecrPattern = kDaily; p.RecrDailyDays = 0; }, {kFindingPattern}},
        {"every weekday needs no interval",
         [](RecurrencePattern& p) { p.RecrPattern = kDaily; p.RecrDailyDays = 0; p.RecrDailyWeekdayInd = true; }, {}},
    };
    // A fresh pattern is built per case, every Monday for two dates, so no change carries over to
    // the next one.
    for (const V& c : cases) {
        auto p = Base(D(2024, 3, 4));
        p.RecrPattern = kWeekly;
        p.RecrWeeklyWeeks = 1;
        p.RecrWeeklyDay[2] = true;
        p.RecrMaxEvents = 2;
        c.change(p);
        EXPECT_EQ(ValidationFindings(p), c.expected) << c.name;
    }
    EXPECT_EQ(ValidationMessage({kFindingStart, kFindingEnd}),
              QStringLiteral("Please enter the following information: \n\n   Start Date,\n   End Date or Number of Occurrences"));
}

// The 5th of March tells day from month. Order 0 puts the month first, while 1 and 2 both give
// day, month, year; the weekday leads in each.
TEST(Recurrence, SampleDateTextFollowsTheDateOrder) {
    EXPECT_EQ(SampleDateText(D(2024, 3, 5), 0), QStringLiteral("Tue 03/05/2024"));
    EXPECT_EQ(SampleDateText(D(2024, 3, 5), 1), QStringLiteral("Tue 05/03/2024"));
    EXPECT_EQ(SampleDateText(D(2024, 3, 5), 2), QStringLiteral("Tue 05/03/2024"));
}

}  // namespace
}  // namespace vl::series
