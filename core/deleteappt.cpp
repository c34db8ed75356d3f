// The grids' delete command, the deletion of one entry with what hangs on it and its audit row,
// and the reading and deleting of a series' dates.
#include "core/deleteappt.h"

#include "core/apptcodes.h"
#include "core/auditlog.h"
#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/ui/MsgBox.h"

#include <utility>

namespace vl::core {

namespace {

SeriesDatesDialog g_seriesDialog;

const QString kDeleteErrorContext = QStringLiteral("Error deleting appointment. ");
const QString kDeleteErrorTitle = QStringLiteral("Error Deleting");

void ShowDeleteError(const QString& description) {
    vl::ui::MsgBox(kDeleteErrorContext + description, vl::ui::vbExclamation, kDeleteErrorTitle);
}

DeleteOutcome Failed(const QString& error) { return DeleteOutcome{DeleteStatus::Failed, error}; }

// Hands the series to the series-dates dialog and reloads the view, whatever was chosen there.
void DeleteSeries(std::int32_t repeatingRef) {
    std::vector<SeriesMember> members;
    try {
        members = ReadSeriesMembers(repeatingRef);
    } catch (const vl::db::DbError& e) {
        ShowDeleteError(e.Description());
        return;
    }
    if (g_seriesDialog) g_seriesDialog(members);
    // The dialog may have let the view go; reload the one shown now.
    if (CurrentViewGrid* view = GetCurrentViewGrid()) view->Reload();
}

// The audit row goes with the deletion, in its transaction (behind the audit writer's own
// savepoint, so a row that cannot be written does not undo the deletion).
std::function<void(vl::db::Connection&)> AuditedDeletion(const QDate& date, const QString& startText,
                                                         const QString& text) {
    return [date, startText, text](vl::db::Connection&) { LogDeletedAppointment(date, startText, text); };
}

}  // namespace

DeleteOutcome DeleteApptWithChildren(std::int32_t key) {
    return DeleteApptWithChildren(key, {});
}

DeleteOutcome DeleteApptWithChildren(std::int32_t key, const std::function<void(vl::db::Connection&)>& alsoInTransaction) {
    if (key <= 0) return DeleteOutcome{};
    try {
        vl::db::Connection& db = MainDb();
        vl::db::Transaction tx(db);
        db.Execute(QStringLiteral("DELETE FROM AppointmentsGroup WHERE nKeyId = ?"), {key});
        db.Execute(QStringLiteral("DELETE FROM roomschedule WHERE apptid = ?"), {key});
        db.Execute(QStringLiteral("DELETE FROM AppointmentsEvents WHERE nkeyid = ?"), {key});
        if (db.Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key}) == 0) {
            // Another user took the entry; its child rows are theirs to clean up.
            return DeleteOutcome{};
        }
        if (alsoInTransaction) alsoInTransaction(db);
        tx.Commit();
        return DeleteOutcome{DeleteStatus::Deleted, QString()};
    } catch (const vl::db::DbError& e) {
        return Failed(e.Description());
    }
}

std::vector<SeriesMember> ReadSeriesMembers(std::int32_t repeatingRef) {
    vl::db::Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT nkeyid, dapptdate, nstarttime, cappttext, ncolor FROM appointments "
        "WHERE repeating = 1 AND repeating_ref = ? ORDER BY dapptdate, nstarttime, nkeyid"),
        {repeatingRef});
    std::vector<SeriesMember> members;
    members.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        SeriesMember m;
        m.key = static_cast<std::int32_t>(rs.Int("nkeyid"));
        m.date = rs.Field("dapptdate").toDate();
        m.startText = MinutesToTimeText(static_cast<std::int16_t>(rs.Int("nstarttime")));
        m.text = rs.Text("cappttext");
        m.groupSession = rs.Int("ncolor") == kColorGroupSession;
        members.push_back(std::move(m));
    }
    return members;
}

DeleteOutcome DeleteSeriesMember(const SeriesMember& member) {
    if (!HasSchedulerRight(SchedulerRight::Delete))
        return Failed(QStringLiteral("You do not have permissions for this function."));
    return DeleteApptWithChildren(member.key, AuditedDeletion(member.date, member.startText, member.text));
}

void SetSeriesDatesDialog(SeriesDatesDialog dialog) { g_seriesDialog = std::move(dialog); }

bool HasSeriesDatesDialog() { return static_cast<bool>(g_seriesDialog); }

bool IsSeriesMember(std::int32_t key) {
    vl::db::Recordset rs = MainDb().Query(
        QStringLiteral("SELECT 1 FROM appointments WHERE nkeyid = ? AND COALESCE(repeating, 0) <> 0 "
                       "AND COALESCE(repeating_ref, 0) > 0"),
        {key});
    return !rs.Eof();
}

void DeleteSelectedAppt() {
    const SchedulerState& s = State();
    if (s.CurrentView != 1 && s.CurrentView != 2 && s.CurrentView != 4) return;
    CurrentViewGrid* grid = GetCurrentViewGrid();
    if (!grid) return;
    const int index = grid->SelectedItem();
    if (index < 1) return;

    // While an editor for a new entry is open, the entry it made is being abandoned: no
    // question, and the right to create is enough.
    const bool abandoningNew = s.NewApptMode;
    if (!RequireSchedulerRight(abandoningNew ? SchedulerRight::Write : SchedulerRight::Delete)) return;
    if (!abandoningNew &&
        vl::ui::MsgBox(QStringLiteral("Are you sure you want to delete this appointment?"), vl::ui::vbYesNo,
                       QStringLiteral("Delete Appointment")) != vl::ui::vbYes)
        return;

    bool numeric = false;
    const std::int32_t key = grid->ItemKey(index).trimmed().toInt(&numeric);
    if (!numeric || key <= 0) return;
    // Taken before the item leaves the grid.
    const QDate date = grid->ItemDate(index);
    const QString startText = MinutesToTimeText(grid->ItemStart(index));
    const QString text = grid->ItemText(index);

    try {
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT repeating, repeating_ref FROM appointments WHERE nkeyid = ?"), {key});
        // Deleted by another user since the view was loaded: nothing to do.
        if (rs.RecordCount() == 0) return;
        const std::int64_t repeating = rs.Int("repeating");      // Null reads as 0
        const std::int64_t repeatingRef = rs.Int("repeating_ref");
        if (!abandoningNew && repeating != 0 && repeatingRef > 0) {
            DeleteSeries(static_cast<std::int32_t>(repeatingRef));
            return;
        }
    } catch (const vl::db::DbError& e) {
        ShowDeleteError(e.Description());
        return;
    }

    const DeleteOutcome outcome = DeleteApptWithChildren(key, AuditedDeletion(date, startText, text));
    if (outcome.status == DeleteStatus::Failed) {
        ShowDeleteError(outcome.error);
        return;
    }
    if (outcome.status == DeleteStatus::NotFound) return;
    grid->RemoveItem(index);
}

}  // namespace vl::core
