// Writing a series: the head read, the clashing dates found, and the dated copies written in
// one statement under the day locks.
#include "series/serieswriter.h"

#include "core/apptcodes.h"
#include "core/bookingguard.h"
#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/ui/MsgBox.h"

#include <QStringList>
#include <algorithm>

namespace vl::series {

using vl::core::MainDb;
using vl::db::Value;

namespace {

const QString kAddError = QStringLiteral("Error adding appointment. ");

void ReportNotFound() {
    vl::ui::MsgBox(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                   vl::ui::vbExclamation, QStringLiteral("Appointment not found"));
}

// A bound date array: "{2024-03-04,2024-03-11}". Formatted by hand: QDate::toString costs about
// a microsecond a date, and a series of five years has hundreds.
QString DateArray(const std::vector<QDate>& dates) {
    QByteArray text;
    text.reserve(static_cast<qsizetype>(dates.size()) * 11 + 2);
    text += '{';
    for (const QDate& d : dates) {
        if (text.size() > 1) text += ',';
        int year = 0, month = 0, day = 0;
        d.getDate(&year, &month, &day);
        if (year < 1000 || year > 9999) {
            text += d.toString(Qt::ISODate).toLatin1();
            continue;
        }
        const char digits[] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                               char('0' + year % 10), '-', char('0' + month / 10), char('0' + month % 10), '-',
                               char('0' + day / 10), char('0' + day % 10)};
        text.append(digits, sizeof digits);
    }
    text += '}';
    return QString::fromLatin1(text);
}

}  // namespace

CopyStatus CopyStatusOf(std::int32_t headColor) {
    using namespace vl::core;
    if (headColor == kColorTentative) return {kColorTentative, 1};
    switch (headColor) {
    case kColorKept:
    case kColorMissed:
    case kColorPatientCancelled:
    case kColorTherapistCancelled:
    case kColorCheckedIn:
        return {kColorPending, 0};
    default:
        return {headColor, 0};
    }
}

namespace {

// Leaves the write's transaction with nothing written.
struct Unseen {};

// The dates of s(d) on which the provider (?) has an entry overlapping ? to ? (bounds
// inclusive; the markers take provider, start, end, start, end, start, end). Each day is one
// range of the provider's date index.
const QString kClashingDays = QStringLiteral(
    "SELECT DISTINCT s.d FROM unnest(CAST(? AS date[])) AS s(d) "
    "WHERE EXISTS (SELECT 1 FROM appointments WHERE lower(clinicianid) = lower(?) "
    "AND dapptdate >= s.d AND dapptdate < s.d + 1 "
    "AND (? BETWEEN nstarttime AND nendtime OR ? BETWEEN nstarttime AND nendtime "
    "OR nstarttime BETWEEN ? AND ?))");

}  // namespace

std::vector<QDate> ConflictingDates(const QString& providerId, const std::vector<QDate>& dates, int start, int end) {
    std::vector<QDate> found;
    if (dates.empty()) return found;
    vl::db::Recordset rs = MainDb().Query(kClashingDays + QStringLiteral(" ORDER BY 1"),
                                          {DateArray(dates), providerId, start, end, start, end});
    for (; !rs.Eof(); rs.MoveNext()) found.push_back(rs.Field("d").toDate());
    return found;
}

QString SeriesHeadSql() {
    return QStringLiteral(
        "SELECT clinicianid, dapptdate, appttype, appointment_type, patientid, PatientAcct, cappttext, CapptNote, "
        "CLOCATION, ncolor, "
        "(SELECT croomid FROM roomschedule WHERE apptid = a.nkeyid ORDER BY nKeyId LIMIT 1) AS roomid, "
        "(SELECT m.room FROM roomschedule r INNER JOIN rooms m ON r.croomid = m.roomid "
        "WHERE r.apptid = a.nkeyid ORDER BY r.nKeyId LIMIT 1) AS roomname "
        "FROM appointments a WHERE nkeyid = ?");
}

std::optional<SeriesHead> ReadSeriesHead(std::int32_t headKey) {
    vl::db::Recordset rs = MainDb().Query(SeriesHeadSql(), {headKey});
    if (rs.Eof()) return std::nullopt;
    SeriesHead h;
    h.provider = rs.Text("clinicianid");
    h.date = rs.Field("dapptdate").toDate();
    h.apptType = rs.Field("appttype");
    h.category = rs.Field("appointment_type");
    h.patient = rs.Text("patientid");
    h.account = rs.Text("PatientAcct");
    h.text = rs.Text("cappttext");
    h.note = rs.Field("CapptNote");
    h.location = rs.Field("CLOCATION");
    h.color = static_cast<std::int32_t>(rs.Int("ncolor"));
    h.roomId = static_cast<std::int32_t>(rs.Int("roomid"));
    h.roomName = rs.Text("roomname");
    return h;
}

vl::core::LockStatement SeriesLockStatement(const SeriesSource& source, const SeriesHead& head,
                                            const std::vector<QDate>& wanted) {
    std::vector<vl::core::Placement> days;
    days.reserve(wanted.size());
    for (const QDate& d : wanted)
        days.push_back(vl::core::Placement{.key = 0, .date = d, .start = source.start, .end = source.end,
                                           .providerId = head.provider, .patientId = {}, .roomId = 0});
    return vl::core::LockPlacementsStatement(days);
}

SeriesStatement SeriesWriteStatement(const SeriesSource& source, const SeriesHead& head, const std::vector<QDate>& wanted,
                                     const std::vector<QDate>& untested) {
    // The test, the head's series marks, the copies and their room bookings are one statement:
    // it writes only when the test finds nothing, and its snapshot is taken after the locks.
    // The head becomes the head of its own series, unless it already belongs to one: then every
    // copy refers to that series' first head.
    static const QString write = QStringLiteral("WITH unseen AS (") + kClashingDays + QStringLiteral(
        "), head AS (UPDATE appointments SET repeating = 1, repeating_ref = CASE WHEN repeating = 1 AND "
        "repeating_ref > 0 THEN repeating_ref ELSE nkeyid END WHERE nkeyid = ? AND NOT EXISTS (SELECT 1 FROM unseen) "
        "RETURNING repeating_ref), "
        "copies AS (INSERT INTO appointments (nStartTime, nEndTime, dapptdate, cappttext, CLOCATION, BLOCATEICO, "
        "BTentIco, ncolor, repeating, repeating_ref, clinicianid, CapptNote, patientid, PatientAcct, BremindIco, "
        "BPrivateIco, appttype, appointment_type, allday) "
        "SELECT CAST(? AS integer), CAST(? AS integer), d, CAST(? AS varchar), CAST(? AS varchar), "
        "CAST(? AS smallint), CAST(? AS smallint), CAST(? AS integer), 1, head.repeating_ref, CAST(? AS varchar), "
        "CAST(? AS text), CAST(? AS varchar), CAST(? AS varchar), 0, 0, CAST(? AS integer), CAST(? AS integer), 0 "
        "FROM head CROSS JOIN unnest(CAST(? AS date[])) AS d ORDER BY d "
        "RETURNING nkeyid, nStartTime, nEndTime, dapptdate), "
        "rooms AS (INSERT INTO roomschedule (nStartTime, nEndTime, nApptDate, croomtext, croomid, apptid) "
        "SELECT nStartTime, nEndTime, dapptdate, CAST(? AS varchar), CAST(? AS integer), nkeyid FROM copies "
        "WHERE CAST(? AS integer) > 0) "
        "SELECT u.d, (SELECT count(*) FROM head) AS heads, (SELECT count(*) FROM copies) AS copies "
        "FROM (SELECT 1) AS one LEFT JOIN unseen AS u ON true ORDER BY u.d");
    const CopyStatus status = CopyStatusOf(head.color);
    const int located = head.location.toText().isEmpty() ? 0 : 1;
    return {write,
            {DateArray(untested), head.provider, source.start, source.end, source.start, source.end, source.headKey,
             source.start, source.end, head.text, head.location, located, status.tentIcon, status.ncolor, head.provider,
             head.note, head.patient, head.account, head.apptType, head.category, DateArray(wanted), head.roomName,
             head.roomId, head.roomId}};
}

SeriesResult SaveProviderApt(const SeriesSource& source, const std::vector<QDate>& dates) {
    SeriesResult result;
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) {
        result.outcome = SeriesOutcome::Refused;
        return result;
    }
    if (source.headKey < 1) {
        ReportNotFound();
        result.outcome = SeriesOutcome::Refused;
        return result;
    }

    // The head as stored: whose entry it is, its text, note, place, status, provider, date and
    // type go to every copy, with its room; the grid may show it from before another user's change.
    std::optional<SeriesHead> head;
    try {
        head = ReadSeriesHead(source.headKey);
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error opening database. "), e);
        return result;
    }
    if (!head) {
        ReportNotFound();
        result.outcome = SeriesOutcome::Refused;
        return result;
    }

    // The selected entry's own room, asked about before anything is written.
    if (head->roomId > 0 &&
        vl::ui::MsgBox(QStringLiteral("This appointment is associated with a Room. Do you want the room to be "
                                      "associated with all recurring appointments?"),
                       vl::ui::vbYesNo, QStringLiteral("Recurring Appointment")) != vl::ui::vbYes)
        head->roomId = 0;
    if (head->roomName.isEmpty()) head->roomId = 0;

    std::vector<QDate> wanted;
    wanted.reserve(dates.size());
    for (const QDate& d : dates)
        if (d != head->date) wanted.push_back(d);

    // The dates are tested once, under the provider's day locks, by the statement that writes:
    // a clash nobody was asked about ends the transaction with nothing written, its date is
    // asked about once the transaction has ended, and the write starts over. One question per
    // clashing date, in date order; a date added anyway stays accepted.
    std::vector<QDate> accepted;
    auto ask = [&](const std::vector<QDate>& clashing) {
        for (const QDate& d : clashing) {
            const int answer = vl::ui::MsgBox(QStringLiteral("You have another appointment on ") + vl::core::ShortDateText(d) +
                                                  QStringLiteral(" which conflicts with this one. Add anyway?"),
                                              vl::ui::vbYesNo, QStringLiteral("Appointment Conflict"));
            if (answer == vl::ui::vbYes) accepted.push_back(d);
            else wanted.erase(std::remove(wanted.begin(), wanted.end(), d), wanted.end());
        }
    };
    result.outcome = SeriesOutcome::Written;
    while (!wanted.empty()) {
        std::vector<QDate> unseen;
        bool headGone = false;
        try {
            vl::db::Connection& db = MainDb();
            vl::db::Transaction tx(db);
            const vl::core::LockStatement lock = SeriesLockStatement(source, *head, wanted);
            db.Query(lock.sql, lock.params);
            std::vector<QDate> untested;
            untested.reserve(wanted.size());
            for (const QDate& d : wanted)
                if (std::find(accepted.begin(), accepted.end(), d) == accepted.end()) untested.push_back(d);
            const SeriesStatement write = SeriesWriteStatement(source, *head, wanted, untested);
            vl::db::Recordset rs = db.Query(write.sql, write.params);
            for (; !rs.Eof(); rs.MoveNext())
                if (!rs.Field("d").isNull()) unseen.push_back(rs.Field("d").toDate());
            if (!unseen.empty()) throw Unseen{};
            rs.MoveFirst();
            if (rs.Int("heads") == 0) {
                headGone = true;
                throw Unseen{};
            }
            result.copies = static_cast<int>(rs.Int("copies"));
            tx.Commit();
        } catch (const Unseen&) {
            // Rolled back.
        } catch (const vl::db::DbError& e) {
            vl::core::ReportDbError(kAddError, e);
            result.outcome = SeriesOutcome::Failed;
            result.copies = 0;
            return result;
        }
        if (headGone) {
            ReportNotFound();
            result.outcome = SeriesOutcome::Refused;
            result.copies = 0;
            return result;
        }
        if (unseen.empty()) return result;
        ask(unseen);
    }
    return result;
}

}  // namespace vl::series
