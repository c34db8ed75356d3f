#pragma once
// The audit trail: one AuditLog row per audited change, written only while the site's audit
// switch (AuditLogOn) is on. An audit row must never block the user's action, so a failed
// insert is passed over. Written inside the change's transaction, it stands behind a
// savepoint: a failed insert undoes only itself, and a lost session takes change and row.
// LogDate is the server's time, not the workstation's: desks whose clocks disagree would
// otherwise leave rows that cannot be put in order.

#include <QDate>
#include <QString>

namespace vl::db {
class Connection;
}

namespace vl::core {

// LogDate's form, "yyyy/mm/dd hh:mm:ss AM" with the hour on the 12-hour clock, as the
// server's to_char pattern applied to LOCALTIMESTAMP in the insert.
inline constexpr const char* kAuditLogDatePattern = "YYYY/MM/DD HH12:MI:SS AM";

// Writes the row when AuditLogOn is set; a list id of "" is stored as "-". Returns whether a
// row was written (false when the switch is off or the insert failed); nothing is shown.
bool WriteAuditLog(const QString& userId, const QString& location, const QString& description,
                   const QString& listId, const QString& notes);
// The same on the writer's own connection (inside its transaction when one is open).
bool WriteAuditLogOn(vl::db::Connection& db, const QString& userId, const QString& location,
                     const QString& description, const QString& listId, const QString& notes);

// The row of a deleted entry: "Deleted appointment - <text> at <start> on <short date>".
bool LogDeletedAppointment(const QDate& date, const QString& startText, const QString& text);

}  // namespace vl::core
