// The Ledgora calendar's commands: adding an appointment or an event, changing and deleting
// the selected one, its session note and the schedule report.
#include "practice/frmLGAppts.h"

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "practice/frmLGAppt.h"
#include "practice/frmLGClients.h"
#include "practice/frmLGEvents.h"
#include "practice/lgappt.h"
#include "practice/lgdata.h"
#include "practice/lgevent.h"
#include "practice/lgnote.h"
#include "practice/lgwindows.h"

#include <QLabel>

namespace vl::practice {

using vl::controls::ctMDay;
using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

// Carries out the menu commands on the shown grid. Adding and modifying go the same way: check the
// user's rights, check the selection, run a modal dialog, then call ReloadAfterChange so that the
// grids show what is stored. Modifying and deleting learn what an item is from the grid itself:
// its color gives the kind, its status icon marks it as recurring and its data holds the Ledgora
// key. The two delete helpers answer whether a reload is due, not whether something was deleted.
void frmLGAppts::mnuAddAppt_Click() {
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        return;
    }
    ctMDay* grid = ShownGrid();
    if (grid->SelectedTime() < 0) {
        MsgBox(QStringLiteral("No appointment time selected. Select an appointment time and try again."),
               vl::ui::vbInformation);
        return;
    }
    // The provider comes from the selected column of the day grid, even while the week grid is
    // shown. SelectedColumnProvider has already told the user when it returns 0.
    const std::int32_t prov = SelectedColumnProvider();
    if (prov == 0) return;
    // Cleared first, so that closing the picker without a choice leaves 0 and the test below stops
    // the command. Otherwise the client of an earlier appointment would be used.
    SelectedClientId = 0;
    SelectedClientName.clear();
    {
        frmLGClients picker(*this);
        picker.SelectedProvId = prov;
        // A provider other than 0 proves that the column is within List2, so this index needs no
        // check of its own.
        picker.lblProvider->setText(QStringLiteral("Provider: ") + List2[static_cast<std::size_t>(ctMDay1->SelColumn() - 1)].name);
        picker.Load();
        vl::ui::ShowModal(&picker);
    }
    if (SelectedClientId <= 0) return;
    {
        frmLGAppt dlg(*this);
        // An id of 0 means a new appointment, where ModifyItem passes the stored id. It must be
        // set before Load.
        dlg.ApptId = 0;
        dlg.Load();
        vl::ui::ShowModal(&dlg);
    }
    ReloadAfterChange();
}

void frmLGAppts::mnuAddEvent_Click() {
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        return;
    }
    ctMDay* grid = ShownGrid();
    if (grid->SelectedTime() < 0) {
        MsgBox(QStringLiteral("No event time selected. Select an event time and try again."), vl::ui::vbInformation);
        return;
    }
    // Only tests that a provider column is selected, with the message if not; the id itself is not
    // passed on here.
    if (SelectedColumnProvider() == 0) return;
    {
        frmLGEvents dlg(*this);
        dlg.EventId = 0;
        dlg.Load();
        vl::ui::ShowModal(&dlg);
    }
    ReloadAfterChange();
}

void frmLGAppts::mnuModify_Click() {
    ctMDay* grid = ShownGrid();
    const int i = grid->SelectedItem();
    // Items count from 1, so a smaller number means that nothing is selected.
    if (i < 1 || !grid->ItemExists(i)) {
        MsgBox(QStringLiteral("No appointment selected."), vl::ui::vbInformation);
        return;
    }
    ModifyItem(grid, i);
}

// Opens the dialog that fits the item's kind. The rights are tested here too, because the menu
// command reaches this point without a test of its own.
void frmLGAppts::ModifyItem(ctMDay* grid, int i) {
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        return;
    }
    const bool recurring = grid->ItemStatusIcon(i) == kLGRecurringIcon;
    // A key of 0 or less names no stored record, and the cases below then end without opening a
    // dialog.
    const std::int32_t id = ParseLGKey(grid->ItemData(i));
    // The color is more than decoration: a change to the item colors must keep KindOfColor in
    // step, or items would be handled as the wrong kind.
    switch (KindOfColor(grid->ItemColor(i))) {
    case LGItemKind::Scheduled: {
        if (recurring) {
            MsgBox(QStringLiteral("You cannot modify a recurring appointment in Veltrane. Use Ledgora to modify this appointment."),
                   vl::ui::vbInformation);
            return;
        }
        if (id <= 0) return;
        {
            frmLGAppt dlg(*this);
            dlg.ApptId = id;
            dlg.Load();
            vl::ui::ShowModal(&dlg);
        }
        ReloadAfterChange();
        return;
    }
    // Tested without regard to recurrence or key, since a charged appointment is closed to changes
    // either way.
    case LGItemKind::Charged:
        MsgBox(QStringLiteral("This appointment has been charged. You cannot modify an appointment once it has been charged."),
               vl::ui::vbInformation);
        return;
    case LGItemKind::Event: {
        if (recurring) {
            MsgBox(QStringLiteral("You cannot modify a recurring event in Veltrane. Use Ledgora to modify this event."),
                   vl::ui::vbInformation);
            return;
        }
        if (id <= 0) return;
        {
            frmLGEvents dlg(*this);
            dlg.EventId = id;
            dlg.Load();
            vl::ui::ShowModal(&dlg);
        }
        ReloadAfterChange();
        return;
    }
    case LGItemKind::None: return;
    }
}

// Deleting needs level 3, one more than adding or modifying, so a user at level 2 can change an
// item but not remove it.
void frmLGAppts::mnuDelete_Click() {
    if (State().SchedulerAccess < 3) {
        MsgBox(QStringLiteral("You do not have rights to delete appointments or events."), vl::ui::vbExclamation);
        return;
    }
    ctMDay* grid = ShownGrid();
    const int i = grid->SelectedItem();
    if (i < 1 || !grid->ItemExists(i)) {
        MsgBox(QStringLiteral("No appointment selected."), vl::ui::vbInformation);
        return;
    }
    const bool recurring = grid->ItemStatusIcon(i) == kLGRecurringIcon;
    const std::int32_t id = ParseLGKey(grid->ItemData(i));
    switch (KindOfColor(grid->ItemColor(i))) {
    case LGItemKind::Scheduled:
        if (recurring) {
            MsgBox(QStringLiteral("Unable to delete a recurring appointment in Veltrane. Use Ledgora to delete this appointment."));
            return;
        }
        // Only an explicit Yes goes on; any other answer leaves the item alone.
        if (MsgBox(QStringLiteral("Are you sure you want to delete this appointment?"),
                   vl::ui::vbYesNo | vl::ui::vbExclamation, QStringLiteral("Delete Appointment")) != vl::ui::vbYes)
            return;
        if (DeleteLGAppointment(id)) ReloadAfterChange();
        return;
    case LGItemKind::Charged:
        MsgBox(QStringLiteral("This appointment has been charged. You cannot delete an appointment once it has been charged."),
               vl::ui::vbInformation);
        return;
    case LGItemKind::Event: {
        if (recurring) {
            MsgBox(QStringLiteral("Unable to delete a recurring event in Veltrane. Use Ledgora to delete this event."));
            return;
        }
        // An event can have several attendees, so the deletion must know for which provider it is
        // meant. In day mode that is the column the item stands in, not the selected column: an
        // item in column 2 gives List2[1]. In week mode the whole grid belongs to weekProvider_.
        std::int32_t prov = 0;
        if (DayMode()) {
            const int c = grid->ItemColumn(i);
            if (!ColumnInRange(c)) {
                MsgBox(kSelectColumn, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
                return;
            }
            prov = List2[static_cast<std::size_t>(c - 1)].provId;
        } else {
            prov = weekProvider_;
        }
        if (MsgBox(QStringLiteral("Are you sure you want to delete this event?"),
                   vl::ui::vbYesNo | vl::ui::vbExclamation, QStringLiteral("Delete Appointment")) != vl::ui::vbYes)
            return;
        if (DeleteLGEvent(id, prov)) ReloadAfterChange();
        return;
    }
    case LGItemKind::None: return;
    }
}

// Returns true when the grid should be loaded again. That includes Gone, where nothing was deleted
// here but the grid still shows an appointment that is no longer stored that way. Refused and a
// database error return false and leave the grid as it is.
bool frmLGAppts::DeleteLGAppointment(std::int32_t ctrnId) {
    try {
        const LGWriteOutcome outcome = DeleteScheduledLGAppointment(ctrnId);
        if (outcome == LGWriteOutcome::Refused) return false;
        if (outcome == LGWriteOutcome::Gone)
            MsgBox(QStringLiteral("The appointment was not deleted: another user has charged or deleted it in Ledgora."),
                   vl::ui::vbExclamation);
        // The grid shows the stored state either way.
        return true;
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error deleting appointment. ") + e.Description(), vl::ui::vbExclamation);
        return false;
    }
}

// Returns true for every outcome but a refusal or a database error, so the caller reloads even
// when nothing was deleted.
bool frmLGAppts::DeleteLGEvent(std::int32_t eventId, std::int32_t provId) {
    LGEventDeletion done = LGEventDeletion::Refused;
    try {
        done = DeleteLGEventForProvider(eventId, provId);
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error deleting event. ") + e.Description(), vl::ui::vbExclamation);
        return false;
    }
    // What was and was not removed, when the grid would not show it.
    QString told;
    switch (done) {
    case LGEventDeletion::Refused: return false;
    case LGEventDeletion::Gone:
        told = QStringLiteral("The event was not deleted: another user has deleted it in Ledgora.");
        break;
    case LGEventDeletion::AttendeeOfEveryonesEvent:
        // The column still shows an event of every provider: say what did change.
        told = QStringLiteral("Only this provider was taken off the event's attendee list. The event "
                              "belongs to every provider and stays on the calendar; use Ledgora to "
                              "delete it.");
        break;
    case LGEventDeletion::NotAttending:
        told = QStringLiteral("Nothing was deleted: this event belongs to every provider, not to this "
                              "provider alone. Use Ledgora to change it.");
        break;
    // These two need no message, as the event leaves the provider's column or week on the reload.
    case LGEventDeletion::Whole:
    case LGEventDeletion::Attendee: break;
    }
    if (!told.isEmpty()) MsgBox(told, vl::ui::vbInformation);
    return true;
}

// Makes no test of rights itself; setmenuaccess enables the item only with note level 2 or higher
// and an existing session id column.
void frmLGAppts::mnuSessionNote_Click() {
    RunSessionNote(*this);
}

void frmLGAppts::mnuFReport_Click() {
    vl::ui::BusyPointer busy;
    // The report kind travels through the shared state, so it must be set before the window opens.
    State().ReportKind = 8;
    OpenLGWindow(kLGReportWindow);
}

}  // namespace vl::practice
