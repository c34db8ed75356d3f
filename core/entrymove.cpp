// The grids' writes to an entry: moving or resizing it with its room booking, and the in-place
// changes of its text and kept state.
#include "core/entrymove.h"

#include "core/apptcodes.h"
#include "core/auditlog.h"
#include "core/rights.h"
#include "core/utilities.h"

namespace vl::core {

// Moves or resizes a calendar entry in one transaction, and makes the small in-place writes of its
// text and kept colour. A move hands its target to PlaceInTransaction, whose callback locks the
// appointment row, compares it with the place the grid showed, then writes the entry, its room
// booking and the audit row. The in-place writes skip those steps and run as one statement through
// WriteInPlace. Both paths test the Write right before they touch the database, and both return a
// DbError inside the result.
MoveResult MoveEntry(vl::db::Connection& db, const EntryMove& m, AcceptedClashes& accepted, const ClashQuestion& ask) {
    MoveResult r;
    if (!HasSchedulerRight(SchedulerRight::Write)) {
        r.outcome = MoveOutcome::Refused;
        return r;
    }
    // A copy of the target, so that the move's own key and room replace whatever m.to holds for
    // them.
    Placement place = m.to;
    place.key = m.key;
    place.roomId = m.roomId;
    try {
        const Placed placed = PlaceInTransaction(db, {place}, accepted, ask, [&]() -> bool {
            // FOR UPDATE OF a locks only the appointment row, because PostgreSQL refuses to lock
            // the nullable side of a LEFT JOIN. The lock keeps the stored place still between the
            // comparison below and the UPDATE.
            vl::db::Recordset rs = db.Query(
                QStringLiteral("SELECT a.dapptdate, a.nStartTime, a.nEndTime, a.clinicianid, p.prov_lastname FROM appointments a "
                               "LEFT JOIN provider_info p ON lower(p.id) = lower(a.clinicianid) WHERE a.nkeyid = ? FOR UPDATE OF a"),
                {m.key});
            if (rs.Eof()) {
                r.outcome = MoveOutcome::Gone;
                return false;
            }
            const QDate stored = rs.Field("dapptdate").toDate();
            const QString provider = rs.Text("clinicianid");
            // If the grid showed 540 to 600 and the row now holds 570 to 630, the start differs
            // and nothing is written.
            if (m.fromDate.isValid() && (stored != m.fromDate || rs.Int("nStartTime") != m.fromStart ||
                rs.Int("nEndTime") != m.fromEnd ||
                (m.writeProvider && provider.compare(m.fromProvider, Qt::CaseInsensitive) != 0))) {
                r.outcome = MoveOutcome::MovedMeanwhile;
                return false;
            }
            QString sql = QStringLiteral("UPDATE appointments SET lastmodifieddate = ?, lastmodifieduid = ?, nStartTime = ?, nEndTime = ?");
            // Values are bound by position, so each optional column adds its placeholder and its
            // value together, and the key comes last for the WHERE.
            vl::db::Params params{m.now, m.userId, m.to.start, m.to.end};
            if (m.writeDate) {
                sql += QStringLiteral(", dapptdate = ?");
                params.emplace_back(m.to.date);
            }
            if (m.writeProvider) {
                sql += QStringLiteral(", clinicianid = ?");
                params.emplace_back(m.provider);
            }
            sql += QStringLiteral(" WHERE nkeyid = ?");
            params.emplace_back(m.key);
            db.Execute(sql, params);
            if (m.roomId > 0) {
                // Set before the booking write and cleared after it: if Execute throws, the flag
                // stays true and tells the caller where the move failed.
                r.bookingFailed = true;
                if (m.bookingText.isEmpty())
                    db.Execute(QStringLiteral("UPDATE roomschedule SET nStartTime = ?, nEndTime = ?, nApptDate = ? WHERE apptid = ?"),
                               {m.to.start, m.to.end, m.to.date, m.key});
                else
                    db.Execute(QStringLiteral("UPDATE roomschedule SET nStartTime = ?, nEndTime = ?, nApptDate = ?, croomtext = ? "
                                              "WHERE apptid = ?"),
                               {m.to.start, m.to.end, m.to.date, m.bookingText, m.key});
                r.bookingFailed = false;
            }
            // rs still holds the values read before the UPDATE, so the audit note names the old
            // place.
            QString from = ShortDateText(stored) + QStringLiteral(" at ") +
                           MinutesToTimeText(static_cast<std::int16_t>(rs.Int("nStartTime")));
            if (m.writeProvider && provider.compare(m.provider, Qt::CaseInsensitive) != 0)
                from += QStringLiteral(" with ") + rs.Text("prov_lastname");
            WriteAuditLogOn(db, m.userId, QStringLiteral("Scheduler"), QStringLiteral("Modify Appointment"), QString(),
                            QStringLiteral("Modified Appointment (") + from + QStringLiteral(") ") + m.auditTail);
            return true;
        });
        // Other results leave the outcome as the callback set it (Gone or MovedMeanwhile), or at
        // its default, Failed.
        if (placed == Placed::Written) r.outcome = MoveOutcome::Moved;
        else if (placed == Placed::Declined) r.outcome = MoveOutcome::Declined;
    } catch (const vl::db::DbError& e) {
        r.outcome = MoveOutcome::Failed;
        r.error = e;
    }
    return r;
}

namespace {

InPlaceResult WriteInPlace(vl::db::Connection& db, const QString& sql, const vl::db::Params& params) {
    InPlaceResult r;
    if (!HasSchedulerRight(SchedulerRight::Write)) {
        r.outcome = InPlaceOutcome::Refused;
        return r;
    }
    try {
        // The WHERE of these statements names only the key, so no row changed means that the entry
        // is gone.
        r.outcome = db.Execute(sql, params) == 0 ? InPlaceOutcome::Gone : InPlaceOutcome::Written;
    } catch (const vl::db::DbError& e) {
        r.outcome = InPlaceOutcome::Failed;
        r.error = e;
    }
    return r;
}

}  // namespace

InPlaceResult WriteEntryText(vl::db::Connection& db, std::int32_t key, const QString& text, const QString& userId,
                             const QDateTime& now) {
    return WriteInPlace(
        db, QStringLiteral("UPDATE appointments SET cappttext = ?, lastmodifieddate = ?, lastmodifieduid = ? WHERE nkeyid = ?"),
        {text, now, userId, key});
}

InPlaceResult WriteEntryKept(vl::db::Connection& db, std::int32_t key, std::optional<bool> tentative, const QString& userId,
                             const QDateTime& now) {
    // Absent and false differ: absent leaves BTentIco as stored, false writes 0.
    if (tentative)
        return WriteInPlace(db, QStringLiteral("UPDATE appointments SET ncolor = ?, BTentIco = ?, lastmodifieddate = ?, "
                                               "lastmodifieduid = ? WHERE nkeyid = ?"),
                            {kColorKept, *tentative ? 1 : 0, now, userId, key});
    return WriteInPlace(
        db, QStringLiteral("UPDATE appointments SET ncolor = ?, lastmodifieddate = ?, lastmodifieduid = ? WHERE nkeyid = ?"),
        {kColorKept, now, userId, key});
}

}  // namespace vl::core
