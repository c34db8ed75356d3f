// The entries of a date range as the reports and exports print them, read in one query, with
// the names, phones and status texts they show.
#include "output/ScheduleData.h"

#include "core/apptcodes.h"
#include "core/lookups.h"
#include "core/utilities.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QHash>

namespace vl::output {

using vl::core::Lookup;
using vl::core::State;

namespace {

// Far ends of a range left open.
QDate FirstDay(const QDate& d) { return d.isValid() ? d : QDate(1753, 1, 1); }
// The query tests for dates before this day, so an entry on the last day counts even if its stored
// date carries a time: a range to March 5 reads everything before March 6.
QDate DayAfter(const QDate& d) { return d.isValid() ? d.addDays(1) : QDate(9999, 12, 31); }

// Two blank names give an empty string and not a bare comma, because the reports test patientName
// for empty to fall back on the entry's text.
QString NameOf(const vl::db::Recordset& rs) {
    const QString last = rs.Text(QStringLiteral("last_name")).trimmed();
    const QString first = rs.Text(QStringLiteral("first_name")).trimmed();
    if (last.isEmpty() && first.isEmpty()) return QString();
    return last + QStringLiteral(", ") + first;
}

// The formatter takes a contact row and a column name, so the digits are put into a temporary row
// under that column. Any column other than telephone_h is treated as telephone_b. Blank digits
// return empty without going through the formatter.
QString Phone(const QString& digits, const QString& column) {
    vl::core::PatientContact row;
    if (column == QLatin1String("telephone_h"))
        row.telephone_h = digits;
    else
        row.telephone_b = digits;
    return digits.trimmed().isEmpty() ? QString() : vl::core::FormatPatientPhone(row, column);
}

}  // namespace

// The count is narrowed to 16 bits for the core routine; the minutes of a day, 0 to 1440, fit well
// within that.
QString TimeText(int minutes) {
    return vl::core::MinutesToTimeText(static_cast<std::int16_t>(minutes), State().MilitaryTime);
}

// Only the returned text is blanked; row.text stays filled, so a printout that must respect the
// setting has to call this and not read the field.
QString ShownText(const ScheduleRow& row) {
    return State().HidePatientNames && vl::core::IsPatientCode(row.color) ? QString() : row.text;
}

// A negative index means the colour has no status; value() also gives an empty text for an index
// beyond the list.
QString StatusText(std::int32_t color) {
    const int index = vl::core::StatusIndexOfColor(color);
    if (index < 0) return QString();
    return vl::core::StatusListTexts().value(index);
}

// Falls back to the id in three cases: no provider row, a blank last name, or a failed query. The
// caller therefore gets a caption and never an exception from the database.
QString ProviderCaption(const QString& providerId) {
    if (providerId.isEmpty()) return QStringLiteral("All Providers");
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(
            QStringLiteral("SELECT prov_lastname FROM provider_info WHERE lower(id) = lower(?)"), {providerId});
        if (rs.RecordCount() > 0 && !rs.Text(QStringLiteral("prov_lastname")).trimmed().isEmpty())
            return rs.Text(QStringLiteral("prov_lastname")).trimmed();
    } catch (const vl::db::DbError&) {
        // The caption falls back to the id; the report's own read reports a broken link.
    }
    return providerId;
}

// Runs two queries, and a third when group members are wanted and a session was found. The call
// descriptions are loaded before the entries are walked, since each row looks its own up. Entries
// are built in the query's order, and members are merged in afterwards without disturbing it.
Lookup<QList<ScheduleRow>> ReadSchedule(const ScheduleRange& range) {
    using Result = Lookup<QList<ScheduleRow>>;
    QList<ScheduleRow> rows;
    try {
        vl::db::Connection& db = vl::core::MainDb();
        // An activity with attendee rows is listed once per attendee; CourtesyCallCodes is
        // read apart, since a code may be listed more than once.
        const QString select = QStringLiteral(
            "SELECT a.nkeyid, COALESCE(e.clinicianid, a.clinicianid) AS prov, p.prov_lastname, a.dapptdate, "
            "a.nStartTime, a.nEndTime, a.allday, a.cappttext, a.CapptNote, a.CLOCATION, a.ncolor, a.appttype, "
            "a.BTentIco, a.patientid, a.CourtesyCallStatus, pt.last_name, pt.first_name, pt.telephone_h, "
            "pt.telephone_b "
            "FROM appointments a "
            "LEFT JOIN AppointmentsEvents e ON a.clinicianid = '~EVT' AND e.nkeyid = a.nkeyid "
            "LEFT JOIN provider_info p ON lower(p.id) = lower(COALESCE(e.clinicianid, a.clinicianid)) "
            "LEFT JOIN patient_info pt ON lower(pt.id) = lower(a.patientid) ");
        // The id follows the display name so that two providers with the same last name do not
        // mix, and the key settles entries that start together. The schedule report starts a new
        // table at each change of provider or day, so changing this order would split its groups.
        const QString order = QStringLiteral(
            " ORDER BY lower(COALESCE(p.prov_lastname, COALESCE(e.clinicianid, a.clinicianid))), "
            "lower(COALESCE(e.clinicianid, a.clinicianid)), a.dapptdate, a.nStartTime, a.nkeyid");
        vl::db::Recordset rs;
        // A key overrides the dates and the provider, which are then ignored. One key can still
        // give several rows when the activity has several attendees.
        if (range.key > 0) {
            rs = db.Query(select + QStringLiteral("WHERE a.nkeyid = ?") + order, {range.key});
        } else {
            // The provider id is bound twice: once for the test that lets every provider through
            // when it is empty, once for the comparison. The values must stay in the order of the
            // question marks.
            rs = db.Query(select +
                              QStringLiteral("WHERE a.dapptdate >= ? AND a.dapptdate < ? AND "
                                             "(? = '' OR lower(COALESCE(e.clinicianid, a.clinicianid)) = lower(?))") +
                              order,
                          {FirstDay(range.from), DayAfter(range.to), range.providerId, range.providerId});
        }

        QHash<QString, QString> callTexts;
        vl::db::Recordset codes = db.Query(
            QStringLiteral("SELECT CallCode, CallDescription FROM CourtesyCallCodes ORDER BY CallCode"));
        for (; !codes.Eof(); codes.MoveNext()) {
            const QString code = codes.Text(QStringLiteral("CallCode")).trimmed().toLower();
            // The first description read for a code wins. Codes are trimmed and lowercased here
            // and in the lookup below, so "LM " and "lm" meet.
            if (!callTexts.contains(code)) callTexts.insert(code, codes.Text(QStringLiteral("CallDescription")).trimmed());
        }
        // A code that is not listed, or is listed with a blank description, shows as the code
        // itself.
        const auto callText = [&callTexts](const QString& code) {
            const QString text = callTexts.value(code.trimmed().toLower());
            return text.isEmpty() ? code.trimmed() : text;
        };

        rows.reserve(rs.RecordCount());
        QList<std::int32_t> groupKeys;
        for (; !rs.Eof(); rs.MoveNext()) {
            ScheduleRow r;
            r.key = static_cast<std::int32_t>(rs.Int(QStringLiteral("nkeyid")));
            r.clinicianId = rs.Text(QStringLiteral("prov"));
            r.providerName = rs.Text(QStringLiteral("prov_lastname")).trimmed();
            if (r.providerName.isEmpty()) r.providerName = r.clinicianId;
            r.date = rs.Field(QStringLiteral("dapptdate")).toDate();
            r.start = static_cast<int>(rs.Int(QStringLiteral("nStartTime")));
            r.end = static_cast<int>(rs.Int(QStringLiteral("nEndTime")));
            r.allDay = rs.Switch(QStringLiteral("allday"));
            r.text = rs.Text(QStringLiteral("cappttext"));
            r.capptNote = rs.Text(QStringLiteral("CapptNote"));
            r.service = vl::core::GetPipeField(r.capptNote, 1);
            r.note = vl::core::GetPipeField(r.capptNote, 2);
            r.location = rs.Text(QStringLiteral("CLOCATION"));
            r.color = static_cast<std::int32_t>(rs.Int(QStringLiteral("ncolor")));
            r.apptType = static_cast<std::int32_t>(rs.Int(QStringLiteral("appttype")));
            r.tentative = rs.Switch(QStringLiteral("BTentIco"));
            r.patientId = rs.Text(QStringLiteral("patientid"));
            r.patientName = NameOf(rs);
            r.homePhone = Phone(rs.Text(QStringLiteral("telephone_h")), QStringLiteral("telephone_h"));
            r.workPhone = Phone(rs.Text(QStringLiteral("telephone_b")), QStringLiteral("telephone_b"));
            r.callStatus = rs.Text(QStringLiteral("CourtesyCallStatus")).trimmed();
            r.callText = callText(r.callStatus);
            // A session can come up in more than one row; its key is kept once so that the member
            // query asks for it once.
            if (r.color == vl::core::kColorGroupSession && !groupKeys.contains(r.key)) groupKeys.append(r.key);
            rows.append(std::move(r));
        }

        if (range.withGroupMembers && !groupKeys.isEmpty()) {
            // All members of the listed sessions in one read.
            QStringList markers;
            vl::db::Params keys;
            for (std::int32_t k : groupKeys) {
                // One marker per key, so three sessions give "?, ?, ?" and the keys themselves are
                // bound as values.
                markers << QStringLiteral("?");
                keys.emplace_back(static_cast<int>(k));
            }
            vl::db::Recordset members = db.Query(
                QStringLiteral("SELECT g.nKeyId, g.PatientId, g.PatientName, g.HPhone, g.CourtesyCallStatus, "
                               "pt.telephone_b FROM AppointmentsGroup g "
                               "LEFT JOIN patient_info pt ON lower(pt.id) = lower(g.PatientId) "
                               "WHERE g.nKeyId IN (%1) ORDER BY g.nKeyId, lower(g.PatientName)")
                    .arg(markers.join(QStringLiteral(", "))),
                keys);
            // Members are gathered by session key; appending keeps the name order of the query
            // within each session.
            QHash<std::int32_t, QList<ScheduleRow>> byKey;
            for (; !members.Eof(); members.MoveNext()) {
                ScheduleRow m;
                m.groupMember = true;
                m.key = static_cast<std::int32_t>(members.Int(QStringLiteral("nKeyId")));
                m.patientId = members.Text(QStringLiteral("PatientId"));
                m.patientName = members.Text(QStringLiteral("PatientName")).trimmed();
                m.homePhone = Phone(members.Text(QStringLiteral("HPhone")), QStringLiteral("telephone_h"));
                m.workPhone = Phone(members.Text(QStringLiteral("telephone_b")), QStringLiteral("telephone_b"));
                m.callStatus = members.Text(QStringLiteral("CourtesyCallStatus")).trimmed();
                m.callText = callText(m.callStatus);
                byKey[m.key].append(m);
            }
            QList<ScheduleRow> merged;
            merged.reserve(rows.size() + members.RecordCount());
            for (ScheduleRow& r : rows) {
                const bool group = r.color == vl::core::kColorGroupSession;
                // Copied and not moved, because r still supplies the provider, date and times to
                // its members below.
                merged.append(r);
                if (!group) continue;
                // Each listing of a session gets its own copies of the members, carrying that
                // listing's provider; a session without members adds nothing.
                for (ScheduleRow m : byKey.value(r.key)) {
                    m.clinicianId = r.clinicianId;
                    m.providerName = r.providerName;
                    m.date = r.date;
                    m.start = r.start;
                    m.end = r.end;
                    // The text is the session's while patientName stays the member's, and the
                    // courtesy-call report prints both. Fields not copied here, such as service,
                    // note and allDay, keep their defaults.
                    m.text = r.text;
                    m.color = r.color;
                    m.location = r.location;
                    merged.append(std::move(m));
                }
            }
            rows = std::move(merged);
        }
    } catch (const vl::db::DbError& e) {
        // A failure in any of the queries ends here, and rows already read are dropped, so the
        // caller never gets a partial list.
        return Result::Fail(e.Description());
    }
    // A range without entries is a hit with an empty list, which the reports print as a notice,
    // and not a failure.
    return Result::Hit(std::move(rows));
}

}  // namespace vl::output
