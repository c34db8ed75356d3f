// The series' date rules: weekday numbers, the days that belong to a pattern, the walk over
// its dates and a counted series' end.
#include "series/recurrence.h"

#include <QLocale>

namespace vl::series {

// Tests one day at a time whether it belongs to a recurrence pattern, and derives the date list
// and the counted end from that test. BRGetDateStream walks forward from SeriesStart and keeps
// each day IsDateInSeries accepts; SetEndDateFromMaxEvents runs the same walk to turn a count into
// an end date. IsDateInSeries rejects every date until DatesReady is set, so set it before either
// walk. ValidationFindings reads the fields on its own and does not look at DatesReady.
int WeekdayNumber(const QDate& date) {
    // Qt counts Monday 1 ... Sunday 7.
    return date.dayOfWeek() % 7 + 1;
}

// The place of the day within its run of seven from the 1st: the 14th gives 7, the 15th gives 1.
int GetDayInMonthWeek(const QDate& date) {
    const int r = date.day() % 7;
    return r == 0 ? 7 : r;
}

namespace {

// The Nth (1-4) or last (5) weekday test of the monthly and yearly weekday forms.
bool MatchesScale(const QDate& d, int scale, int weekday) {
    if (WeekdayNumber(d) != weekday) return false;
    // The last such weekday is the one whose next week falls in another month: Monday 2024-03-25
    // plus 7 is April 1.
    if (scale == 5) return d.addDays(7).month() != d.month();
    if (scale < 1 || scale > 4) return false;
    // Scale 2 on the 12th: 7 + 5 = 12, a match. On the 19th the sum is again 12, so it fails.
    return d.day() == (scale - 1) * 7 + GetDayInMonthWeek(d);
}

QDate SundayOfWeek(const QDate& d) {
    return d.addDays(-(WeekdayNumber(d) - 1));
}

}  // namespace

bool IsDateInSeries(const RecurrencePattern& p, const QDate& d) {
    if (!p.DatesReady || !d.isValid() || !p.SeriesStart.isValid()) return false;
    // Without an end date the day is its own upper limit, so only the start bounds it.
    const QDate upper = p.SeriesEnd.isValid() ? p.SeriesEnd : d;
    if (d < p.SeriesStart || d > upper) return false;

    switch (p.RecrPattern) {
    case kDaily:
        if (p.RecrDailyWeekdayInd) {
            const int w = WeekdayNumber(d);
            return w != 1 && w != 7;
        }
        if (p.RecrDailyDays < 1) return false;
        return p.SeriesStart.daysTo(d) % p.RecrDailyDays == 0;
    case kWeekly: {
        if (p.RecrWeeklyWeeks < 1) return false;
        // Weeks are counted between Sundays, not from the start day. With a start on Wednesday
        // 2024-03-06 and an interval of 2, Monday the 11th is in week 1 and skipped; Monday the
        // 18th is in week 2.
        const qint64 weeks = SundayOfWeek(p.SeriesStart).daysTo(SundayOfWeek(d)) / 7;
        if (weeks % p.RecrWeeklyWeeks != 0) return false;
        return p.RecrWeeklyDay[static_cast<std::size_t>(WeekdayNumber(d))];
    }
    case kMonthly: {
        if (p.RecrMonthlyMonths < 1) return false;
        const int months = (d.year() - p.SeriesStart.year()) * 12 + (d.month() - p.SeriesStart.month());
        if (months % p.RecrMonthlyMonths != 0) return false;
        // A month without this day has no date: day 31 skips April instead of moving to the 30th.
        if (!p.RecrMonthlyScaleInd) return d.day() == p.RecrMonthlyDay;
        return MatchesScale(d, p.RecrMonthlyScale, p.RecrMonthlyWeekday);
    }
    case kYearly:
        if (d.month() != p.RecrYearlyMonth) return false;
        if (!p.RecrYearlyScaleInd) return d.day() == p.RecrYearlyDay;
        return MatchesScale(d, p.RecrYearlyScale, p.RecrYearlyWeekday);
    default:
        return false;
    }
}

DateStream BRGetDateStream(const RecurrencePattern& p) {
    DateStream out;
    if (!p.SeriesStart.isValid()) return out;
    // Both ends are tested, so a pattern that matches nothing costs at most 5001 steps.
    const QDate last = p.SeriesStart.addDays(kMaxSeriesDays);
    for (QDate d = p.SeriesStart; d <= last; d = d.addDays(1)) {
        if (IsDateInSeries(p, d)) {
            out.dates.push_back(d);
            if (p.RecrMaxEvents > 0 && static_cast<int>(out.dates.size()) >= p.RecrMaxEvents) {
                break;
            }
        }
        if (p.SeriesEnd.isValid() && d >= p.SeriesEnd) break;
    }
    // The bound stopped the walk before the count or the end date did.
    const bool countShort = p.RecrMaxEvents > 0 && static_cast<int>(out.dates.size()) < p.RecrMaxEvents;
    const bool endBeyond = p.SeriesEnd.isValid() && p.SeriesEnd > last;
    // A walk that found no date is not reported as cut short.
    out.cutShort = !out.dates.empty() && (countShort || endBeyond);
    return out;
}

void SetEndDateFromMaxEvents(RecurrencePattern& p) {
    // Cleared before the walk, which would otherwise stop at the old end date.
    p.SeriesEnd = QDate();
    if (!p.EndAfterCount || p.RecrMaxEvents < 1) return;
    const DateStream s = BRGetDateStream(p);
    if (!s.dates.empty()) p.SeriesEnd = s.dates.back();
}

QStringList ValidationFindings(const RecurrencePattern& p) {
    QStringList f;
    if (!p.SeriesStart.isValid()) f << kFindingStart;
    // Only the chosen way of ending is checked; the other field may hold anything.
    if (p.EndAfterCount) {
        if (p.RecrMaxEvents < 1) f << kFindingEnd;
    } else if (!p.SeriesEnd.isValid() || (p.SeriesStart.isValid() && p.SeriesEnd < p.SeriesStart)) {
        f << kFindingEnd;
    }
    switch (p.RecrPattern) {
    case kDaily:
        if (!p.RecrDailyWeekdayInd && p.RecrDailyDays < 1) f << kFindingPattern;
        break;
    case kWeekly: {
        if (p.RecrWeeklyWeeks < 1) f << kFindingPattern;
        bool any = false;
        for (int w = 1; w <= 7; ++w) any = any || p.RecrWeeklyDay[static_cast<std::size_t>(w)];
        if (!any) f << kFindingPattern;
        break;
    }
    case kMonthly:
        if (p.RecrMonthlyMonths < 1) f << kFindingPattern;
        if (p.RecrMonthlyScaleInd) {
            if (p.RecrMonthlyScale < 1) f << kFindingPattern;
            if (p.RecrMonthlyWeekday < 1) f << kFindingPattern;
        } else if (p.RecrMonthlyDay < 1) {
            f << kFindingPattern;
        }
        break;
    case kYearly:
        if (p.RecrYearlyMonth < 1) f << kFindingPattern;
        if (p.RecrYearlyScaleInd) {
            if (p.RecrYearlyScale < 1) f << kFindingPattern;
            if (p.RecrYearlyWeekday < 1) f << kFindingPattern;
        } else if (p.RecrYearlyDay < 1) {
            f << kFindingPattern;
        }
        break;
    default:
        f << kFindingPattern;
    }
    return f;
}

QString ValidationMessage(const QStringList& findings) {
    return QStringLiteral("Please enter the following information: \n\n") + findings.join(QStringLiteral(",\n"));
}

QString SampleDateText(const QDate& date, int dateOrder) {
    const QLocale c = QLocale::c();
    // The C locale keeps the day names English whatever the user's language is.
    return c.toString(date, dateOrder == 0 ? QStringLiteral("ddd MM/dd/yyyy") : QStringLiteral("ddd dd/MM/yyyy"));
}

}  // namespace vl::series
