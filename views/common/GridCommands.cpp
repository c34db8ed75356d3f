// The grid form's commands that open windows: the opening of an entry by its kind, the
// Appointments menu (new, edit, delete, repeat, slip, searches) and the File, View and Help items.
#include "views/common/GridForm.h"
#include "views/common/GridFormShared.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/deleteappt.h"
#include "core/dezazida.h"
#include "core/entrymove.h"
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

// Also the warning of EditSelected and PrintSlip, where it is an item and not a time that is
// lacking.
const QString kNoTimeSelected = QStringLiteral("No Appointment Time is Currently Selected");

}  // namespace

// ---------------------------------------------------------------------------------------
// Opening entries

void GridForm::editappt2(int i) {
    SchedulerState& s = State();
    const std::int32_t key = KeyOf(i);
    s.EditApptKey = key;
    // The lookup keeps a failed read apart from a missing row: a failure leaves the grid as it is,
    // while a missing row reloads it so that the vanished entry goes.
    const Lookup<bool> there = ApptExists(key);
    if (there.Failed()) {
        ReportDbError(QStringLiteral("Error opening appointment table. "), vl::db::DbError(there.error));
        return;
    }
    if (!there.Found()) {
        MsgBox(QStringLiteral("Appointment not found in database. It may have been deleted by another user."), vbExclamation);
        Reload();
        return;
    }
    s.NewApptMode = false;
    BusyPointer busy;

    // The kind comes from the stored row, never from what an earlier command left.
    std::int32_t ncolor = static_cast<std::int32_t>(ctMDay1->ItemColor(i));
    vl::db::Value appttype;
    QString clinician, patientId;
    try {
        // If the row disappears after the existence test, the query comes back empty and the kind
        // is judged from the grid's colour with an empty type.
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT ncolor, appttype, clinicianid, patientid FROM appointments WHERE nkeyid = ?"), {key});
        if (!rs.Eof()) {
            ncolor = static_cast<std::int32_t>(rs.Int(QStringLiteral("ncolor")));
            appttype = rs.Field(QStringLiteral("appttype"));
            clinician = rs.Text(QStringLiteral("clinicianid"));
            patientId = rs.Text(QStringLiteral("patientid"));
        }
    } catch (const vl::db::DbError& e) {
        // The normal pointer has to be back before a message waits for the user.
        busy.Restore();
        ReportDbError(QStringLiteral("Error opening appointment. "), e);
        return;
    }
    EntryKind kind = ClassifyEntry(ncolor, appttype);
    // The colour alone does not settle these two kinds. The activity clinician, matched in any
    // letter case, makes the entry an activity; failing that, a stored patient makes it a
    // patient's entry, but only in views where otherColoursKind is 0.
    if (kind == EntryKind::None || kind == EntryKind::GroupSession) {
        if (clinician.compare(QLatin1String(kActivityClinician), Qt::CaseInsensitive) == 0)
            kind = EntryKind::Activity;
        else if (rules_.otherColoursKind == 0 && !patientId.isEmpty())
            kind = EntryKind::PatientAppointment;
    }
    switch (kind) {
    case EntryKind::TypeBlock: s.EditorEntryKind = 4; break;
    case EntryKind::Activity:
        s.EditorEntryKind = 2;
        s.GroupEventKey = IsGroupEvent(key);
        // An activity with attendees has its own window and returns here, so frmnore never opens
        // for it. The key names the event while that window is open and is zeroed afterwards, so
        // that no later command takes it for its own.
        if (s.GroupEventKey > 0) {
            OpenDayWindow(win::frmactsc, BaseHandOver());
            s.GroupEventKey = 0;
            Reload();
            return;
        }
        break;
    case EntryKind::Availability: s.EditorEntryKind = 3; break;
    case EntryKind::PatientAppointment: s.EditorEntryKind = 1; break;
    default:
        // A view with otherColoursKind at 1 opens such an entry as kind 1; with 0 it is refused,
        // and neither a window nor a reload follows.
        if (rules_.otherColoursKind > 0) {
            s.EditorEntryKind = rules_.otherColoursKind;
            break;
        }
        busy.Restore();
        MsgBox(QStringLiteral("This entry is of no known kind and cannot be opened."), vbExclamation);
        return;
    }
    // No times are handed over, unlike for a new entry; EditApptKey and EditorEntryKind, both set
    // above, say which entry this is and of what kind.
    OpenDayWindow(win::frmnore, BaseHandOver());
    Reload();
}

// Fills the hand-over from the grid item, except for the group id and the room, which are looked
// up by the entry's key. The grid is reloaded once the window has been opened, whatever was done
// there.
void GridForm::editgroup(int i) {
    SchedulerState& s = State();
    BusyPointer busy;
    s.NewApptMode = false;
    const std::int32_t key = KeyOf(i);
    HandOver h = BaseHandOver();
    h.key = key;
    h.groupName = ctMDay1->ItemText(i);
    // The session's own group, not whichever group's name begins with the text.
    try {
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT GroupId FROM AppointmentsGroup WHERE nKeyId = ? AND GroupId IS NOT NULL LIMIT 1"), {key});
        if (!rs.Eof()) h.groupId = static_cast<int>(rs.Int(QStringLiteral("GroupId")));
    } catch (const vl::db::DbError& e) {
        // Does not end the command: the window still opens, with the group's name but the
        // hand-over's default group id, just as when no row is found.
        ReportDbError(QStringLiteral("Error returning Group Members. "), e);
    }
    h.date = DateOfItem(i);
    h.location = ctMDay1->ItemLocation(i);
    h.start = ctMDay1->ItemStart(i);
    h.end = ctMDay1->ItemEnd(i);
    if (!ctMDay1->ItemData(i).isEmpty()) h.note = GetPipeField(ctMDay1->ItemData(i), 2);
    h.roomId = GetScheduledRoomId(key);
    OpenDayWindow(win::frmgrptx, h);
    Reload();
}

// ---------------------------------------------------------------------------------------
// Appointments menu

void GridForm::NewEntry(std::int16_t entryKind, bool group) {
    SchedulerState& s = State();
    if (Level() < 2) return;
    // Nothing is booked into a period that could not be read; try it again first.
    if (loadFailed_ && (RetryFailedLoad(), loadFailed_)) return;
    // A kind of 0 leaves the editor kind as the last command set it. The kind is stored before the
    // time test, so it stays even when the command ends in the warning.
    if (entryKind > 0) s.EditorEntryKind = entryKind;
    if (ctMDay1->SelectedTime() < 0) {
        Warn(kNoTimeSelected);
        s.NewApptMode = false;
        return;
    }
    // Raised only once a time is known to be selected, and lowered again before the reload, so
    // that a later edit does not start in new-entry mode.
    s.NewApptMode = true;
    HandOver h = BaseHandOver();
    h.start = ctMDay1->SelStart();
    h.end = ctMDay1->SelEnd();
    h.date = DateOfSelection();
    {
        // The inner block ends the busy pointer as soon as the window call returns, before the
        // reload.
        BusyPointer busy;
        OpenDayWindow(group ? win::frmgrptx : win::frmnore, h);
    }
    s.NewApptMode = false;
    Reload();
}

void GridForm::EditSelected() {
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) {
        Warn(kNoTimeSelected);
        return;
    }
    // Comes after the selection test, so a read-only user without a selection still gets the
    // warning, and with one nothing happens.
    if (Level() < 2) return;
    // The type is looked up only for the group colour; a type block painted in that colour goes to
    // editappt2 like other entries.
    if (ctMDay1->ItemColor(i) == kColorGroupSession && GetApptType(KeyOf(i)) != kApptTypeBlock)
        editgroup(i);
    else
        editappt2(i);
}

void GridForm::DeleteSelected() {
    SchedulerState& s = State();
    DeleteTag.clear();
    const int i = ctMDay1->SelectedItem();
    const bool there = i >= 1 && ctMDay1->ItemExists(i);
    // Decides the route: 0 means an ordinary entry or no item, which DeleteSelectedAppt or nothing
    // handles; a positive key means an activity with attendees, which asks through frmDeleteEvent.
    s.GroupEventKey = there ? IsGroupEvent(KeyOf(i)) : 0;
    if (s.GroupEventKey < 1) {
        if (there) DeleteSelectedAppt();
        ShowItemInfo(0);
        return;
    }
    // Without the window that asks what to delete, nothing is deleted; the key is still zeroed.
    if (!HasDayWindow(win::frmDeleteEvent)) {
        s.GroupEventKey = 0;
        return;
    }
    DeleteTag = OpenDayWindow(win::frmDeleteEvent, BaseHandOver());
    // GroupEventKey must hold through both windows, as the second picks attendees of the same
    // event; it is zeroed only after them.
    if (DeleteTag == QStringLiteral("Selected")) OpenDayWindow(win::frmactsc, BaseHandOver());
    s.GroupEventKey = 0;
    Reload();
}

void GridForm::RepeatSelected() {
    State().NewApptMode = false;
    if (ctMDay1->SelectedItem() < 1) {
        Warn(QStringLiteral("No appointment selected. First add or select an appointment and then perform Repeating function."));
        return;
    }
    if (Level() < 2) return;
    BusyPointer busy;
    OpenDayWindow(win::frmRecurAppt, BaseHandOver());
    // Where the rule is off, the grid keeps showing what it held before the window opened.
    if (rules_.repeatReloads) Reload();
}

// Asks for no write level, so read-only users can print a slip too, and leaves the grid without a
// reload.
void GridForm::PrintSlip() {
    if (ctMDay1->SelectedItem() < 1) {
        Warn(kNoTimeSelected);
        return;
    }
    OpenDayWindow(win::frmpappt, BaseHandOver());
}

void GridForm::AppointmentsOpening() {
    if (contextMenuOpen_) return;  // the popup has set its items itself
    const int i = ctMDay1->SelectedItem();
    const bool write = Level() >= 2;
    // Both start allowed, so with no item selected a user who may write finds them enabled.
    bool repeat = true, edit = true;
    if (i >= 1 && ctMDay1->ItemExists(i)) {
        const qint64 c = ctMDay1->ItemColor(i);
        if (c == kPaintHoliday) {
            repeat = edit = false;
        } else if (c == kColorActivity) {
            SchedulerState& s = State();
            // An activity with attendees loses Repeating but keeps Edit. The shared key only
            // carries the answer here and goes back to 0 at once.
            s.GroupEventKey = IsGroupEvent(KeyOf(i));
            repeat = s.GroupEventKey == 0;
            s.GroupEventKey = 0;
        }
    }
    // Read-only users never get Repeating or Edit back.
    EnableItem(actRepeat, write && repeat);
    EnableItem(actEdit, write && edit);
    // Stands last because it only disables; the two calls above could otherwise undo it.
    DisableMissingEntryWindows(i);
}

void GridForm::mnuAFind_Click() {
    BusyPointer busy;
    OpenDayWindow(win::frmfinda);
    host_.cycledate(2);
}

void GridForm::mnuASearchbyApptType_Click() {
    BusyPointer busy;
    OpenDayWindow(win::frmfirstatype);
    host_.cycledate(2);
}

void GridForm::mnuASearchbyOpening_Click() {
    SchedulerState& s = State();
    BusyPointer busy;
    // The search may change the shown provider; the captions are redrawn only if it did.
    const QString before = s.ProviderId;
    // Cleared first, so that a cancelled search cannot jump to the date an earlier one found.
    s.OpeningSearchResult.clear();
    OpenDayWindow(win::frmsavail);
    if (s.ProviderId != before) host_.ShowProviderCaptions();
    // A cancelled search goes nowhere: the shown date stays.
    const QDate found = ParseShortDate(s.OpeningSearchResult, s.DateOrder);
    if (!s.OpeningSearchResult.isEmpty() && found.isValid()) host_.SetCurrentDate(found);
    host_.cycledate(2);
}

// ---------------------------------------------------------------------------------------
// File, View and Help

void GridForm::OpenList(const QString& window, std::int16_t listKind, const QDate& date) {
    BusyPointer busy;
    // A kind of 0, as the appointment types and holidays pass, leaves the stored kind alone.
    if (listKind > 0) State().ListEditorKind = listKind;
    HandOver h = BaseHandOver();
    h.date = date;  // the holiday list starts there
    OpenDayWindow(window, h);
}

std::vector<MenuRow> GridForm::ListRows(ListAndReportMenus& m) {
    // The date is read when the item is chosen, not when the menu is built, so a list opens on the
    // date shown at that moment.
    const auto list = [this](const char* window, std::int16_t kind) {
        return [this, window, kind] { OpenList(window, kind, host_.CurrentDate()); };
    };
    // Four of the rows open the same window, frmlocs, and differ only in the kind: 1 locations, 2
    // rooms, 3 activities, 4 availability.
    return {
        {1, "mnuFLoc", "&Location List...", list(win::frmlocs, 1), win::frmlocs, &m.mnuFLoc},
        {1, "mnuFRoomList", "&Room List...", list(win::frmlocs, 2), win::frmlocs, &m.mnuFRoomList},
        {1, "mnuFActList", "&Activity/Event List...", list(win::frmlocs, 3), win::frmlocs, &m.mnuFActList},
        {1, "mnuFAtypes", "Appointment &Types List", list(win::frmapttypes, 0), win::frmapttypes, &m.mnuFAtypes},
        {1, "mnuFAvail", "A&vailability List...", list(win::frmlocs, 4), win::frmlocs, &m.mnuFAvail},
        {1, "mnuFHolidays", "&Holidays", list(win::frmholidays, 0), win::frmholidays, &m.mnuFHolidays},
    };
}

std::vector<MenuRow> GridForm::ReportRows(ListAndReportMenus& m) {
    return {
        {0, "mnuReports", "&Reports", {}, {}, &m.mnuReports},
        {1, "mnuRSchedule", "&Schedule", [this] { OpenReport(1); }, win::frmschrpt, &m.mnuRSchedule},
        {1, "mnuRCancel", "&Cancellation Report", [this] { OpenReport(2); }, win::frmschrpt, &m.mnuRCancel},
        {1, "mnuRCC", "C&ourtesy Calls", [this] { OpenReport(7); }, win::frmschrpt, &m.mnuRCC},
    };
}

void GridForm::OpenReport(std::int16_t reportKind) {
    BusyPointer busy;
    // The three report items share one window, so the kind has to be stored before it opens.
    State().ReportKind = reportKind;
    OpenDayWindow(win::frmschrpt);
}

void GridForm::OpenActivities(const QDate& date) {
    BusyPointer busy;
    // Zero means no existing event is chosen; editappt2 opens the same window with a positive key
    // for the entry being edited.
    State().GroupEventKey = 0;
    HandOver h = BaseHandOver();
    h.date = date;  // a new activity starts there
    OpenDayWindow(win::frmactsc, h);
    Reload();
}

}  // namespace vl::views
