#pragma once
// The editor's way to the product database: every read and write of the editor and its
// patient dialogs goes through here, so the number of round trips a window needs stays
// visible (an opening must not grow with the size of its lists).

#include "platform/db/Connection.h"

#include <QString>

namespace vl::editor {

vl::db::Recordset EditorQuery(const QString& sql, const vl::db::Params& params = {});
// A read whose rows are kept as the server sent them (see Connection::ReadRows).
vl::db::ResultRows EditorReadRows(const QString& sql, const vl::db::Params& params = {});
long long EditorExecute(const QString& sql, const vl::db::Params& params = {});

// The lists a name typed into the editor's boxes can be added to.
enum class EditorList { Locations, Events, Availability };
// Adds a typed name to its list, as typed. False, after "You do not have permissions for this
// function.", when the user may not write; a failed insert throws.
bool AddEditorListName(EditorList list, const QString& name);

// Statements sent since the last reset.
long long EditorStatementCount();
void ResetEditorStatementCount();

}  // namespace vl::editor

#include "core/bookingguard.h"

#include <QDateTime>
#include <QHash>
#include <utility>
#include <vector>

namespace vl::editor {

// Column and value pairs of an appointments row.
using EntryColumns = std::vector<std::pair<QString, vl::db::Value>>;

// What the editor's OK writes: the entry as the window shows it now, and as it stood when
// the window opened, so that only what the user changed is written.
struct EntrySave {
    std::int32_t key = 0;  // 0: a new entry
    QString userId;
    QDateTime now;          // the stamps; with the user, date, time and provider they find a new row again
    EntryColumns columns;   // every column the window writes, stamps aside
    EntryColumns opened;    // the same as the window stood after its load; empty: all changed
    QHash<QString, vl::db::Value> loadedRow;  // the stored row the window loaded (lower-case names)
    vl::core::Placement place;  // date, times, provider, patient and room the entry takes
    bool withRoom = false;      // a booking of place.roomId
    bool roomChanged = true;
    QString roomText;
    QString addedNotes, modifiedNotes;  // the audit rows' notes
};

// A field another user changed since the window opened that this user changed too.
struct FieldClash {
    QString field;  // "time", "patient", "status", ...
    EntryColumns theirs, mine;
};
// true: the user's value is written over the other user's; false: theirs is kept.
using FieldQuestion = std::function<bool(const FieldClash&)>;

struct SaveResult {
    enum class Outcome {
        Saved,
        Refused,      // the user has no right to write
        Declined,     // a conflict the user chose to reschedule
        Failed,       // error holds the database's failure: nothing written
        LostUnsaved,  // the session ended at the commit; the row is not there
        LostUnknown   // the session ended at the commit and the row could not be looked for
    } outcome = Outcome::Failed;
    std::int32_t key = 0;
    bool added = false;
    bool lostButSaved = false;  // Saved, found again after the session ended at the commit
    vl::db::DbError error{QString()};
};

// The editor's write of one entry (right, locks and tests again, the changed columns under
// the row lock, the room booking, the audit row, one transaction). Nothing is shown but the
// questions, and those only outside the transaction.
SaveResult SaveEditorEntry(vl::db::Connection& db, const EntrySave& e, const vl::core::ClashQuestion& askClash,
                           const FieldQuestion& askField);

// The stored row's values by lower-case column name.
QHash<QString, vl::db::Value> RowValues(const vl::db::Recordset& rs);

}  // namespace vl::editor
