// The reads of the week, month and all-providers views: their entry queries, the holidays
// and the work schedules of a period.
#include "views/multi/MultiEntries.h"

#include "core/apptcodes.h"
#include "views/day/DayEntries.h"

namespace vl::views::multi {

namespace {

// The rows a provider sees in a period: the provider's own entries, and the activities the
// provider attends (attendee rows belong to activities, as in the all-providers view). Each
// branch is read through its own index and bounded by the period, so the read grows neither
// with the other providers' entries nor with the years of activities the provider attended.
// An activity's attendees are looked up by its key, one shown activity at a time (a
// correlated test, which the planner cannot turn into a join): a provider's attended
// activities of all years are never read.
const char* const kProviderKeys =
    "a.nkeyid IN (SELECT b.nkeyid FROM appointments b WHERE lower(b.clinicianid) = lower(?) "
    "AND b.dapptdate >= ? AND b.dapptdate < ? "
    "UNION SELECT c.nkeyid FROM appointments c WHERE lower(c.clinicianid) = lower(?) AND c.dapptdate >= ? "
    "AND c.dapptdate < ? AND lower(?) IN (SELECT lower(e.clinicianid) FROM AppointmentsEvents e "
    "WHERE e.nkeyid = c.nkeyid))";

vl::db::Params ProviderKeyParams(const QString& providerId, const QDate& from, const QDate& toExclusive) {
    const QString activity = QString::fromLatin1(vl::core::kActivityClinician);
    return {providerId, from, toExclusive, activity, from, toExclusive, providerId};
}

// The columns the week and all-providers items are made of, and no others.
const char* const kItemColumns =
    "a.nkeyid, a.dapptdate, a.nStartTime, a.nEndTime, a.cappttext, a.CapptNote, a.CLOCATION, a.BLOCATEICO, a.BTentIco, "
    "a.ncolor, a.appttype, a.patientid, a.PatientAcct, a.allday, a.NoteID, a.CourtesyCallStatus, a.appointment_type";

}  // namespace

QString WeekEntrySql() {
    static const QString sql = QStringLiteral("SELECT ") + QLatin1String(kItemColumns) +
           QStringLiteral(
               ", (SELECT cc.CallCategory FROM CourtesyCallCodes cc WHERE cc.CallService = 'CP' "
               "AND lower(cc.CallCode) = lower(a.CourtesyCallStatus) LIMIT 1) AS vl_callcategory "
               "FROM appointments a WHERE ") +
           QLatin1String(kProviderKeys) + QStringLiteral(" ORDER BY a.nStartTime, a.appttype DESC NULLS LAST, a.nkeyid");
    return sql;
}

vl::db::Params WeekEntryParams(const QString& providerId, const QDate& from, const QDate& toExclusive) {
    return ProviderKeyParams(providerId, from, toExclusive);
}

QString AllProvidersEntrySql() {
    // Only the shown providers' rows are read (the ids as one array value, lower case).
    static const QString sql = QStringLiteral("SELECT ") + QLatin1String(kItemColumns) +
                               QStringLiteral(
        ", CASE WHEN lower(a.clinicianid) = lower(?) THEN e.clinicianid ELSE a.clinicianid END AS vl_provider, "
        "(SELECT cc.CallCategory FROM CourtesyCallCodes cc WHERE cc.CallService = 'CP' "
        "AND lower(cc.CallCode) = lower(a.CourtesyCallStatus) LIMIT 1) AS vl_callcategory "
        "FROM appointments a LEFT JOIN AppointmentsEvents e ON e.nkeyid = a.nkeyid AND lower(a.clinicianid) = lower(?) "
        "WHERE a.dapptdate >= ? AND a.dapptdate < ? "
        "AND (lower(a.clinicianid) = ANY (CAST(? AS text[])) OR lower(a.clinicianid) = lower(?)) "
        "ORDER BY a.appttype DESC NULLS LAST, a.nStartTime, a.nkeyid");
    return sql;
}

QString TextArrayLiteral(const QStringList& values) {
    // Each element quoted, with its quotes and backslashes escaped: the text is one value.
    QStringList quoted;
    for (QString v : values) {
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        v.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted << QLatin1Char('"') + v + QLatin1Char('"');
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

vl::db::Params AllProvidersEntryParams(const QDate& date, const QStringList& providerIds) {
    const QString evt = QString::fromLatin1(vl::core::kActivityClinician);
    QStringList lower;
    for (const QString& id : providerIds) lower << id.toLower();
    vl::db::Params p;
    p.push_back(vl::db::Value(evt));
    p.push_back(vl::db::Value(evt));
    p.push_back(vl::db::Value(date));
    p.push_back(vl::db::Value(date.addDays(1)));
    p.push_back(vl::db::Value(TextArrayLiteral(lower)));
    p.push_back(vl::db::Value(evt));
    return p;
}

QString MonthEntrySql() {
    static const QString sql = QStringLiteral("SELECT a.nkeyid, a.dapptdate, a.nStartTime, a.nEndTime, a.cappttext, a.ncolor FROM appointments a WHERE ") +
           QLatin1String(kProviderKeys);
    return sql;
}

vl::db::Params MonthEntryParams(const QString& providerId, const QDate& first, const QDate& last) {
    return ProviderKeyParams(providerId, first, last.addDays(1));
}

std::vector<HolidayRow> ReadHolidays(vl::db::Connection& db, const QDate& from, const QDate& toExclusive) {
    vl::db::Recordset rs = db.Query(
        QStringLiteral("SELECT Holiday, HolidayDate, HolidayRepeat FROM Holidays "
                       "WHERE (HolidayDate >= ? AND HolidayDate < ?) OR HolidayRepeat = 1 ORDER BY HolidayID"),
        {from, toExclusive});
    std::vector<HolidayRow> rows;
    rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
    // The columns are those of the statement, in its order.
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back({rs.Field(0).toText(), rs.Field(1).toDate(), rs.Field(2).toInt() == 1});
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
    const QString columns = QStringLiteral("SELECT providerid, workdayvalue, starttime, endtime FROM ProvSched WHERE ");
    vl::db::Recordset rs =
        !providerId.isEmpty() && weekday > 0
            ? db.Query(columns + QStringLiteral("lower(providerid) = lower(?) AND workdayvalue = ?"), {providerId, weekday})
        : !providerId.isEmpty() ? db.Query(columns + QStringLiteral("lower(providerid) = lower(?)"), {providerId})
        : weekday > 0           ? db.Query(columns + QStringLiteral("workdayvalue = ?"), {weekday})
                                : db.Query(columns + QStringLiteral("true"));
    WorkSchedules out;
    // The columns are those of the statement, in its order.
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString id = rs.Field(0).toText().toLower();
        const int day = static_cast<int>(rs.Field(1).toInt());
        QHash<int, vl::views::day::WorkHours>& days = out[id];
        if (days.contains(day)) continue;  // the first row counts
        vl::views::day::WorkHours h;
        h.found = true;
        h.start = static_cast<int>(rs.Field(2).toInt());
        const vl::db::Value& end = rs.Field(3);
        if (!end.isNull() && !end.toText().isEmpty()) h.end = static_cast<int>(end.toInt());
        days.insert(day, h);
    }
    return out;
}

}  // namespace vl::views::multi
