// Reading the Ledgora recurring-event patterns and their exceptions, each kind in one query,
// and answering per day whether a pattern falls on it for a provider.
#include "practice/RecurringEvent.h"

#include <QStringList>

namespace vl::practice {

namespace {

// Reads a pattern column; a Null the pattern needs makes the pattern unusable.
int Need(const vl::db::Recordset& rs, const char* column, QString& problem) {
    const vl::db::Value& v = rs.Field(QString::fromLatin1(column));
    if (v.isNull()) {
        // Only the first problem is kept, so the message names the first column that failed. The 0
        // returned is a filler; the non-empty problem is what keeps the pattern from being used.
        if (problem.isEmpty()) problem = QStringLiteral("%1 is empty").arg(QString::fromLatin1(column));
        return 0;
    }
    return static_cast<int>(v.toInt());
}

// Indicator columns count only when they hold 1; Null is "not set".
bool Ind(const vl::db::Recordset& rs, const char* column) {
    const vl::db::Value& v = rs.Field(QString::fromLatin1(column));
    return !v.isNull() && v.toInt() == 1;
}

// Checks that an interval is at least 1. It does nothing once a problem is set: a Null
// RecrDailyDays arrives here as 0 but stays reported as "RecrDailyDays is empty", not as
// "RecrDailyDays is 0, below 1".
void NeedInterval(int value, const char* column, QString& problem) {
    if (problem.isEmpty() && value < 1)
        problem = QStringLiteral("%1 is %2, below 1").arg(QString::fromLatin1(column)).arg(value);
}

}  // namespace

// Fills a local pattern from the columns its kind uses and stores it at the end, replacing the
// whole of Pattern. SetRange must therefore come after this call, or the series dates are lost. A
// bad row does not throw for a Null or a low interval: Found becomes true, Problem holds the
// reason, and IsDateInSeries then answers false for every day.
void RecurringEvent::LoadRow(const vl::db::Recordset& rs) {
    using namespace vl::series;
    RecrId = static_cast<std::int32_t>(rs.Int("RecrId"));
    Found = true;
    Problem.clear();
    RecurrencePattern p;
    p.DatesReady = true;
    p.RecrPattern = Need(rs, "RecrPattern", Problem);
    switch (p.RecrPattern) {
    case kDaily:
        p.RecrDailyWeekdayInd = Ind(rs, "RecrDailyWeekdayInd");
        // With the weekday flag set, the day interval plays no part, so a Null in RecrDailyDays
        // does not spoil the pattern.
        if (!p.RecrDailyWeekdayInd) {
            p.RecrDailyDays = Need(rs, "RecrDailyDays", Problem);
            NeedInterval(p.RecrDailyDays, "RecrDailyDays", Problem);
        }
        break;
    case kWeekly:
        p.RecrWeeklyWeeks = Need(rs, "RecrWeeklyWeeks", Problem);
        NeedInterval(p.RecrWeeklyWeeks, "RecrWeeklyWeeks", Problem);
        // The slots run from 1 for Sunday to 7 for Saturday; slot 0 is not filled.
        p.RecrWeeklyDay[1] = Ind(rs, "RecrWeeklySunInd");
        p.RecrWeeklyDay[2] = Ind(rs, "RecrWeeklyMonInd");
        p.RecrWeeklyDay[3] = Ind(rs, "RecrWeeklyTueInd");
        p.RecrWeeklyDay[4] = Ind(rs, "RecrWeeklyWedInd");
        p.RecrWeeklyDay[5] = Ind(rs, "RecrWeeklyThuInd");
        p.RecrWeeklyDay[6] = Ind(rs, "RecrWeeklyFriInd");
        p.RecrWeeklyDay[7] = Ind(rs, "RecrWeeklySatInd");
        break;
    case kMonthly:
        p.RecrMonthlyScaleInd = Ind(rs, "RecrMonthlyScaleInd");
        p.RecrMonthlyMonths = Need(rs, "RecrMonthlyMonths", Problem);
        NeedInterval(p.RecrMonthlyMonths, "RecrMonthlyMonths", Problem);
        // Only the columns of the chosen form are required; those of the other form may be Null.
        // The yearly case works the same way.
        if (p.RecrMonthlyScaleInd) {
            p.RecrMonthlyScale = Need(rs, "RecrMonthlyScale", Problem);
            p.RecrMonthlyWeekday = Need(rs, "RecrMonthlyWeekday", Problem);
        } else {
            p.RecrMonthlyDay = Need(rs, "RecrMonthlyDay", Problem);
        }
        break;
    case kYearly:
        p.RecrYearlyScaleInd = Ind(rs, "RecrYearlyScaleInd");
        p.RecrYearlyMonth = Need(rs, "RecrYearlyMonth", Problem);
        if (p.RecrYearlyScaleInd) {
            p.RecrYearlyScale = Need(rs, "RecrYearlyScale", Problem);
            p.RecrYearlyWeekday = Need(rs, "RecrYearlyWeekday", Problem);
        } else {
            p.RecrYearlyDay = Need(rs, "RecrYearlyDay", Problem);
        }
        break;
    default:
        // A Null RecrPattern that ends up here keeps its earlier message, "RecrPattern is empty".
        if (Problem.isEmpty()) Problem = QStringLiteral("RecrPattern %1 is no known pattern").arg(p.RecrPattern);
        break;
    }
    const vl::db::Value& max = rs.Field(QStringLiteral("RecrMaxEvents"));
    RecrMaxEvents = max.isNull() ? 0 : static_cast<int>(max.toInt());
    Pattern = p;
}

// Sets the range on the event and on its pattern together, since IsDateInSeries reads both. Until
// this is called with a valid first day, the event occurs on no day.
void RecurringEvent::SetRange(const QDate& first, const QDate& last) {
    EventStart = first;
    EventEnd = last;
    Pattern.SeriesStart = first;
    Pattern.SeriesEnd = last;
    // The Ledgora calendar keeps the count without applying it: without an end date the
    // event goes on for ever, and the shown days bound what is drawn.
    Pattern.RecrMaxEvents = 0;
}

// Goes from the cheapest test to the dearest: usable pattern, end date, the series' date rule,
// then the exceptions. The exceptions must be those of this event, because their ids are not
// checked here.
bool RecurringEvent::IsDateInSeries(const QDate& day, std::int32_t provId,
                                    const std::vector<RecurrenceException>& exceptions) const {
    if (!Found || !Problem.isEmpty() || !EventStart.isValid()) return false;
    // The last day itself still counts; an invalid end date sets no limit.
    if (Pattern.SeriesEnd.isValid() && day > Pattern.SeriesEnd) return false;
    if (!vl::series::IsDateInSeries(Pattern, day)) return false;
    // An exception for provider 0 removes the day for everyone; one for provider 7 removes it for
    // 7 and leaves it for provider 8.
    for (const RecurrenceException& e : exceptions)
        if (e.date == day && (e.provId == 0 || e.provId == provId)) return false;
    return true;
}

// Joins the ids into one text parameter, so the SQL stays the same for any number of ids. 4 and 9
// give "{4,9}", an empty list gives "{}".
QString IdArray(const QList<std::int32_t>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (std::int32_t id : ids) parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Patterns with a Problem are in the map as well, so a caller can report them. The entries have no
// date range yet; SetRange has to supply it. Without ids the database is not asked.
std::map<std::int32_t, RecurringEvent> LoadRecurringPatterns(vl::db::Connection& lg, const QList<std::int32_t>& ids) {
    std::map<std::int32_t, RecurringEvent> out;
    if (ids.isEmpty()) return out;
    vl::db::Recordset rs = lg.Query(
        QStringLiteral("SELECT * FROM RecurringEvents WHERE RecrId = ANY (CAST(? AS integer[]))"), {IdArray(ids)});
    for (; !rs.Eof(); rs.MoveNext()) {
        RecurringEvent ev;
        ev.LoadRow(rs);
        out[ev.RecrId] = ev;
    }
    return out;
}

// Only exceptions between the two days, both included, are read. A day outside that span must not
// be tested against this result, since its exceptions would be absent.
std::map<std::int32_t, std::vector<RecurrenceException>> LoadRecurrenceExceptions(
    vl::db::Connection& lg, const QList<std::int32_t>& ids, const QDate& first, const QDate& last) {
    std::map<std::int32_t, std::vector<RecurrenceException>> out;
    if (ids.isEmpty()) return out;
    vl::db::Recordset rs = lg.Query(
        QStringLiteral("SELECT RecrId, RExcDate, COALESCE(provID, 0) AS provID FROM RecurringEventExceptions "
                       "WHERE RecrId = ANY (CAST(? AS integer[])) AND RExcDate BETWEEN ? AND ?"),
        {IdArray(ids), first, last});
    // Groups the rows by event. An event without exceptions gets no entry, so a lookup must allow
    // for a missing id.
    for (; !rs.Eof(); rs.MoveNext())
        out[static_cast<std::int32_t>(rs.Int("RecrId"))].push_back(
            {rs.Field("RExcDate").toDate(), static_cast<std::int32_t>(rs.Int("provID"))});
    return out;
}

}  // namespace vl::practice
