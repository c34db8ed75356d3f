// The grid form's status commands (check-in, Kept, missed and cancelled) and its session note.
#include "views/common/GridForm.h"
#include "views/common/GridFormShared.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/doclink.h"
#include "core/entrymove.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "shell/SchedulerView.h"

#include <QAction>
#include <QMenu>


namespace vl::views {

using namespace vl::core;
using namespace vl::ui;
using namespace gridform;

namespace {

// Whether a row of the key is there; Failed after a reported database error.
Lookup<bool> RowThere(std::int32_t key) {
    // An absent row is a hit holding false, not a failure, so SetCancelStatus can tell a deleted
    // appointment from a database that gave no answer.
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT 1 FROM appointments WHERE nkeyid = ?"), {key});
        return Lookup<bool>::Hit(!rs.Eof());
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error saving appointment. "), e);
        return Lookup<bool>::Fail(e.Description());
    }
}

}  // namespace

// The separator is shown and hidden with its five commands, so no stray line stays in the menu.
void GridForm::ShowStatusMenus(bool visible) {
    for (QAction* a : {actStatusSep, actCheckIn, actKept, actMissed, actPCancel, actTCancel}) a->setVisible(visible);
}

// Callers clear all five checks with false and then check one, which is what keeps the statuses
// exclusive.
void GridForm::SetStatusMenuChecks(bool checked) {
    for (QAction* a : {actCheckIn, actKept, actMissed, actPCancel, actTCancel}) a->setChecked(checked);
}

void GridForm::CheckIn() {
    // Comes before every early return, so it also happens when the command is then refused.
    UndoMenuToggle();
    SchedulerState& s = State();
    const int i = ctMDay1->SelectedItem();
    // Item numbers start at 1, and anything lower means no selection. Without an installed arrival
    // window the command ends silently.
    if (i < 1 || !ctMDay1->ItemExists(i) || !HasDayWindow(win::frmarrivalTime)) return;
    if (RefuseWithoutWrite()) return;
    // The key travels both ways through the shared state. It is set before the modal window opens,
    // and a value still above 0 afterwards counts as a completed check-in; at 0 or below, the item
    // and the checks stay as they were.
    s.CheckInApptKey = KeyOf(i);
    OpenDayWindow(win::frmarrivalTime, BaseHandOver());
    if (s.CheckInApptKey > 0) {
        ctMDay1->SetItemColor(i, kColorCheckedIn);
        // DayItemOfRow gives a checked-in row the same icon 3, so a later reading of the day
        // agrees with what is set here.
        ctMDay1->SetItemStatusIcon(i, 3);
        SetStatusMenuChecks(false);
        actCheckIn->setChecked(true);
        host_.RefreshCheckedInList();
        ShowPatientAlert(QString::fromLatin1(kAlertCheckIn), GetPipeField(ctMDay1->ItemData(i), 3));
    }
}

void GridForm::mnuAKept_Click() {
    UndoMenuToggle();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    // The whole change is left to saveappt; this handler touches neither the item nor the menu
    // checks.
    saveappt(i, SaveWhat::Kept);
}

// Stores one of the three missed or cancelled codes and then brings the item, the menu checks and
// the checked-in list into line with it. Every return before the write leaves the stored status
// alone.
void GridForm::SetCancelStatus(std::int32_t code) {
    UndoMenuToggle();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    if (RefuseWithoutWrite()) return;
    const std::int32_t key = KeyOf(i);
    const Lookup<bool> there = RowThere(key);
    // RowThere has already reported the error, and the item stays because nothing is known about
    // its row.
    if (there.Failed()) return;
    if (!there.value) {
        ReportNotFoundOnSave();
        // The row is gone from the database, so the item leaves the grid too and the info display
        // is cleared with item 0.
        ctMDay1->RemoveItem(i);
        ShowItemInfo(0);
        return;
    }
    // The item shows the new status only once it is stored.
    if (!SetApptColor(key, code)) return;
    ctMDay1->SetItemColor(i, code);
    // Icon 0 removes the check-in mark that an earlier CheckIn may have left.
    ctMDay1->SetItemStatusIcon(i, 0);
    SetStatusMenuChecks(false);
    // A code that is neither missed nor patient-cancelled ends at actTCancel, so pass only the
    // three cancel codes.
    QAction* own = code == kColorMissed ? actMissed : code == kColorPatientCancelled ? actPCancel : actTCancel;
    own->setChecked(true);
    // The appointment may have been checked in until now, so the list has to be read again.
    host_.RefreshCheckedInList();
}

// Opens the note linked to the selected item or starts a new one. With a linked note the note's
// type picks the window; without one the item's colour does, and a colour that is neither missed,
// cancelled nor Kept does nothing.
void GridForm::SessionNote() {
    SchedulerState& s = State();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) {
        if (rules_.noteWarnsWithoutItem)
            Warn(QStringLiteral("No appointment selected. First select a Kept or Missed appointment."));
        return;
    }
    BusyPointer busy;
    const std::int32_t key = KeyOf(i);
    if (ctMDay1->ItemSessionIcon(i) == 2) {
        const std::int32_t noteId = GetApptNoteId(key);
        const QString patientId = GetApptPatientId(key);
        // The user's own note skips the patient access check. Ids are compared without regard to
        // case here.
        const bool own = GetSessionProviderId(noteId).compare(s.UserId, Qt::CaseInsensitive) == 0;
        if (!own && !CanUserSeePatient(patientId)) {
            busy.Restore();
            MsgBox(QStringLiteral("You do not have access rights to open the selected note associated with this appointment."),
                   vbExclamation, QStringLiteral("Access Denied"));
            return;
        }
        const std::int16_t type = GetSessionType(noteId);
        // Types 6 to 8 go to the missed-appointment window, which gets the note through
        // MissedNoteId. Types 1 and 2 open as appointment notes. Another type, such as 4, opens
        // only where otherNoteTypesOpen is set, and type 9 opens nothing.
        if (type >= 6 && type <= 8) {
            s.MissedNoteId = noteId;
            OpenDayWindow(win::frmmsdApt);
        } else if (type == 1 || type == 2 || (rules_.otherNoteTypesOpen && type != 9)) {
            OpenApptNote(noteId, key);
        }
        return;
    }
    if (s.ProviderId != s.UserId) {
        busy.Restore();
        MsgBox(QStringLiteral("In order to create a note or view an existing associated note, you must be logged on as the "
                              "rendering provider for this appointment."),
               vbExclamation, QStringLiteral("Veltrane"));
        return;
    }
    // Creating a note needs the right to write notes.
    if (rules_.noteNeedsNoteLevel && s.NoteAccess < 2) {
        busy.Restore();
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        return;
    }
    const qint64 color = ctMDay1->ItemColor(i);
    if (IsMissedOrCancelled(static_cast<std::int32_t>(color))) {
        // Clears the id left by an earlier opening, so the window does not take up another
        // appointment's note.
        s.MissedNoteId = 0;
        OpenDayWindow(win::frmmsdApt);
    } else if (color == kColorKept) {
        // Zeroed first, so a chooser closed without a choice creates nothing instead of reusing
        // the last type.
        s.ChosenNoteType = 0;
        OpenDayWindow(win::frmSNoteType);
        // Another user's note, linked meanwhile, is marked on the item: open it as any linked note.
        if (s.ChosenNoteType >= 1 && !CreateNoteFromAppt(key, s.ChosenNoteType) && ctMDay1->ItemSessionIcon(i) == 2)
            SessionNote();
    }
}

}  // namespace vl::views
