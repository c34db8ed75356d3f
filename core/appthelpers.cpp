// The overlap queries and conflict questions for entries and room bookings, and the small
// reads and writes of one entry that the views, the editor and the dialogs share.
#include "core/appthelpers.h"

#include "core/AppointmentConflict.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/ui/MsgBox.h"

#include <memory>

namespace vl::core {

namespace {

// The overlap rule on a stored interval (nstarttime, nendtime) and the proposal (S, E), every
// bound inclusive: S in [s, e - 0.1], E in [s + 0.1, e], or s + 0.1 in [S, E]. The three
// tests stand in one condition so that every colliding row is found by one query.
#define VL_OVERLAP(S, E, s, e)                                                        \
    "((" S " BETWEEN " s " AND " e " - 0.1) OR (" E " BETWEEN " s " + 0.1 AND " e \
    ") OR (" s " + 0.1 BETWEEN " S " AND " E "))"

// Both halves of the appointment test in one condition, so an entry that is the provider's
// and the patient's is found once, by its key. The provider's display name comes with each
// row rather than by a look-up per row.
const char* const kApptConflictProvider =
    "SELECT a.nkeyid, a.dapptdate, a.nstarttime, a.nendtime, a.cappttext, a.clinicianid, "
    "p.prov_lastname FROM appointments a "
    "LEFT JOIN provider_info p ON lower(p.id) = lower(a.clinicianid) "
    "WHERE a.nkeyid <> ? AND COALESCE(a.appttype, 0) <> 4 AND a.dapptdate = ? "
    "AND lower(a.clinicianid) = lower(?) AND "
    VL_OVERLAP("CAST(? AS double precision)", "CAST(? AS double precision)", "a.nstarttime", "a.nendtime")
    " ORDER BY a.nstarttime, a.nkeyid";

// Used when a patient is given. The provider and patient tests need their own brackets, because
// AND binds tighter than OR and would otherwise tie the date and key tests to the provider alone.
// The overlap text names start and end twice, so the parameters run key, date, provider, patient,
// start, end, start, end.
const char* const kApptConflictProviderOrPatient =
    "SELECT a.nkeyid, a.dapptdate, a.nstarttime, a.nendtime, a.cappttext, a.clinicianid, "
    "p.prov_lastname FROM appointments a "
    "LEFT JOIN provider_info p ON lower(p.id) = lower(a.clinicianid) "
    "WHERE a.nkeyid <> ? AND COALESCE(a.appttype, 0) <> 4 AND a.dapptdate = ? "
    "AND (lower(a.clinicianid) = lower(?) OR lower(a.patientid) = lower(?)) AND "
    VL_OVERLAP("CAST(? AS double precision)", "CAST(? AS double precision)", "a.nstarttime", "a.nendtime")
    " ORDER BY a.nstarttime, a.nkeyid";

// A stand-alone booking has apptid 0 or Null; Null must not drop it from the test.
const char* const kRoomConflictByOwner =
    "SELECT r.nKeyId, r.nApptDate, r.nstarttime, r.nendtime, r.croomtext, m.room "
    "FROM roomschedule r INNER JOIN rooms m ON r.croomid = m.roomid "
    "WHERE r.croomid = ? AND COALESCE(r.apptid, 0) <> ? AND r.nApptDate = ? AND "
    VL_OVERLAP("CAST(? AS double precision)", "CAST(? AS double precision)", "r.nstarttime", "r.nendtime")
    " ORDER BY r.nstarttime, r.nKeyId";

// Takes its parameters in the same order as the query by owner, so one parameter list serves both.
// Here the second one is compared with the booking's own key, and the entry's other bookings still
// count as clashes.
const char* const kRoomConflictByBooking =
    "SELECT r.nKeyId, r.nApptDate, r.nstarttime, r.nendtime, r.croomtext, m.room "
    "FROM roomschedule r INNER JOIN rooms m ON r.croomid = m.roomid "
    "WHERE r.croomid = ? AND r.nKeyId <> ? AND r.nApptDate = ? AND "
    VL_OVERLAP("CAST(? AS double precision)", "CAST(? AS double precision)", "r.nstarttime", "r.nendtime")
    " ORDER BY r.nstarttime, r.nKeyId";

#undef VL_OVERLAP

// Times are stored as minutes of the day, so 540 stands for nine o'clock; a day's 1440 minutes fit
// the 16-bit type.
QString TimeText(const vl::db::Value& minutes) {
    return MinutesToTimeText(static_cast<std::int16_t>(minutes.toInt()));
}

// Shows the filled dialog and reads its answer; the dialog goes with the test.
bool AskUser(std::unique_ptr<AppointmentConflict> dialog) {
    // The answer is read only after the modal call has returned and while this function still owns
    // the dialog.
    dialog->ShowModal();
    return dialog->Declined();
}

}  // namespace

// With a stored entry from 540 to 570, a proposal from 570 to 600 passes all three tests: 570 is
// above 569.9, 600 is above 570, and 540.1 is below 570. A proposal from 560 to 600 collides
// because 560 lies in 540 to 569.9. One from 530 to 600 encloses the entry and is caught only by
// the third test, 540.1 in 530 to 600.
std::vector<ConflictRow> FindApptConflicts(vl::db::Connection& db, std::int32_t key, const QDate& date, double start,
                                           double end, const QString& patientId, const QString& providerId) {
    vl::db::Recordset rs;
    // Without a patient the patient test is left out altogether; comparing with an empty id would
    // match entries of other providers whose patientid is empty too.
    if (patientId.isEmpty()) {
        rs = db.Query(QString::fromLatin1(kApptConflictProvider), {key, date, providerId, start, end, start, end});
    } else {
        rs = db.Query(QString::fromLatin1(kApptConflictProviderOrPatient),
                      {key, date, providerId, patientId, start, end, start, end});
    }
    std::vector<ConflictRow> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        // The cells go to the dialog by position, so their order must stay that of its columns.
        rows.push_back({rs.Field("nkeyid").toInt(),
                        {ShortDateText(rs.Field("dapptdate").toDate()), TimeText(rs.Field("nstarttime")),
                         TimeText(rs.Field("nendtime")), rs.Text("cappttext"), rs.Text("prov_lastname")}});
    }
    return rows;
}

std::vector<ConflictRow> FindRoomConflicts(vl::db::Connection& db, std::int32_t key, const QDate& date, double start,
                                           double end, std::int32_t roomId, std::int32_t ownerFlag) {
    // The flag decides what the key means. For an entry not yet saved, key and flag are both 0, so
    // the query by booking runs and leaves out no booking with a real key. The query by owner with
    // key 0 would drop the stand-alone bookings, since their apptid counts as 0.
    const char* sql = ownerFlag != 0 ? kRoomConflictByOwner : kRoomConflictByBooking;
    vl::db::Recordset rs = db.Query(QString::fromLatin1(sql), {roomId, key, date, start, end, start, end});
    std::vector<ConflictRow> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        // The room name comes through an inner join, so a booking whose room is missing from the
        // rooms table is not reported as a clash.
        rows.push_back({rs.Field("nKeyId").toInt(),
                        {ShortDateText(rs.Field("nApptDate").toDate()), TimeText(rs.Field("nstarttime")),
                         TimeText(rs.Field("nendtime")), rs.Text("croomtext"), rs.Text("room")}});
    }
    return rows;
}

// Builds the dialog completely before it is shown, then hands its ownership to AskUser, which
// destroys it once the answer is read. Callers test for an empty list first, as an empty one would
// still open the dialog.
bool AskAboutConflicts(const std::vector<ConflictRow>& rows, bool room) {
    auto dialog = std::make_unique<AppointmentConflict>();
    if (room) dialog->SetRoomConflict();
    for (const ConflictRow& r : rows) dialog->AddConflict(r.key, r.cells);
    return AskUser(std::move(dialog));
}

bool CheckApptConflict(std::int32_t key, const QDate& date, double start, double end,
                       const QString& patientId, const QString& providerId) {
    const auto rows = FindApptConflicts(MainDb(), key, date, start, end, patientId, providerId);
    // The empty test comes first, so no dialog is created when nothing collides. A true result
    // means the caller must not go on with the booking.
    return !rows.empty() && AskAboutConflicts(rows, false);
}

bool CheckRoomConflict(std::int32_t key, const QDate& date, double start, double end,
                       std::int32_t roomId, std::int32_t ownerFlag) {
    const auto rows = FindRoomConflicts(MainDb(), key, date, start, end, roomId, ownerFlag);
    return !rows.empty() && AskAboutConflicts(rows, true);
}

bool SetApptColor(std::int32_t key, std::int32_t statusCode) {
    if (!RequireSchedulerRight(SchedulerRight::Write)) return false;
    try {
        // Execute gives the number of rows matched. Setting the colour an entry already has still
        // counts as one row, so 0 means that no entry has this key.
        if (MainDb().Execute(QStringLiteral("UPDATE appointments SET ncolor = ? WHERE nkeyid = ?"), {statusCode, key}) == 0) {
            vl::ui::MsgBox(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "),
                           vl::ui::vbExclamation, QStringLiteral("Error"));
            return false;
        }
        return true;
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error saving appointment. "), e);
        return false;
    }
}

bool UpdateRoomSchedule(std::int32_t key, std::int16_t start, std::int16_t end, const QDate& date,
                        const QString& text) {
    // The right is tested before the key, so a user without it gets false even for key 0.
    if (!RequireSchedulerRight(SchedulerRight::Write)) return false;
    // Key 0 is no entry: apptid 0 marks the stand-alone bookings, which must stay put.
    if (key <= 0) return true;
    try {
        vl::db::Connection& db = MainDb();
        // Summed over no more than one statement: an entry with two bookings gives 2. Only a count
        // of 0 leads to the second query, which tells an entry without a room from one that was
        // deleted.
        long long moved = 0;
        // Two statements are used so that an empty text leaves croomtext as it stands instead of
        // clearing it.
        if (text.isEmpty()) {
            moved = db.Execute(QStringLiteral(
                "UPDATE roomschedule SET nStartTime = ?, nEndTime = ?, nApptDate = ? WHERE apptid = ?"),
                {static_cast<int>(start), static_cast<int>(end), date, key});
        } else {
            moved = db.Execute(QStringLiteral(
                "UPDATE roomschedule SET nStartTime = ?, nEndTime = ?, nApptDate = ?, croomtext = ? "
                "WHERE apptid = ?"),
                {static_cast<int>(start), static_cast<int>(end), date, text, key});
        }
        // No booking is fine for an entry that is still there (it has no room, or another user
        // took the room away); an entry that is gone must not be reported as moved.
        if (moved == 0 && db.Query(QStringLiteral("SELECT 1 FROM appointments WHERE nkeyid = ?"), {key}).Eof()) {
            vl::ui::MsgBox(QStringLiteral("Error saving room booking. Another user may have deleted this appointment. "),
                           vl::ui::vbExclamation, QStringLiteral("Error"));
            return false;
        }
        return true;
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error saving room booking. "), e);
        return false;
    }
}

namespace {

// One value of the entry's row; the empty Value when there is no row or the read fails.
vl::db::Value ReadOne(const QString& sql, const vl::db::Params& params) {
    // Callers convert the result straight away, so a missing row, a failed read and a stored empty
    // value look alike to them. Use it only where that difference does not matter; ApptExists
    // keeps them apart.
    try {
        vl::db::Recordset rs = MainDb().Query(sql, params);
        if (rs.RecordCount() == 0) return vl::db::Value();
        return rs.Field(0);
    } catch (const vl::db::DbError&) {
        return vl::db::Value();
    }
}

// The same, with the failure shown: the context, the description, title "Error".
vl::db::Value ReadOneReported(const QString& sql, const vl::db::Params& params, const QString& context) {
    try {
        vl::db::Recordset rs = MainDb().Query(sql, params);
        if (rs.RecordCount() == 0) return vl::db::Value();
        return rs.Field(0);
    } catch (const vl::db::DbError& e) {
        ReportDbError(context, e);
        return vl::db::Value();
    }
}

}  // namespace

// A result of 0 does not prove that the entry exists, because a missing row gives the empty value
// as well.
std::int32_t GetApptType(std::int32_t key) {
    return static_cast<std::int32_t>(
        ReadOne(QStringLiteral("SELECT appttype FROM appointments WHERE nkeyid = ?"), {key}).toInt());
}

QString GetCourtesyCallStatus(std::int32_t key) {
    return ReadOne(QStringLiteral("SELECT CourtesyCallStatus FROM appointments WHERE nkeyid = ?"), {key}).toText();
}

Lookup<bool> ApptExists(std::int32_t key) {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT 1 FROM appointments WHERE nkeyid = ?"), {key});
        // One row is enough for a hit; the constant 1 is selected because no column of the entry
        // is needed.
        return rs.Eof() ? Lookup<bool>::Miss() : Lookup<bool>::Hit(true);
    } catch (const vl::db::DbError& e) {
        return Lookup<bool>::Fail(e.Description());
    }
}

QString GetApptPatientId(std::int32_t key) {
    return ReadOne(QStringLiteral("SELECT patientid FROM appointments WHERE nkeyid = ?"), {key}).toText();
}

// Of several bookings the one with the lowest key among those whose room exists is taken.
// GetApptRoomName uses the same join and order, so the id and the name belong to the same booking.
std::int32_t GetApptRoomId(std::int32_t key) {
    return static_cast<std::int32_t>(
        ReadOneReported(QStringLiteral("SELECT m.roomid FROM roomschedule r INNER JOIN rooms m ON r.croomid = m.roomid "
                                       "WHERE r.apptid = ? ORDER BY r.nKeyId LIMIT 1"),
                        {key}, QStringLiteral("Error returning Room Assignment"))
            .toInt());
}

QString GetApptRoomName(std::int32_t key) {
    return ReadOneReported(QStringLiteral("SELECT m.room FROM roomschedule r INNER JOIN rooms m ON r.croomid = m.roomid "
                                          "WHERE r.apptid = ? ORDER BY r.nKeyId LIMIT 1"),
                           {key}, QStringLiteral("Error returning Room Assignment"))
        .toText();
}

ApptPaneFacts GetApptPaneFacts(std::int32_t key) {
    ApptPaneFacts f;
    try {
        // Room and description are subqueries rather than joins, so an entry without a booking or
        // a known call code still gives its row, and several bookings do not multiply it. The room
        // is chosen by the same order as in GetApptRoomName.
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT a.appttype, a.CourtesyCallStatus, "
                           "(SELECT m.room FROM roomschedule r INNER JOIN rooms m ON r.croomid = m.roomid "
                           " WHERE r.apptid = a.nkeyid ORDER BY r.nKeyId LIMIT 1) AS room, "
                           "(SELECT c.CallDescription FROM CourtesyCallCodes c WHERE c.CallService = 'CP' "
                           " AND lower(c.CallCode) = lower(a.CourtesyCallStatus) LIMIT 1) AS calldescription "
                           "FROM appointments a WHERE a.nkeyid = ?"),
            {key});
        // The fields still hold their defaults here, so a deleted entry gives kind 0 and empty
        // texts without a message.
        if (rs.RecordCount() == 0) return f;
        f.appttype = static_cast<std::int32_t>(rs.Int("appttype"));
        f.room = rs.Text("room");
        f.callCode = rs.Text("CourtesyCallStatus");
        f.callDescription = rs.Text("calldescription");
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error returning Room Assignment"), e);
    }
    return f;
}

// Reads roomschedule without the join, so it can differ from GetApptRoomId. If booking 10 points
// to a missing room and booking 11 to room 3, this gives the missing room's id and GetApptRoomId
// gives 3.
std::int32_t GetScheduledRoomId(std::int32_t key) {
    return static_cast<std::int32_t>(
        ReadOne(QStringLiteral("SELECT croomid FROM roomschedule WHERE apptid = ? ORDER BY nKeyId LIMIT 1"), {key})
            .toInt());
}

// LIMIT 1 suffices because the attendee rows of an entry all carry the same nkeyid, and the caller
// needs only zero or not zero.
std::int32_t IsGroupEvent(std::int32_t key) {
    return static_cast<std::int32_t>(
        ReadOneReported(QStringLiteral("SELECT nkeyid FROM AppointmentsEvents WHERE nkeyid = ? LIMIT 1"), {key},
                        QStringLiteral("Error - IsGroupEvent. "))
            .toInt());
}

int GetCallCategoryImage(const QString& callCode) {
    if (callCode.isEmpty()) return -1;
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT CallCategory FROM CourtesyCallCodes WHERE CallService = 'CP' AND lower(CallCode) = lower(?)"),
            {callCode});
        // An unknown code gives 0, which differs from the -1 of a known code whose category has no
        // picture; callers must not treat the two as one.
        if (rs.RecordCount() == 0) return 0;
        return CallCategoryImage(rs.Field(0).toInt());
    } catch (const vl::db::DbError&) {
        return 0;
    }
}

int CallCategoryImage(long long category) {
    // Categories 2 to 4 map to the category plus 2, so 3 gives 5, but category 1 breaks the
    // pattern with 7. A formula cannot replace the table.
    switch (category) {
        case 1: return 7;
        case 2: return 4;
        case 3: return 5;
        case 4: return 6;
        default: return -1;
    }
}

QString GetCallDescription(const QString& callCode) {
    // An entry without a call code is common input here, so it is answered before the database is
    // asked.
    if (callCode.isEmpty()) return QString();
    return ReadOne(QStringLiteral("SELECT CallDescription FROM CourtesyCallCodes WHERE CallService = 'CP' "
                                  "AND lower(CallCode) = lower(?)"),
                   {callCode})
        .toText();
}

}  // namespace vl::core
