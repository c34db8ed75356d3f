#include "views/multi/MultiEntries.h"

#include "core/apptcodes.h"
#include "views/day/DayEntries.h"

namespace vl::views::multi {

QString WeekEntrySql() {
    // The day view's query over a range of dates: one rule for which rows a provider sees.
    return vl::views::day::EntryQuerySql();
}

vl::db::Params WeekEntryParams(const QString& providerId, const QDate& from, const QDate& toExclusive) {
    return {from, toExclusive, providerId, providerId};
}

QString AllProvidersEntrySql() {
    return QStringLiteral(
        "SELECT a.*, CASE WHEN lower(a.clinicianid) = lower(?) THEN e.clinicianid ELSE a.clinicianid END AS vl_provider, "
        "(SELECT cc.CallCategory FROM CourtesyCallCodes cc WHERE cc.CallService = 'CP' "
        "AND lower(cc.CallCode) = lower(a.CourtesyCallStatus) LIMIT 1) AS vl_callcategory "
        "FROM appointments a LEFT JOIN AppointmentsEvents e ON e.nkeyid = a.nkeyid AND lower(a.clinicianid) = lower(?) "
        "WHERE a.dapptdate >= ? AND a.dapptdate < ? "
        "ORDER BY a.appttype DESC NULLS LAST, a.nStartTime, a.nkeyid");
}

vl::db::Params AllProvidersEntryParams(const QDate& date) {
    const QString evt = QString::fromLatin1(vl::core::kActivityClinician);
    return {evt, evt, date, date.addDays(1)};
}

QString MonthEntrySql() {
    return QStringLiteral(
        "SELECT a.* FROM appointments a WHERE a.dapptdate >= ? AND a.dapptdate < ? "
        "AND (lower(a.clinicianid) = lower(?) OR EXISTS (SELECT 1 FROM AppointmentsEvents e "
        "WHERE e.nkeyid = a.nkeyid AND lower(e.clinicianid) = lower(?)))");
}

vl::db::Params MonthEntryParams(const QString& providerId, const QDate& first, const QDate& last) {
    return {first, last.addDays(1), providerId, providerId};
}

std::vector<HolidayRow> ReadHolidays(vl::db::Connection& db, const QDate& from, const QDate& toExclusive) {
    vl::db::Recordset rs = db.Query(
        QStringLiteral("SELECT Holiday, HolidayDate, HolidayRepeat FROM Holidays "
                       "WHERE (HolidayDate >= ? AND HolidayDate < ?) OR HolidayRepeat = 1 ORDER BY HolidayID"),
        {from, toExclusive});
    std::vector<HolidayRow> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({rs.Text(QStringLiteral("Holiday")), rs.Field(QStringLiteral("HolidayDate")).toDate(),
                        rs.Int(QStringLiteral("HolidayRepeat")) == 1});
    return rows;
}

std::optional<QString> HolidayOf(const std::vector<HolidayRow>& rows, const QDate& date) {
    for (const HolidayRow& r : rows) {
        if (r.date == date || (r.repeat && r.date.month() == date.month() && r.date.day() == date.day())) return r.name;
    }
    return std::nullopt;
}

int WeekdayNumber(const QDate& date) {
    return date.dayOfWeek() % 7 + 1;
}

WorkSchedules ReadWorkSchedules(vl::db::Connection& db, const QString& providerId, int weekday) {
    QString sql = QStringLiteral("SELECT providerid, workdayvalue, starttime, endtime FROM ProvSched WHERE true");
    vl::db::Params params;
    if (!providerId.isEmpty()) {
        sql += QStringLiteral(" AND lower(providerid) = lower(?)");
        params.push_back(providerId);
    }
    if (weekday > 0) {
        sql += QStringLiteral(" AND workdayvalue = ?");
        params.push_back(weekday);
    }
    vl::db::Recordset rs = db.Query(sql, params);
    WorkSchedules out;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString id = rs.Text(QStringLiteral("providerid")).toLower();
        const int day = static_cast<int>(rs.Int(QStringLiteral("workdayvalue")));
        QHash<int, vl::views::day::WorkHours>& days = out[id];
        if (days.contains(day)) continue;  // the first row counts
        vl::views::day::WorkHours h;
        h.found = true;
        h.start = static_cast<int>(rs.Int(QStringLiteral("starttime")));
        const vl::db::Value end = rs.Field(QStringLiteral("endtime"));
        if (!end.isNull() && !end.toText().isEmpty()) h.end = static_cast<int>(end.toInt());
        days.insert(day, h);
    }
    return out;
}

}  // namespace vl::views::multi
