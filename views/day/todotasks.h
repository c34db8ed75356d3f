#pragma once
// The rows of table ToDo as the task list and the task editor read and write them: one
// task of one provider's to-do list per row. The functions throw vl::db::DbError; the
// windows turn that into their own messages.

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vl::views::day {

// What the list shows of one task.
struct ToDoRow {
    std::int32_t taskId = 0;
    QString task;
    QString notes;
    std::optional<std::int64_t> priority;  // none: Null
    QDate due;                              // invalid: no due date
    bool completed = false;
};

// The whole stored task, for the editor.
struct ToDoTask {
    std::int32_t taskId = 0;
    QString task;
    QString notes;
    std::optional<std::int64_t> priority;
    QDate entered;  // invalid when Null
    QDate due;      // invalid when Null or the zero date
};

// "Urgent" (4 and 5), "High", "Medium", "Low". Any other value, Null included, is shown
// as "Low", so that a task never drops out of the list for its priority.
QString ToDoPriorityWord(const std::optional<std::int64_t>& priority);

// The due date as the list shows it: day first for the day-month-year and year-month-day
// orders, month first otherwise; "" without a date.
QString ToDoDueText(const QDate& due, int dateOrder);

// A stored date that means "no date": Null, or the zero day of the old date numbers
// (1899-12-30, and 1900-01-01 that some writers used for it).
QDate ToDoDateOrNone(const vl::db::Value& value);

// The provider's tasks, most urgent first. With rollOver the done ones (Completed 1) are
// left out; an open task may have Completed Null.
std::vector<ToDoRow> ReadToDoList(vl::db::Connection& db, const QString& providerId, bool rollOver);

// Done (1) or open (0). False when the task is no longer there.
bool SetToDoCompleted(vl::db::Connection& db, std::int32_t taskId, bool done);

// False when the task is no longer there.
bool DeleteToDo(vl::db::Connection& db, std::int32_t taskId);

std::optional<ToDoTask> ReadToDo(vl::db::Connection& db, std::int32_t taskId);

// What the editor writes. An empty notes text and an invalid due date are stored as Null.
struct ToDoEntry {
    QString task;
    QString notes;
    std::int16_t priority = 1;
    QDate due;
};

// False when the task is no longer there.
bool UpdateToDo(vl::db::Connection& db, std::int32_t taskId, const ToDoEntry& entry);
// The new task's TaskId; Completed takes the column's default (open).
std::int32_t AddToDo(vl::db::Connection& db, const QString& providerId, const QDate& entered,
                     const ToDoEntry& entry);

}  // namespace vl::views::day
