#include "core/auditlog.h"

#include "core/dezazida.h"
#include "core/utilities.h"
#include "platform/ui/Clock.h"

namespace vl::core {

QString AuditLogDateText(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    int hour = t.hour() % 12;
    if (hour == 0) hour = 12;
    return QStringLiteral("%1/%2/%3 %4:%5:%6 %7")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

bool WriteAuditLog(const QString& userId, const QString& location, const QString& description,
                   const QString& listId, const QString& notes) {
    if (!State().AuditLogOn) return false;
    try {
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
        "LogNotes, CompUser, CompName) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const vl::db::Params params{userId, AuditLogDateText(vl::ui::Now()), location, description,
                                listId.isEmpty() ? QStringLiteral("-") : listId, notes, s.WindowsUser, s.ComputerName};
    try {
        if (db.InTransaction()) return vl::db::TryInSavepoint(db, sql, params);
        db.Execute(sql, params);
        return true;
    } catch (const vl::db::DbError&) {
        // The user's change stands without its audit row.
        return false;
    }
}

bool LogDeletedAppointment(const QDate& date, const QString& startText, const QString& text) {
    return WriteAuditLog(State().UserId, QStringLiteral("Scheduler"), QStringLiteral("Delete Appointment"),
                         QString(),
                         QStringLiteral("Deleted appointment - ") + text + QStringLiteral(" at ") + startText +
                             QStringLiteral(" on ") + ShortDateText(date));
}

}  // namespace vl::core
