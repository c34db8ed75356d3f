// The write of an activity and its attendee rows under the attendees' day locks.
#include "series/activitywriter.h"

#include "core/apptcodes.h"
#include "core/bookingguard.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "platform/db/Connection.h"

#include <vector>

namespace vl::series {

namespace {

// Stores an activity in one transaction: the write right is checked, the attendees' day locks are
// taken, the appointments row and its attendee rows are written, and the commit comes last. A key
// above zero updates the stored row and, if asked, replaces attendee rows; otherwise a row is
// inserted and the key it returns ties the attendee rows to it. The locks come before the first
// write, and a return before the commit leaves nothing stored.
void LockAttendeeDays(vl::db::Connection& db, const ActivityWrite& a) {
    QStringList ids = a.attendees;
    if (a.key > 0) {
        // Attendees the window does not show stay on the activity, so their days count too.
        for (vl::db::Recordset rs =
                 db.Query(QStringLiteral("SELECT clinicianid FROM AppointmentsEvents WHERE nkeyid = ?"), {a.key});
             !rs.Eof(); rs.MoveNext())
            ids << rs.Text("clinicianid");
    }
    // A provider who is both ticked and already stored appears twice here; the list goes to
    // LockPlacements as it is.
    std::vector<vl::core::Placement> days;
    for (const QString& id : ids) {
        vl::core::Placement p;
        p.date = a.date;
        p.start = a.start;
        p.end = a.end;
        p.providerId = id;
        days.push_back(p);
    }
    vl::core::LockPlacements(db, days);
}

void InsertAttendees(vl::db::Connection& db, std::int32_t key, const QStringList& ids) {
    // Without ids the statement would end at VALUES, which is not valid SQL.
    if (ids.isEmpty()) return;
    QStringList rows;
    vl::db::Params p;
    for (const QString& id : ids) {
        // Markers and values grow together: two ids give "(?, ?), (?, ?)" and the values key, id,
        // key, id.
        rows << QStringLiteral("(?, ?)");
        p.emplace_back(key);
        p.emplace_back(id);
    }
    db.Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES ") + rows.join(QStringLiteral(", ")), p);
}

}  // namespace

ActivityOutcome WriteActivity(ActivityWrite& a) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return ActivityOutcome::Refused;
    const QString location = a.location.left(kActivityLocationMax);
    const vl::db::Value locationValue = location.isEmpty() ? vl::db::Value() : vl::db::Value(location);
    const int located = location.isEmpty() ? 0 : 1;
    const QString text = a.text.left(kActivityTextMax);
    vl::db::Connection& db = vl::core::MainDb();
    vl::db::Transaction tx(db);
    LockAttendeeDays(db, a);
    if (a.key > 0) {
        if (db.Execute(QStringLiteral("UPDATE appointments SET nStartTime = ?, nEndTime = ?, dapptdate = ?, cappttext = ?, "
                                      "CLOCATION = ?, BLOCATEICO = ? WHERE nkeyid = ?"),
                       {a.start, a.end, a.date, text, locationValue, located, a.key}) == 0)
            return ActivityOutcome::Vanished;
        if (a.replaceAttendees) {
            if (!a.shown.isEmpty()) {
                // The key is bound first because its marker stands before the IN list.
                vl::db::Params p{a.key};
                for (const QString& id : a.shown) p.push_back(id.toLower());
                db.Execute(QStringLiteral("DELETE FROM AppointmentsEvents WHERE nkeyid = ? AND lower(clinicianid) IN (") +
                               ValueMarkers(a.shown.size()) + QLatin1Char(')'),
                           p);
            }
            // Must follow the delete: a provider shown and still ticked loses the old row and gets
            // one new row here.
            InsertAttendees(db, a.key, a.attendees);
        }
        tx.Commit();
        return ActivityOutcome::Written;
    }
    const auto key = static_cast<std::int32_t>(
        db.Query(QStringLiteral("INSERT INTO appointments (nStartTime, nEndTime, dapptdate, cappttext, CLOCATION, "
                                "BLOCATEICO, ncolor, clinicianid) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING nkeyid"),
                 {a.start, a.end, a.date, text, locationValue, located, vl::core::kColorActivity,
                  QString::fromLatin1(vl::core::kActivityClinician)})
            .Int("nkeyid"));
    InsertAttendees(db, key, a.attendees);
    tx.Commit();
    // Set after the commit, so a database error leaves the caller's key as it was.
    a.key = key;
    return ActivityOutcome::Written;
}

// For n = 0 the result is empty, so WriteActivity skips its DELETE when nobody is shown.
QString ValueMarkers(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

}  // namespace vl::series
