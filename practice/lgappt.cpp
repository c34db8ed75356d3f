// The Ledgora appointment writers: the day locks of Ledgora providers, and the insert, update,
// drag move and delete of a ClientTransactions row, each checking the user's right first.
#include "practice/lgappt.h"

#include "core/bookingguard.h"
#include "core/rights.h"
#include "practice/lgdata.h"

namespace vl::practice {

namespace {

// Places, changes, moves and deletes one ClientTransactions row at a time. The three placing
// writers open a connection, take their locks, run one write statement and commit last, so an
// early return leaves the row as it was. Update and move lock the row before any provider day,
// because the providers and date read under that lock decide which days to lock. Update, move and
// delete test for a scheduled, non-recurring row inside the writing statement itself and learn
// from its row count whether the test held.
QDateTime StartOf(const LGApptValues& v) {
    return QDateTime(v.date, QTime(v.start / 60, v.start % 60));
}

// A null QString counts as empty too, so both are stored as Null; a memo of blanks is stored as it
// is.
vl::db::Value MemoOf(const LGApptValues& v) {
    return v.memo.isEmpty() ? vl::db::Value() : vl::db::Value(v.memo);
}

}  // namespace

// Builds a placement for each pair of provider and day and hands them over in one call. Repeats
// are passed on: an update that keeps provider 7 and its date, with no second provider, names the
// same pair four times.
void LockLGProviderDays(vl::db::Connection& lg, const std::vector<long long>& provIds, const std::vector<QDate>& days) {
    std::vector<vl::core::Placement> placements;
    for (const long long prov : provIds) {
        // A row without a second provider or a drag that changes no provider hands in 0, which
        // must not become a lock shared by unrelated appointments.
        if (prov == 0) continue;
        for (const QDate& d : days) {
            vl::core::Placement p;
            p.date = d;
            p.providerId = QStringLiteral("ledgora:") + QString::number(prov);
            placements.push_back(p);
        }
    }
    vl::core::LockPlacements(lg, placements);
}

LGWriteOutcome InsertLGAppointment(const LGApptValues& v) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return LGWriteOutcome::Refused;
    auto lg = OpenLG();
    vl::db::Transaction tx(*lg);
    LockLGProviderDays(*lg, {v.provId}, {v.date});
    // Status 'S' is what the other writers look for later. CtrnTime holds the full date and time:
    // a start of 570 is stored as 09:30 on the appointment's day.
    lg->Execute(
        QStringLiteral("INSERT INTO ClientTransactions (ClntID, TranID, ProvId, CtrnDate, CtrnTime, CtrnDuration, "
                       "CtrnStatus, CTRNDiagnosisPointer, CTRNDiagnosisPointerS, ClaimSubmStatus, isICDBlock12, "
                       "ctrnNotes, DateCreated, UserIDCreated, LastModifiedDate, UserIdLastModified, appt_status) "
                       "VALUES (?, ?, ?, ?, ?, ?, 'S', 1, 'A', 0, 1, ?, ?, ?, ?, ?, ?)"),
        {v.clientId, v.tranId, v.provId, v.date, StartOf(v), v.duration, MemoOf(v), v.now, v.user, v.now, v.user, v.status});
    tx.Commit();
    return LGWriteOutcome::Written;
}

LGWriteOutcome UpdateLGAppointment(std::int32_t ctrnId, const LGApptValues& v) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return LGWriteOutcome::Refused;
    auto lg = OpenLG();
    vl::db::Transaction tx(*lg);
    // The row first, then the days of its providers where it stands and where it goes, in the
    // order the calendar's drags take them.
    vl::db::Recordset rs = lg->Query(
        QStringLiteral("SELECT ProvId, ProvIdAdditional, CtrnDate FROM ClientTransactions WHERE CtrnId = ? FOR UPDATE"),
        {ctrnId});
    if (rs.Eof()) return LGWriteOutcome::Gone;
    LockLGProviderDays(*lg, {rs.Int("ProvId"), rs.Int("ProvIdAdditional"), v.provId},
                       {rs.Field(QStringLiteral("CtrnDate")).toDate(), v.date});
    // Only a scheduled appointment kept by this calendar changes.
    const long long n = lg->Execute(
        QStringLiteral("UPDATE ClientTransactions SET TranID = ?, ProvId = ?, CtrnDate = ?, CtrnTime = ?, "
                       "CtrnDuration = ?, ctrnNotes = ?, LastModifiedDate = ?, UserIdLastModified = ?, "
                       "appt_status = ? WHERE CtrnId = ? AND CtrnStatus = 'S' AND COALESCE(recurTranID, 0) <= 0"),
        {v.tranId, v.provId, v.date, StartOf(v), v.duration, MemoOf(v), v.now, v.user, v.status, ctrnId});
    // The row was found and is locked, so no match here means that it is charged or recurring, not
    // that it was deleted.
    if (n == 0) return LGWriteOutcome::Gone;
    tx.Commit();
    return LGWriteOutcome::Written;
}

// Replaces the left provider in whichever of the two columns holds it. Leaving 7 for 9 turns
// providers 7 and 4 into 9 and 4, and 4 and 7 into 4 and 9; a leftProv of 0 keeps both.
LGWriteOutcome MoveLGAppointment(std::int32_t ctrnId, const LGApptMove& m) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return LGWriteOutcome::Refused;
    auto lg = OpenLG();
    // Under the row lock and the day locks of its providers (where it stands and where it
    // goes), the row must still be where the grid showed it.
    vl::db::Transaction tx(*lg);
    vl::db::Recordset rs = lg->Query(
        QStringLiteral("SELECT ProvId, ProvIdAdditional, CtrnDate, CtrnTime, CtrnDuration FROM ClientTransactions "
                       "WHERE CtrnId = ? FOR UPDATE"),
        {ctrnId});
    if (rs.Eof()) return LGWriteOutcome::Gone;
    const QDate storedDate = rs.Field(QStringLiteral("CtrnDate")).toDate();
    LockLGProviderDays(*lg, {rs.Int("ProvId"), rs.Int("ProvIdAdditional"), m.newProv}, {storedDate, m.date});
    const QTime storedTime = rs.Field(QStringLiteral("CtrnTime")).toDateTime().time();
    const int storedStart = storedTime.hour() * 60 + storedTime.minute();
    // A row shown from 540 to 600 must still start at 540 and last 60 minutes. The shown provider
    // may stand in either provider column, since the row appears under both.
    if (m.shownDate.isValid() &&
        (storedDate != m.shownDate || storedStart != m.shownStart ||
         rs.Int(QStringLiteral("CtrnDuration")) != m.shownEnd - m.shownStart ||
         (m.shownProv != 0 && rs.Int(QStringLiteral("ProvId")) != m.shownProv &&
          rs.Int(QStringLiteral("ProvIdAdditional")) != m.shownProv)))
        return LGWriteOutcome::Changed;
    // Only the provider whose column was left is replaced.
    const long long n = lg->Execute(
        QStringLiteral("UPDATE ClientTransactions SET CtrnDate = ?, CtrnTime = ?, CtrnDuration = ?, "
                       "ProvId = CASE WHEN ? <> 0 AND ProvId = ? THEN ? ELSE ProvId END, "
                       "ProvIdAdditional = CASE WHEN ? <> 0 AND ProvIdAdditional = ? AND ProvId <> ? THEN ? "
                       "ELSE ProvIdAdditional END, "
                       "LastModifiedDate = LOCALTIMESTAMP(0), UserIdLastModified = ? "
                       "WHERE CtrnId = ? AND CtrnStatus = 'S' AND COALESCE(recurTranID, 0) <= 0"),
        {m.date, QDateTime(m.date, QTime(m.start / 60, m.start % 60)), m.end - m.start, m.leftProv, m.leftProv,
         m.newProv, m.leftProv, m.leftProv, m.leftProv, m.newProv, m.user, ctrnId});
    if (n == 0) return LGWriteOutcome::Gone;
    tx.Commit();
    return LGWriteOutcome::Written;
}

// With the conditions in the DELETE itself there is no earlier read to go stale, and deleting the
// same id twice answers Gone the second time.
LGWriteOutcome DeleteScheduledLGAppointment(std::int32_t ctrnId) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Delete)) return LGWriteOutcome::Refused;
    auto lg = OpenLG();
    const long long n = lg->Execute(
        QStringLiteral("DELETE FROM ClientTransactions WHERE CtrnId = ? AND CtrnStatus = 'S' "
                       "AND COALESCE(recurTranID, 0) <= 0"),
        {ctrnId});
    return n == 0 ? LGWriteOutcome::Gone : LGWriteOutcome::Written;
}

}  // namespace vl::practice
