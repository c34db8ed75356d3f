// Writing one audit row on the main connection or a given one, never failing the user's action.
#include "core/auditlog.h"

#include "core/dezazida.h"
#include "core/utilities.h"

namespace vl::core {

bool WriteAuditLog(const QString& userId, const QString& location, const QString& description,
                   const QString& listId, const QString& notes) {
    // Tested here as well as in WriteAuditLogOn, so that no connection is asked for while the
    // switch is off.
    if (!State().AuditLogOn) return false;
    try {
        // MainDb stands inside the try because getting the connection can itself throw.
        return WriteAuditLogOn(MainDb(), userId, location, description, listId, notes);
    } catch (const vl::db::DbError&) {
        return false;  // no connection: the change stands without its audit row
    }
}

bool WriteAuditLogOn(vl::db::Connection& db, const QString& userId, const QString& location,
                     const QString& description, const QString& listId, const QString& notes) {
    const SchedulerState& s = State();
    if (!s.AuditLogOn) return false;
    const QString sql = QStringLiteral(
        "INSERT INTO AuditLog (LogUser, LogDate, LogLocation, LogDescription, LogListID, "
        "LogNotes, CompUser, CompName) VALUES (?, to_char(LOCALTIMESTAMP, ?), ?, ?, ?, ?, ?, ?)");
    // The order follows the question marks: the date pattern comes second, as the argument of
    // to_char, and the two workstation values come last.
    const vl::db::Params params{userId, QString::fromLatin1(kAuditLogDatePattern), location, description,
                                listId.isEmpty() ? QStringLiteral("-") : listId, notes, s.WindowsUser, s.ComputerName};
    try {
        // In PostgreSQL a failed statement spoils the whole open transaction, so there the insert
        // needs a savepoint; outside one it stands alone.
        if (db.InTransaction()) return vl::db::TryInSavepoint(db, sql, params);
        db.Execute(sql, params);
        return true;
    } catch (const vl::db::DbError&) {
        // The user's change stands without its audit row.
        return false;
    }
}

// The empty list id is stored as "-". The caller must pass the entry's text and start, as nothing
// is read back from the deleted row.
bool LogDeletedAppointment(const QDate& date, const QString& startText, const QString& text) {
    return WriteAuditLog(State().UserId, QStringLiteral("Scheduler"), QStringLiteral("Delete Appointment"),
                         QString(),
                         QStringLiteral("Deleted appointment - ") + text + QStringLiteral(" at ") + startText +
                             QStringLiteral(" on ") + ShortDateText(date));
}

}  // namespace vl::core
