// The editor's statements, counted, the writer of a name typed that is not on its list, and the
// writer of one entry with its field questions, room booking and audit row.
#include "editor/editordb.h"

#include "core/auditlog.h"
#include "core/dezazida.h"
#include "core/rights.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace vl::editor {

namespace {
// Desks on several threads save through these functions in the many-desks test.
std::atomic<long long> g_statements{0};
}

// The count goes up before the statement is sent, so one that throws is counted as well.
// Statements sent straight to a connection in this file raise the counter by hand.
vl::db::Recordset EditorQuery(const QString& sql, const vl::db::Params& params) {
    ++g_statements;
    return vl::core::MainDb().Query(sql, params);
}

vl::db::ResultRows EditorReadRows(const QString& sql, const vl::db::Params& params) {
    ++g_statements;
    return vl::core::MainDb().ReadRows(sql, params);
}

long long EditorExecute(const QString& sql, const vl::db::Params& params) {
    ++g_statements;
    return vl::core::MainDb().Execute(sql, params);
}

// One counter serves the whole process: a difference taken while other threads send statements
// includes theirs.
long long EditorStatementCount() { return g_statements; }
void ResetEditorStatementCount() { g_statements = 0; }

// The right is tested before anything is sent, so a refused user causes no insert. A new
// EditorList value needs its own case here, since the switch has no default and the statement
// would stay empty.
bool AddEditorListName(EditorList list, const QString& name) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return false;
    QString insert;
    switch (list) {
    case EditorList::Locations: insert = QStringLiteral("INSERT INTO locations (location) VALUES (?)"); break;
    case EditorList::Events: insert = QStringLiteral("INSERT INTO Events (event) VALUES (?)"); break;
    case EditorList::Availability: insert = QStringLiteral("INSERT INTO availability (avail) VALUES (?)"); break;
    }
    EditorExecute(insert, {name});
    return true;
}

}  // namespace vl::editor

// ---------------------------------------------------------------------------------------
// Saving an entry

namespace vl::editor {

namespace {

using vl::db::Value;

// The fields a user sees, by the columns each is stored in. A field counts as changed by the
// user when one of its columns differs from the window as it opened, and as changed by
// another user when one of them differs from the row as it was loaded.
struct FieldColumns {
    // This text does more than label the question: it is the key under which an answer is
    // remembered, and SaveEditorEntry compares it with "date and time" to learn whether the times
    // are written. Renaming a field means changing both places.
    const char* field;
    std::vector<const char*> columns;
};
// Built once, on first use, and never changed afterwards. ChangedFields hands out pointers into
// this vector, so it has to stay fixed for as long as they are used. Column names are in lower
// case because Stored looks them up as they stand in a row keyed by lower-case names.
const std::vector<FieldColumns>& Fields() {
    static const std::vector<FieldColumns> fields = {
        {"date and time", {"dapptdate", "nstarttime", "nendtime"}},
        {"text", {"cappttext", "patientid", "patientacct", "hphone", "wphone"}},
        {"status", {"ncolor", "btentico", "bprivateico"}},
        {"category", {"appointment_type", "appttype"}},
        {"location", {"clocation", "blocateico"}},
        {"reminder", {"bremindico", "remindertime"}},
        {"note", {"capptnote"}},
        {"provider", {"clinicianid"}},
    };
    return fields;
}

// Null equals only null, so a null and an empty text count as different. If either side is a date
// and time, both are compared as such; otherwise their texts are compared, which makes the number
// 5 and the text "5" equal although their types differ.
bool Same(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.type() == Value::Type::DateTime || b.type() == Value::Type::DateTime) return a.toDateTime() == b.toDateTime();
    return a.toText() == b.toText();
}

// Answers a pointer into cols, valid while that list is left unchanged. A null pointer means the
// window does not write the column at all, which is different from a column written with a null
// value.
const Value* Find(const EntryColumns& cols, const QString& name) {
    for (const auto& [c, v] : cols)
        if (c.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

// The lookup is exact, so the column must be given in lower case. A column the row lacks gives a
// default-constructed Value.
Value Stored(const QHash<QString, Value>& row, const char* column) { return row.value(QLatin1String(column)); }

// The user's changes by field; every field when there is no opening picture.
std::vector<const FieldColumns*> ChangedFields(const EntrySave& e) {
    std::vector<const FieldColumns*> changed;
    for (const FieldColumns& f : Fields()) {
        bool any = false;
        for (const char* c : f.columns) {
            const Value* now = Find(e.columns, QLatin1String(c));
            // A column the window does not write cannot mark its field as changed.
            if (!now) continue;
            const Value* then = Find(e.opened, QLatin1String(c));
            // A column with no opening value counts as changed, so a value that cannot be compared
            // is written rather than dropped. One differing column marks the whole field: a new
            // end time alone brings the date and start time along.
            if (e.opened.empty() || !then || !Same(*now, *then)) any = true;
        }
        if (any) changed.push_back(&f);
    }
    return changed;
}

// The columns of a field that the window writes.
EntryColumns Columns(const EntryColumns& cols, const FieldColumns& f) {
    // The result follows the order of the field's own column list, not that of cols. SameColumns
    // pairs values by position and depends on this.
    EntryColumns out;
    for (const char* c : f.columns)
        if (const Value* v = Find(cols, QLatin1String(c))) out.emplace_back(QLatin1String(c), *v);
    return out;
}

// Takes names and order from like, so the result lines up with it position by position. Names are
// lowered for the lookup because the row is keyed that way.
EntryColumns StoredColumns(const QHash<QString, Value>& row, const EntryColumns& like) {
    EntryColumns out;
    for (const auto& [c, v] : like) out.emplace_back(c, row.value(c.toLower()));
    return out;
}

// Compares by position and does not look at the names, so both lists must describe the same
// columns in the same order. The callers ensure this by building each list from the same field's
// columns.
bool SameColumns(const EntryColumns& a, const EntryColumns& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!Same(a[i].second, b[i].second)) return false;
    return true;
}

// Column names become part of the SQL text while the values travel as parameters, so names must
// come from the program and not from typed text. RETURNING brings the new key back in the same
// round trip, without a second query.
std::int32_t Insert(vl::db::Connection& db, const EntryColumns& cols) {
    QStringList names, marks;
    vl::db::Params params;
    for (const auto& [c, v] : cols) {
        names << c;
        marks << QStringLiteral("?");
        params.push_back(v);
    }
    // Sent on the connection passed in, not through EditorQuery, so that the insert belongs to the
    // caller's transaction.
    ++g_statements;
    return static_cast<std::int32_t>(db.Query(QStringLiteral("INSERT INTO appointments (") + names.join(QStringLiteral(", ")) +
                                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                                                  QStringLiteral(") RETURNING nkeyid"),
                                              params)
                                         .Int("nkeyid"));
}

// Date and times are passed separately from the entry because, after an edit, they may come from
// the stored row instead of the window.
void InsertBooking(vl::db::Connection& db, const EntrySave& e, std::int32_t key, const Value& date, const Value& start,
                   const Value& end) {
    ++g_statements;
    db.Execute(QStringLiteral("INSERT INTO roomschedule (nStartTime, nEndTime, nApptDate, croomtext, croomid, apptid) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {start, end, date, e.roomText, e.place.roomId, key});
}

// After a session ended at the commit: the row this save wrote, if it is there (its key),
// 0 when it is not; nothing when it cannot be looked for.
std::optional<std::int32_t> LookForRow(vl::db::Connection& db, const EntrySave& e, bool added, std::int32_t key) {
    // The stamps identify this save. An edited row exists whether or not the commit went through,
    // so its key alone proves nothing: it must also carry this user and this exact time. A new row
    // is looked for by its stamps and place, newest first, with a null patient id matching an
    // empty one.
    try {
        vl::db::Recordset rs;
        if (added) {
            rs = db.Query(QStringLiteral("SELECT nkeyid FROM appointments WHERE createduid = ? AND createddate = ? "
                                         "AND dapptdate = ? AND nStartTime = ? AND lower(clinicianid) = lower(?) "
                                         "AND COALESCE(patientid, '') = ? ORDER BY nkeyid DESC LIMIT 1"),
                          {e.userId, e.now, e.place.date, e.place.start, e.place.providerId, e.place.patientId});
        } else {
            rs = db.Query(QStringLiteral("SELECT nkeyid FROM appointments WHERE nkeyid = ? AND lastmodifieduid = ? "
                                         "AND lastmodifieddate = ?"),
                          {key, e.userId, e.now});
        }
        return rs.Eof() ? 0 : static_cast<std::int32_t>(rs.Int("nkeyid"));
    } catch (const vl::db::DbError&) {
        // The lookup itself failed, which must stay distinct from 0: the caller reports "unknown"
        // here and "not saved" there.
        return std::nullopt;
    }
}

}  // namespace

// An empty recordset gives an empty hash, which SaveEditorEntry takes to mean that the row no
// longer exists.
QHash<QString, Value> RowValues(const vl::db::Recordset& rs) {
    QHash<QString, Value> row;
    if (rs.Eof()) return row;
    for (int i = 0; i < rs.FieldCount(); ++i) row.insert(rs.FieldName(i).toLower(), rs.Field(i));
    return row;
}

// Each turn of the loop makes one attempt through PlaceInTransaction, with the write lambda doing
// the statements. When write meets a field both users changed, it records the clash and returns
// false; the question is put after that attempt, the answer is stored, and the next turn reads the
// row afresh. The loop ends on a written entry, a declined conflict or a database error.
SaveResult SaveEditorEntry(vl::db::Connection& db, const EntrySave& e, const vl::core::ClashQuestion& askClash,
                           const FieldQuestion& askField) {
    SaveResult result;
    if (!vl::core::HasSchedulerRight(vl::core::SchedulerRight::Write)) {
        result.outcome = SaveResult::Outcome::Refused;
        return result;
    }
    // Kept outside the loop, so clashes accepted in one attempt are handed to the next.
    vl::core::AcceptedClashes accepted;
    // Fields another user changed too, with the user's answer for the value they met.
    struct Decision {
        // The other user's values as they were when the question was answered. The answer holds
        // for these values alone.
        EntryColumns theirs;
        bool mine;
    };
    QHash<QString, Decision> decisions;
    const std::vector<const FieldColumns*> changed = ChangedFields(e);
    try {
        for (;;) {
            // These three belong to a single attempt and start afresh with it. The lambda fills
            // them by reference, and they are read after PlaceInTransaction has returned or
            // thrown.
            std::optional<FieldClash> clash;
            bool added = false;
            std::int32_t written = 0;
            auto write = [&]() -> bool {
                const EntryColumns stamps = {{QStringLiteral("lastmodifieddate"), e.now},
                                             {QStringLiteral("lastmodifieduid"), e.userId}};
                QHash<QString, Value> row;
                if (e.key > 0) {
                    ++g_statements;
                    // FOR UPDATE locks the row until the transaction ends, so the values compared
                    // below cannot be changed by someone else before the UPDATE.
                    row = RowValues(db.Query(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ? FOR UPDATE"), {e.key}));
                }
                if (row.isEmpty()) {
                    // New, or the edited row has gone (another user deleted it): the entry is written anew.
                    EntryColumns cols = e.columns;
                    // A new row takes all of the window's columns, not just the changed ones,
                    // since there is no stored row to supply the rest.
                    cols.insert(cols.end(), stamps.begin(), stamps.end());
                    cols.emplace_back(QStringLiteral("createddate"), e.now);
                    cols.emplace_back(QStringLiteral("createduid"), e.userId);
                    written = Insert(db, cols);
                    added = true;
                    // The booking's end is capped at 1440: an entry ending at 1470 is booked to
                    // 1440, one ending at 1410 keeps its end.
                    if (e.withRoom)
                        InsertBooking(db, e, written, e.place.date, e.place.start, std::min(e.place.end, 1440));
                    // Written on the same connection as the entry, so the audit row is part of the
                    // same transaction.
                    vl::core::WriteAuditLogOn(db, e.userId, QStringLiteral("Scheduler"), QStringLiteral("Add Appointment"),
                                              QString(), e.addedNotes);
                    return true;
                }
                // Only what the user changed; a field another user changed meanwhile is asked about.
                EntryColumns sets;
                bool timeWritten = false;
                for (const FieldColumns* f : changed) {
                    const EntryColumns mine = Columns(e.columns, *f);
                    const EntryColumns theirs = StoredColumns(row, mine);
                    const EntryColumns loaded = StoredColumns(e.loadedRow, mine);
                    bool writeMine = true;
                    // A question is needed only when the stored value differs both from what was
                    // loaded and from what this user wants. With ncolor loaded as 3 and now set to
                    // 7: stored 3 is simply overwritten, stored 7 already agrees, stored 5 is a
                    // clash. Without a loaded row there is nothing to compare, and the user's
                    // value is written.
                    if (!e.loadedRow.isEmpty() && !SameColumns(theirs, loaded) && !SameColumns(theirs, mine)) {
                        const auto d = decisions.constFind(QLatin1String(f->field));
                        // An earlier answer is used only if the stored value is still the one it
                        // was given for. If the field has changed again since, the user is asked
                        // again.
                        if (d == decisions.constEnd() || !SameColumns(d->theirs, theirs)) {
                            clash = FieldClash{QLatin1String(f->field), theirs, mine};
                            // Leaves before this attempt has changed anything: up to here the
                            // columns have only been collected in sets.
                            return false;
                        }
                        writeMine = d->mine;
                    }
                    // A field the user gave up is left out of the UPDATE, so the row keeps the
                    // other user's value.
                    if (!writeMine) continue;
                    sets.insert(sets.end(), mine.begin(), mine.end());
                    if (QLatin1String(f->field) == QLatin1String("date and time")) timeWritten = true;
                }
                written = e.key;
                {
                    // The stamps go with every save, also one that kept every field of the other user's.
                    sets.insert(sets.end(), stamps.begin(), stamps.end());
                    // Placeholders are numbered by position: the values follow the order of sets
                    // and the key comes last, for the WHERE. The stamps guarantee at least one
                    // column in the SET list.
                    QStringList parts;
                    vl::db::Params params;
                    for (const auto& [c, v] : sets) {
                        parts << c + QStringLiteral(" = ?");
                        params.push_back(v);
                    }
                    params.emplace_back(e.key);
                    ++g_statements;
                    db.Execute(QStringLiteral("UPDATE appointments SET ") + parts.join(QStringLiteral(", ")) +
                                   QStringLiteral(" WHERE nkeyid = ?"),
                               params);
                }
                // The booking goes with the entry's place as it now stands.
                auto placeNow = [&](const char* c) {
                    // If this user's time is being written, the window's values apply; otherwise
                    // the locked row's do. Example: the user changes only the room while another
                    // has moved the entry to 600-660, so the booking is made for 600-660 and not
                    // for the times the window shows.
                    if (timeWritten)
                        if (const Value* v = Find(e.columns, QLatin1String(c))) return *v;
                    return Stored(row, c);
                };
                // The old booking is deleted first in either case, so an entry whose room was
                // taken away ends with none. If only the time changed, the existing booking is
                // moved, and an entry without one is unaffected.
                if (e.roomChanged) {
                    ++g_statements;
                    db.Execute(QStringLiteral("DELETE FROM roomschedule WHERE apptid = ?"), {e.key});
                    if (e.withRoom) InsertBooking(db, e, e.key, placeNow("dapptdate"), placeNow("nstarttime"), placeNow("nendtime"));
                } else if (timeWritten) {
                    ++g_statements;
                    db.Execute(QStringLiteral("UPDATE roomschedule SET nStartTime = ?, nEndTime = ?, nApptDate = ? WHERE apptid = ?"),
                               {placeNow("nstarttime"), placeNow("nendtime"), placeNow("dapptdate"), e.key});
                }
                vl::core::WriteAuditLogOn(db, e.userId, QStringLiteral("Scheduler"), QStringLiteral("Modify Appointment"),
                                              QString(), e.modifiedNotes);
                return true;
            };
            vl::core::Placed placed = vl::core::Placed::Abandoned;
            try {
                placed = vl::core::PlaceInTransaction(db, {e.place}, accepted, askClash, write);
            } catch (const vl::db::DbError& err) {
                // SQLSTATE 08007 means the connection was lost while the transaction's outcome was
                // undecided. Other errors go to the outer handler and are reported as Failed.
                if (err.SqlState() != QLatin1String("08007")) throw;
                // The commit's outcome is unknown: look for the row rather than invite a second one.
                const std::optional<std::int32_t> found = LookForRow(db, e, added, written);
                // The error is kept for all three lost outcomes, even when the row turns out to be
                // there.
                result.error = err;
                result.added = added;
                if (!found) {
                    result.outcome = SaveResult::Outcome::LostUnknown;
                } else if (*found == 0) {
                    result.outcome = SaveResult::Outcome::LostUnsaved;
                } else {
                    result.outcome = SaveResult::Outcome::Saved;
                    result.lostButSaved = true;
                    result.key = *found;
                }
                return result;
            }
            if (placed == vl::core::Placed::Written) {
                result.outcome = SaveResult::Outcome::Saved;
                result.key = written;
                result.added = added;
                return result;
            }
            // The write lambda returns false only after setting clash, and the dereference below
            // relies on that. Inserting under the same field name replaces an older answer.
            if (placed == vl::core::Placed::Declined) {
                result.outcome = SaveResult::Outcome::Declined;
                return result;
            }
            // A field both users changed: asked now that the transaction has ended.
            decisions.insert(clash->field, Decision{clash->theirs, askField(*clash)});
        }
    } catch (const vl::db::DbError& err) {
        // Takes errors from the attempts, including those thrown again by the inner handler.
        result.outcome = SaveResult::Outcome::Failed;
        result.error = err;
    }
    return result;
}

}  // namespace vl::editor
