// The ToDo table's reads and writes: the list, one task, its completion, add, update and
// delete, and the words and dates the list shows.
#include "views/day/todotasks.h"

#include "platform/db/Recordset.h"

namespace vl::views::day {

namespace {

// Tasks whose priority is none of 1 to 5 are listed, and ordered, with the low ones.
const QString kListAll = QStringLiteral(
    "SELECT TaskId, ToDo, Notes, Priority, datedue, Completed FROM ToDo "
    "WHERE lower(ClinicianId) = lower(?) "
    "ORDER BY CASE WHEN Priority BETWEEN 1 AND 5 THEN Priority ELSE 1 END DESC, TaskId");
// An open row may hold Null in Completed, and in SQL Null <> 1 is not true, so without COALESCE
// that task would vanish from the list. The order works on the stored number, so a 5 sorts above a
// 4 although both show as the same word; equal priorities follow in TaskId order.
const QString kListOpen = QStringLiteral(
    "SELECT TaskId, ToDo, Notes, Priority, datedue, Completed FROM ToDo "
    "WHERE lower(ClinicianId) = lower(?) AND COALESCE(Completed, 0) <> 1 "
    "ORDER BY CASE WHEN Priority BETWEEN 1 AND 5 THEN Priority ELSE 1 END DESC, TaskId");

// Null stays apart from a stored 0 here; the callers decide what a missing priority means.
std::optional<std::int64_t> OptionalInt(const vl::db::Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

vl::db::Value DateOrNull(const QDate& d) {
    return d.isValid() ? vl::db::Value(d) : vl::db::Value();
}

vl::db::Value TextOrNull(const QString& s) {
    return s.isEmpty() ? vl::db::Value() : vl::db::Value(s);
}

}  // namespace

// Null becomes 0 and so falls to the default with 0, 1, negatives and anything above 5.
QString ToDoPriorityWord(const std::optional<std::int64_t>& priority) {
    switch (priority.value_or(0)) {
    case 5:
    case 4: return QStringLiteral("Urgent");
    case 3: return QStringLiteral("High");
    case 2: return QStringLiteral("Medium");
    default: return QStringLiteral("Low");
    }
}

// With 5 April 2024, order 1 or 2 gives "05/04/2024" and any other value gives "04/05/2024".
QString ToDoDueText(const QDate& due, int dateOrder) {
    if (!due.isValid()) return QString();
    return due.toString(dateOrder == 1 || dateOrder == 2 ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
}

// Every form of "no date" becomes an invalid QDate, so callers need only isValid(). Null is tested
// before the value is read as a date.
QDate ToDoDateOrNone(const vl::db::Value& value) {
    if (value.isNull()) return QDate();
    const QDate d = value.toDate();
    if (d == QDate(1899, 12, 30) || d == QDate(1900, 1, 1)) return QDate();
    return d;
}

// Both queries select the same columns and take the provider as their one parameter, so the loop
// below serves either. Rows keep the order of the query; an empty result gives an empty vector.
std::vector<ToDoRow> ReadToDoList(vl::db::Connection& db, const QString& providerId, bool rollOver) {
    vl::db::Recordset rs = db.Query(rollOver ? kListOpen : kListAll, {providerId});
    std::vector<ToDoRow> rows;
    rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        ToDoRow r;
        r.taskId = static_cast<std::int32_t>(rs.Int(QStringLiteral("TaskId")));
        r.task = rs.Text(QStringLiteral("ToDo"));
        r.notes = rs.Text(QStringLiteral("Notes"));
        r.priority = OptionalInt(rs.Field(QStringLiteral("Priority")));
        r.due = ToDoDateOrNone(rs.Field(QStringLiteral("datedue")));
        r.completed = rs.Switch(QStringLiteral("Completed"));
        rows.push_back(std::move(r));
    }
    return rows;
}

// The count of changed rows tells success: TaskId matching nothing changes 0 rows and gives false
// without an exception.
bool SetToDoCompleted(vl::db::Connection& db, std::int32_t taskId, bool done) {
    return db.Execute(QStringLiteral("UPDATE ToDo SET Completed = ? WHERE TaskId = ?"), {done ? 1 : 0, taskId}) > 0;
}

bool DeleteToDo(vl::db::Connection& db, std::int32_t taskId) {
    return db.Execute(QStringLiteral("DELETE FROM ToDo WHERE TaskId = ?"), {taskId}) > 0;
}

std::optional<ToDoTask> ReadToDo(vl::db::Connection& db, std::int32_t taskId) {
    vl::db::Recordset rs = db.Query(
        QStringLiteral("SELECT TaskId, ToDo, Notes, Priority, DateEntered, datedue FROM ToDo WHERE TaskId = ?"), {taskId});
    if (rs.Eof()) return std::nullopt;
    ToDoTask t;
    t.taskId = static_cast<std::int32_t>(rs.Int(QStringLiteral("TaskId")));
    t.task = rs.Text(QStringLiteral("ToDo"));
    t.notes = rs.Text(QStringLiteral("Notes"));
    t.priority = OptionalInt(rs.Field(QStringLiteral("Priority")));
    // Unlike datedue, the entry date is checked for Null alone; a stored zero date comes through
    // as a real date.
    const vl::db::Value& entered = rs.Field(QStringLiteral("DateEntered"));
    t.entered = entered.isNull() ? QDate() : entered.toDate();
    t.due = ToDoDateOrNone(rs.Field(QStringLiteral("datedue")));
    return t;
}

// The values are bound by position and must follow the order of the question marks, TaskId last.
// Completed, DateEntered and ClinicianId are not in the SET list, so an edit keeps the done state,
// the entry date and the owner.
bool UpdateToDo(vl::db::Connection& db, std::int32_t taskId, const ToDoEntry& e) {
    return db.Execute(QStringLiteral("UPDATE ToDo SET Priority = ?, ToDo = ?, datedue = ?, Notes = ? WHERE TaskId = ?"),
                      {e.priority, e.task, DateOrNull(e.due), TextOrNull(e.notes), taskId}) > 0;
}

// RETURNING makes the insert yield a row, which is why it goes through Query and not Execute; the
// new id is read from that first row.
std::int32_t AddToDo(vl::db::Connection& db, const QString& providerId, const QDate& entered, const ToDoEntry& e) {
    vl::db::Recordset rs = db.Query(
        QStringLiteral("INSERT INTO ToDo (Priority, ToDo, DateEntered, datedue, ClinicianId, Notes) "
                       "VALUES (?, ?, ?, ?, ?, ?) RETURNING TaskId"),
        {e.priority, e.task, DateOrNull(entered), DateOrNull(e.due), providerId, TextOrNull(e.notes)});
    return static_cast<std::int32_t>(rs.Int(QStringLiteral("TaskId")));
}

}  // namespace vl::views::day
