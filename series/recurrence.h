#pragma once
// The recurrence pattern of the series dialog and its date rules: whether a day belongs to
// the series, the walk that lists the series' dates, the end date of a counted series and
// the check of a pattern before anything is written. Nothing here touches the database.
//
// Weekdays count from Sunday (1 Sunday ... 7 Saturday), weeks begin on Sunday, and dates are
// whole days (QDate), so a change of daylight-saving time never moves or drops a date.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace vl::series {

enum RecrPatternKind { kDaily = 0, kWeekly = 1, kMonthly = 2, kYearly = 3 };

// The walk never looks further than this many days after the start.
inline constexpr int kMaxSeriesDays = 5000;

struct RecurrencePattern {
    QDate SeriesStart;          // invalid: none
    int RecrPattern = kDaily;

    int RecrDailyDays = 0;
    bool RecrDailyWeekdayInd = false;

    int RecrWeeklyWeeks = 0;
    // Index 1 Sunday ... 7 Saturday; index 0 unused.
    std::array<bool, 8> RecrWeeklyDay{};

    bool RecrMonthlyScaleInd = false;  // true: the Nth weekday form
    int RecrMonthlyDay = 0;
    int RecrMonthlyMonths = 0;
    int RecrMonthlyScale = 0;    // 1 First ... 4 Fourth, 5 Last
    int RecrMonthlyWeekday = 0;  // 1 Sunday ... 7 Saturday

    bool RecrYearlyScaleInd = false;
    int RecrYearlyMonth = 0;
    int RecrYearlyDay = 0;
    int RecrYearlyScale = 0;
    int RecrYearlyWeekday = 0;

    bool EndAfterCount = true;  // "End After" chosen (false: "End On")
    int RecrMaxEvents = 0;      // 0: no count
    QDate SeriesEnd;            // invalid: none

    bool DatesReady = false;
};

// 1 Sunday ... 7 Saturday.
int WeekdayNumber(const QDate& date);
// The day of the month modulo 7, with 0 read as 7.
int GetDayInMonthWeek(const QDate& date);

// The date rule. An interval below 1 matches no date.
bool IsDateInSeries(const RecurrencePattern& p, const QDate& date);

struct DateStream {
    std::vector<QDate> dates;  // ascending
    // The walk stopped at the day bound while the count or the end date asked for more.
    bool cutShort = false;
};
DateStream BRGetDateStream(const RecurrencePattern& p);

// "End After": SeriesEnd becomes the last of the counted dates (none when there are none);
// any end date from before is dropped first.
void SetEndDateFromMaxEvents(RecurrencePattern& p);

// The finding lines of the check, in the order they are shown ("   Start Date", ...). A field
// the dialog could not read arrives as 0 or no date and so gives its own finding.
QStringList ValidationFindings(const RecurrencePattern& p);
// The one message of the check: "Please enter the following information: ", two line feeds,
// then the findings one a line, every line but the last ending with a comma.
QString ValidationMessage(const QStringList& findings);

// A sample-dates line: "ddd mm/dd/yyyy" for month-day-year, "ddd dd/mm/yyyy" otherwise.
QString SampleDateText(const QDate& date, int dateOrder);

inline const QString kFindingStart = QStringLiteral("   Start Date");
inline const QString kFindingEnd = QStringLiteral("   End Date or Number of Occurrences");
inline const QString kFindingPattern = QStringLiteral("   Invalid Recurrance Pattern");

}  // namespace vl::series
