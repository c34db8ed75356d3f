#include "views/multi/MultiDayForm.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/auditlog.h"
#include "core/deleteappt.h"
#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "shell/SchedulerView.h"
#include "views/day/DayEntries.h"

#include <QAction>
#include <QMenu>

namespace vl::views::multi {

using namespace vl::core;
using namespace vl::ui;
using vl::views::HandOver;
namespace win = vl::views::win;

namespace {

constexpr int kMaxAuditText = 100;

void Warn(const QString& text) {
    MsgBox(text, vbExclamation, QStringLiteral("Warning"));
}

const QString kNoTimeSelected = QStringLiteral("No Appointment Time is Currently Selected");

bool RefuseWithoutWrite() {
    if (HasSchedulerRight(SchedulerRight::Write)) return false;
    MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
    return true;
}

void ReportNotFoundOnSave() {
    MsgBox(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."), vbExclamation,
           QStringLiteral("Appointment not found"));
}

}  // namespace

MultiDayForm::MultiDayForm(Kind kind, vl::shell::ViewHost& host, QWidget* parent)
    : QWidget(parent), host_(host), kind_(kind) {
    ctMDay1 = new vl::controls::ctMDay(this);
    ctMDay1->setObjectName(QStringLiteral("ctMDay1"));
    using vl::controls::GridCore;
    connect(ctMDay1, &GridCore::BeforeDrag, this, [this](int& i) { ctMDay1_BeforeItemDrag(i); });
    connect(ctMDay1, &GridCore::BeforeMove, this,
            [this](int i, int s, int e, int c, int flag) { ctMDay1_BeforeItemMove(i, s, e, c, flag); });
    connect(ctMDay1, &GridCore::ItemMoved, this, [this](int i, const QString&, int s, int e, int c) { ctMDay1_ItemMoved(i, s, e, c); });
    connect(ctMDay1, &GridCore::ItemClick, this, [this](int i) { ctMDay1_ItemClick(i); });
    connect(ctMDay1, &GridCore::TextChanged, this, [this](int) { ctMDay1_ItemChanged(); });
    connect(ctMDay1, &GridCore::TextEditDone, this, [this](int& i) { ctMDay1_ItemCommit(i); });
    connect(ctMDay1, &GridCore::DblClick, this, [this] { ctMDay1_DblClick(); });
    connect(ctMDay1, &GridCore::MouseUp, this, [this](int& b, int, int, int) { ctMDay1_MouseUp(b); });
    connect(ctMDay1, &GridCore::ItemContextMenu, this, [this] { ShowContextMenu(); });
    SetCurrentViewGrid(this);
}

MultiDayForm::~MultiDayForm() {
    ClearCurrentViewGrid(this);
}

// ---------------------------------------------------------------------------------------
// Helpers

void MultiDayForm::NeedsWindow(QAction* a, const char* window) {
    a->setProperty("vlWindow", QString::fromLatin1(window));
}

void MultiDayForm::Enable(QAction* a, bool on) {
    if (!a) return;
    const QString w = a->property("vlWindow").toString();
    a->setEnabled(on && (w.isEmpty() || vl::views::HasDayWindow(w)));
}

void MultiDayForm::EnableWindowItems() {
    for (QAction* a : findChildren<QAction*>()) {
        const QString w = a->property("vlWindow").toString();
        if (!w.isEmpty() && !vl::views::HasDayWindow(w)) a->setEnabled(false);
    }
}

int MultiDayForm::Level() {
    return State().SchedulerAccess;
}

std::int32_t MultiDayForm::KeyOf(int index) const {
    return static_cast<std::int32_t>(ctMDay1->ItemKey(index).toLongLong());
}

bool MultiDayForm::IsPatientItem(int index) const {
    return IsPatientCode(static_cast<std::int32_t>(ctMDay1->ItemColor(index)));
}

bool MultiDayForm::IsTypeBlock(int index) const {
    const std::int32_t key = KeyOf(index);
    return key > 0 && ctMDay1->ItemColor(index) != kPaintHoliday && GetApptType(key) == kApptTypeBlock;
}

HandOver MultiDayForm::BaseHandOver() const {
    return HandOver{};
}

void MultiDayForm::ApplyItem(int i, const vl::views::day::DayItem& it) {
    vl::controls::ctMDay& g = *ctMDay1;
    g.SetItemTentativeIcon(i, it.tentativeIcon);
    g.SetItemColor(i, it.color);
    if (it.category >= 0) g.SetItemCategory(i, it.category);
    if (it.hiddenRule) g.SetItemTextColor(i, State().HidePatientNames ? g.ItemBackColor() : g.ForeColor());
    if (it.statusIconSet) g.SetItemStatusIcon(i, it.statusIcon);
    g.SetItemData(i, it.data);
    g.SetItemLocationIcon(i, it.locationIcon);
    g.SetItemLocation(i, it.location);
    g.SetItemNoteIcon(i, it.noteIcon);
    g.SetItemSessionIcon(i, it.sessionIcon);
    // A patient appointment's or group session's text is the patient's or group's name: it is
    // changed in the editor, never typed over in the grid (nor shown in an edit box while
    // names are hidden).
    g.SetItemNoEdit(i, IsPatientCode(static_cast<std::int32_t>(it.color)) || it.color == kColorGroupSession);
}

bool MultiDayForm::RetryFailedLoad() {
    if (!loadFailed_) return false;
    loadmdayview();
    return true;
}

void MultiDayForm::ShowLoadFailure(const QString& notice) {
    // A period that could not be read must not look free: nothing of it stays on the grid,
    // nothing can be booked into it, and a click on it tries again.
    loadFailed_ = true;
    ctMDay1->ClearItems();
    ctMDay1->ClearShading();
    ctMDay1->ClearSelection();
    ctMDay1->SetReadOnly(true);
    ctMDay1->SetNotice(notice);
}

void MultiDayForm::BeginLoad() {
    loadFailed_ = false;
    ctMDay1->ClearSelection();
    ctMDay1->SetNotice(QString());
    ctMDay1->SetReadOnly(State().SchedulerAccess < 2);
}

// ---------------------------------------------------------------------------------------
// Drags

void MultiDayForm::ctMDay1_BeforeItemDrag(int i) {
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    const qint64 color = g.ItemColor(i);
    const bool write = Level() >= 2;
    bool noResize = true, noMove = !write;
    if (kind_ == Kind::Week) {
        if (color == kPaintHoliday) {
            noMove = true;
        } else if (color == kPaintTypeBlock || IsTypeBlock(i) || IsPatientItem(i) || color == kColorGroupSession) {
            noResize = true;
        } else {
            noResize = !write;
        }
    }
    g.SetItemNoResize(i, noResize);
    g.SetItemNoMove(i, noMove);
}

void MultiDayForm::ctMDay1_BeforeItemMove(int i, int newStart, int newEnd, int newColumn, int flag) {
    if (flag != 0) {
        ctMDay1->CancelDrag();
        return;
    }
    if (kind_ != Kind::AllProviders) return;
    const QString patient = GetPipeField(ctMDay1->ItemData(i), 3);
    if (patient.isEmpty()) return;
    try {
        if (CheckApptConflict(KeyOf(i), DateOfItem(i), newStart, newEnd, patient, ProviderOfColumn(newColumn)))
            ctMDay1->CancelDrag();
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error checking for conflicts. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
        ctMDay1->CancelDrag();
    }
}

void MultiDayForm::ctMDay1_ItemMoved(int i, int newStart, int newEnd, int newColumn) {
    SchedulerState& s = State();
    if (RefuseWithoutWrite()) {
        loadmdayview();
        return;
    }
    const std::int32_t key = KeyOf(i);
    s.GroupEventKey = IsGroupEvent(key);
    if (s.GroupEventKey >= 1) {
        // An activity with attendees is moved in its own window, from its stored place.
        vl::views::OpenDayWindow(win::frmactsc, BaseHandOver());
        s.GroupEventKey = 0;
        loadmdayview();
        return;
    }
    const bool all = kind_ == Kind::AllProviders;
    const QDate date = DateOfItem(i);
    const QString target = all ? ProviderOfColumn(newColumn) : QString();
    const QString text = ctMDay1->ItemText(i);
    const int room = GetApptRoomId(key);
    QString oldPlace;
    try {
        if (room > 0 && CheckRoomConflict(key, date, newStart, newEnd, room, key)) {
            loadmdayview();
            return;
        }
        vl::db::Connection& db = MainDb();
        // The entry and its room booking move together or not at all.
        vl::db::Transaction tx(db);
        vl::db::Recordset rs = db.Query(
            QStringLiteral("SELECT dapptdate, nStartTime, clinicianid FROM appointments WHERE nkeyid = ? FOR UPDATE"), {key});
        if (rs.Eof()) {
            MsgBox(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "), vbExclamation,
                   QStringLiteral("Error"));
            ctMDay1->RemoveItem(i);
            ItemChangePending = false;
            return;
        }
        oldPlace = ShortDateText(rs.Field(QStringLiteral("dapptdate")).toDate()) + QStringLiteral(" at ") +
                   MinutesToTimeText(static_cast<std::int16_t>(rs.Int(QStringLiteral("nStartTime"))));
        const QString oldProvider = rs.Text(QStringLiteral("clinicianid"));
        if (all && oldProvider.compare(target, Qt::CaseInsensitive) != 0)
            oldPlace += QStringLiteral(" with ") + GetProviderLastName(oldProvider).value;
        if (all) {
            db.Execute(QStringLiteral("UPDATE appointments SET lastmodifieddate = ?, lastmodifieduid = ?, nStartTime = ?, "
                                      "nEndTime = ?, clinicianid = ? WHERE nkeyid = ?"),
                       {Now(), s.UserId, newStart, newEnd, target, key});
        } else {
            db.Execute(QStringLiteral("UPDATE appointments SET lastmodifieddate = ?, lastmodifieduid = ?, nStartTime = ?, "
                                      "nEndTime = ?, dapptdate = ? WHERE nkeyid = ?"),
                       {Now(), s.UserId, newStart, newEnd, date, key});
        }
        if (room > 0) {
            const QString bookingText =
                all && IsPatientItem(i) ? ProviderNameOfColumn(newColumn) : QString();
            if (!UpdateRoomSchedule(key, static_cast<std::int16_t>(newStart), static_cast<std::int16_t>(newEnd), date,
                                    bookingText)) {
                // Reported by the booking; rolled back with the entry.
                loadmdayview();
                return;
            }
        }
        tx.Commit();
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error saving appointment. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
        loadmdayview();
        return;
    }
    // After the commit: a failing audit insert must not undo the move.
    QString notes = QStringLiteral("Modified Appointment (") + oldPlace + QStringLiteral(") to ") +
                    date.toString(QStringLiteral("MM/dd/yy")) + QStringLiteral(" at ") +
                    MinutesToTimeText(static_cast<std::int16_t>(newStart)) + QStringLiteral(" for ") + text.left(kMaxAuditText);
    if (all) notes += QStringLiteral(" with ") + GetProviderLastName(target).value;
    WriteAuditLog(s.UserId, QStringLiteral("Scheduler"), QStringLiteral("Modify Appointment"), QString(), notes);
    if (all) FollowColumn(newColumn);
}

// ---------------------------------------------------------------------------------------
// Changes in place

void MultiDayForm::ctMDay1_ItemChanged() {
    ItemChangePending = true;
}

void MultiDayForm::ctMDay1_ItemCommit(int i) {
    if (!ItemChangePending) return;
    ItemChangePending = false;
    saveappt(i, SaveWhat::Text);
}

void MultiDayForm::saveappt(int i, SaveWhat what) {
    SchedulerState& s = State();
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    const std::int32_t key = KeyOf(i);
    if (what == SaveWhat::Text && g.ItemText(i).isEmpty()) {
        g.SetItemText(i, ClickedItemText);
        return;
    }
    if (RefuseWithoutWrite()) {
        if (what == SaveWhat::Text) g.SetItemText(i, ClickedItemText);
        return;
    }
    // Only what the user changed is written: the row keeps its provider (an activity its
    // attendee marker), tag fields, reminders and other users' changes.
    try {
        long long rows = 0;
        if (what == SaveWhat::Text) {
            rows = MainDb().Execute(
                QStringLiteral("UPDATE appointments SET cappttext = ?, lastmodifieddate = ?, lastmodifieduid = ? WHERE nkeyid = ?"),
                {g.ItemText(i).left(kMaxAuditText), Now(), s.UserId, key});
        } else {
            rows = MainDb().Execute(QStringLiteral("UPDATE appointments SET ncolor = ?, BTentIco = ?, lastmodifieddate = ?, "
                                                   "lastmodifieduid = ? WHERE nkeyid = ?"),
                                    {kColorKept, g.ItemTentativeIcon(i) ? 1 : 0, Now(), s.UserId, key});
        }
        if (rows == 0) {
            ReportNotFoundOnSave();
            g.RemoveItem(i);
            ItemChangePending = false;
            return;
        }
        if (what == SaveWhat::Kept) {
            g.SetItemColor(i, kColorKept);
            g.SetItemStatusIcon(i, 0);
            SetStatusMenuChecks(false);
            actKept->setChecked(true);
        }
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error saving appointment tasks. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
    }
}

// ---------------------------------------------------------------------------------------
// Clicks and popups

void MultiDayForm::ctMDay1_ItemClick(int i) {
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    ClickedItemText = g.ItemText(i);
    if (kind_ == Kind::AllProviders) {
        FollowColumn(g.ItemColumn(i));
        if (Level() >= 2) g.SetItemNoMove(i, false);
    }
    if (!IsTypeBlock(i)) {
        const qint64 c = g.ItemColor(i);
        Enable(actSlip, c == kColorNoStatus || c == kColorPending || c == kColorTentative);
    }
}

void MultiDayForm::ctMDay1_DblClick() {
    SchedulerState& s = State();
    if (RetryFailedLoad() || Level() < 2) return;
    const vl::controls::ctMDay& g = *ctMDay1;
    if (g.SelectedTime() >= 0 && g.SelectedItem() == 0) {
        if (!vl::views::HasDayWindow(win::frmnore)) return;
        BusyPointer busy;
        s.EditorEntryKind = 1;
        s.NewApptMode = true;
        HandOver h = BaseHandOver();
        h.start = g.SelStart();
        h.end = g.SelEnd();
        h.date = DateOfSelection();
        vl::views::OpenDayWindow(win::frmnore, h);
        ctMDay1->setFocus();
        s.NewApptMode = false;
        loadmdayview();
    } else if (g.SelectedItem() >= 1) {
        mnuEdit_Click();
    }
}

void MultiDayForm::ctMDay1_MouseUp(int button) {
    if (RetryFailedLoad()) return;
    if (button != 2 || Level() < 2) return;
    if (ctMDay1->SelectedItem() >= 1) {
        ShowContextMenu();
    } else if (kind_ == Kind::Week || ctMDay1->SelectedTime() > -1) {
        ShowPopupMenu(mnuNewMenu);
    }
}

void MultiDayForm::ShowContextMenu() {
    if (Level() < 2) return;
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    const bool week = kind_ == Kind::Week;

    QList<bool> wasVisible;
    for (QAction* a : hiddenInPopup) {
        wasVisible.append(a->isVisible());
        a->setVisible(false);
    }
    if (!week) actDelete->setVisible(Level() == 3);

    const qint64 color = ctMDay1->ItemColor(i);
    struct Row {
        bool status;
        QAction* checked;
        bool repeat, edit, note;
    };
    Row r{false, nullptr, true, true, false};
    if (IsTypeBlock(i) || color == kPaintTypeBlock)
        r = {false, nullptr, true, true, false};
    else if (color == kColorNoStatus || color == kColorPending)
        r = {true, nullptr, true, true, false};
    else if (color == kColorTentative)
        r = week ? Row{false, nullptr, false, true, false} : Row{true, nullptr, true, true, false};
    else if (color == kColorCheckedIn)
        r = {true, actCheckIn, true, true, false};
    else if (color == kColorKept)
        r = {true, actKept, true, true, true};
    else if (color == kColorMissed)
        r = {true, actMissed, true, true, true};
    else if (color == kColorPatientCancelled)
        r = {true, actPCancel, true, true, true};
    else if (color == kColorTherapistCancelled)
        r = {true, actTCancel, true, true, true};
    else if (color == kColorGroupSession)
        r = {false, nullptr, false, true, false};
    else if (color == kPaintHoliday)
        r = {false, nullptr, false, false, false};

    ShowStatusMenus(r.status);
    SetStatusMenuChecks(false);
    if (r.checked) r.checked->setChecked(true);
    Enable(actRepeat, r.repeat);
    Enable(actEdit, r.edit);
    if (actNote) Enable(actNote, r.note);

    contextMenuOpen_ = true;
    ShowPopupMenu(mnuAppointments);
    contextMenuOpen_ = false;

    for (int k = 0; k < hiddenInPopup.size(); ++k) hiddenInPopup[k]->setVisible(wasVisible[k]);
    ShowStatusMenus(false);
    SetStatusMenuChecks(false);
}

// ---------------------------------------------------------------------------------------
// Opening entries

void MultiDayForm::editappt2(int i) {
    SchedulerState& s = State();
    const std::int32_t key = KeyOf(i);
    s.EditApptKey = key;
    const Lookup<bool> there = ApptExists(key);
    if (there.Failed()) {
        ReportDbError(QStringLiteral("Error opening appointment table. "), vl::db::DbError(there.error));
        return;
    }
    if (!there.Found()) {
        MsgBox(QStringLiteral("Appointment not found in database. It may have been deleted by another user."), vbExclamation);
        loadmdayview();
        return;
    }
    s.NewApptMode = false;
    BusyPointer busy;
    const qint64 color = ctMDay1->ItemColor(i);
    if (GetApptType(key) == kApptTypeBlock) {
        s.EditorEntryKind = 4;
    } else if (color == kColorActivity) {
        s.EditorEntryKind = 2;
        s.GroupEventKey = IsGroupEvent(key);
        if (s.GroupEventKey >= 1) {
            vl::views::OpenDayWindow(win::frmactsc, BaseHandOver());
            s.GroupEventKey = 0;
            loadmdayview();
            return;
        }
    } else if (color == kColorAvailability) {
        s.EditorEntryKind = 3;
    } else if (IsPatientCode(static_cast<std::int32_t>(color))) {
        s.EditorEntryKind = 1;
    } else {
        s.EditorEntryKind = 4;
    }
    vl::views::OpenDayWindow(win::frmnore, BaseHandOver());
    loadmdayview();
}

void MultiDayForm::editgroup(int i) {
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
        ReportDbError(QStringLiteral("Error returning Group Members. "), e);
    }
    h.date = DateOfItem(i);
    h.location = ctMDay1->ItemLocation(i);
    h.start = ctMDay1->ItemStart(i);
    h.end = ctMDay1->ItemEnd(i);
    if (!ctMDay1->ItemData(i).isEmpty()) h.note = GetPipeField(ctMDay1->ItemData(i), 2);
    h.roomId = GetScheduledRoomId(key);
    vl::views::OpenDayWindow(win::frmgrptx, h);
    loadmdayview();
}

// ---------------------------------------------------------------------------------------
// Appointments menu

void MultiDayForm::NewEntry(std::int16_t entryKind, bool group) {
    SchedulerState& s = State();
    if (Level() < 2) return;
    if (!group) s.EditorEntryKind = entryKind;
    if (ctMDay1->SelectedTime() < 0) {
        Warn(kNoTimeSelected);
        s.NewApptMode = false;
        return;
    }
    s.NewApptMode = true;
    HandOver h = BaseHandOver();
    h.start = ctMDay1->SelStart();
    h.end = ctMDay1->SelEnd();
    h.date = DateOfSelection();
    {
        BusyPointer busy;
        vl::views::OpenDayWindow(group ? win::frmgrptx : win::frmnore, h);
    }
    s.NewApptMode = false;
    loadmdayview();
}

void MultiDayForm::mnuEdit_Click() {
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) {
        Warn(kNoTimeSelected);
        return;
    }
    if (Level() < 2) return;
    if (ctMDay1->ItemColor(i) == kColorGroupSession && GetApptType(KeyOf(i)) != kApptTypeBlock)
        editgroup(i);
    else
        editappt2(i);
}

void MultiDayForm::mnuDelete_Click() {
    SchedulerState& s = State();
    DeleteTag.clear();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    s.GroupEventKey = IsGroupEvent(KeyOf(i));
    if (s.GroupEventKey < 1) {
        DeleteSelectedAppt();
        return;
    }
    if (!vl::views::HasDayWindow(win::frmDeleteEvent)) {
        s.GroupEventKey = 0;
        return;
    }
    DeleteTag = vl::views::OpenDayWindow(win::frmDeleteEvent, BaseHandOver());
    if (DeleteTag == QStringLiteral("Selected")) vl::views::OpenDayWindow(win::frmactsc, BaseHandOver());
    s.GroupEventKey = 0;
    loadmdayview();
}

void MultiDayForm::mnuRepeat_Click() {
    State().NewApptMode = false;
    if (ctMDay1->SelectedItem() < 1) {
        Warn(QStringLiteral("No appointment selected. First add or select an appointment and then perform Repeating function."));
        return;
    }
    if (Level() < 2) return;
    BusyPointer busy;
    vl::views::OpenDayWindow(win::frmRecurAppt, BaseHandOver());
    if (kind_ == Kind::Week) loadmdayview();
}

void MultiDayForm::mnuSlip_Click() {
    if (ctMDay1->SelectedItem() < 1) {
        Warn(kNoTimeSelected);
        return;
    }
    vl::views::OpenDayWindow(win::frmpappt, BaseHandOver());
}

void MultiDayForm::mnuAppointments_Opening() {
    if (contextMenuOpen_) return;  // the popup has set its items itself
    const int i = ctMDay1->SelectedItem();
    const bool write = Level() >= 2;
    bool repeat = true, edit = true;
    if (i >= 1 && ctMDay1->ItemExists(i)) {
        const qint64 c = ctMDay1->ItemColor(i);
        if (c == kPaintHoliday) {
            repeat = edit = false;
        } else if (c == kColorActivity) {
            SchedulerState& s = State();
            s.GroupEventKey = IsGroupEvent(KeyOf(i));
            repeat = s.GroupEventKey == 0;
            s.GroupEventKey = 0;
        }
    }
    // Read-only users never get Repeating or Edit back.
    Enable(actRepeat, write && repeat);
    Enable(actEdit, write && edit);
}

// ---------------------------------------------------------------------------------------
// Status commands

void MultiDayForm::ShowStatusMenus(bool show) {
    for (QAction* a : {actStatusSep, actCheckIn, actKept, actMissed, actPCancel, actTCancel}) a->setVisible(show);
}

void MultiDayForm::SetStatusMenuChecks(bool checked) {
    for (QAction* a : {actCheckIn, actKept, actMissed, actPCancel, actTCancel}) a->setChecked(checked);
}

void MultiDayForm::UndoMenuToggle() {
    // A checkable item turns its own mark over when chosen; the commands set the marks.
    if (auto* a = qobject_cast<QAction*>(sender()); a && a->isCheckable()) a->setChecked(!a->isChecked());
}

void MultiDayForm::mnuCheckIn_Click() {
    UndoMenuToggle();
    SchedulerState& s = State();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i) || !vl::views::HasDayWindow(win::frmarrivalTime)) return;
    if (RefuseWithoutWrite()) return;
    s.CheckInApptKey = KeyOf(i);
    vl::views::OpenDayWindow(win::frmarrivalTime, BaseHandOver());
    if (s.CheckInApptKey > 0) {
        ctMDay1->SetItemColor(i, kColorCheckedIn);
        ctMDay1->SetItemStatusIcon(i, 3);
        SetStatusMenuChecks(false);
        actCheckIn->setChecked(true);
        host_.RefreshCheckedInList();
        ShowPatientAlert(QString::fromLatin1(kAlertCheckIn), GetPipeField(ctMDay1->ItemData(i), 3));
    }
}

void MultiDayForm::mnuAKept_Click() {
    UndoMenuToggle();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    saveappt(i, SaveWhat::Kept);
}

void MultiDayForm::SetCancelStatus(std::int32_t code) {
    UndoMenuToggle();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    // SetApptColor reports a refused or failed write and a vanished row; the item keeps its
    // status then.
    if (!SetApptColor(KeyOf(i), code)) return;
    ctMDay1->SetItemColor(i, code);
    ctMDay1->SetItemStatusIcon(i, 0);
    SetStatusMenuChecks(false);
    QAction* own = code == kColorMissed ? actMissed : code == kColorPatientCancelled ? actPCancel : actTCancel;
    own->setChecked(true);
    host_.RefreshCheckedInList();
}

// ---------------------------------------------------------------------------------------
// File, View and Help

void MultiDayForm::OpenList(const QString& window, std::int16_t listKind) {
    BusyPointer busy;
    if (listKind > 0) State().ListEditorKind = listKind;
    HandOver h = BaseHandOver();
    h.date = ctMDay1->ShownDate();  // the holiday list starts on the first day shown
    vl::views::OpenDayWindow(window, h);
}

void MultiDayForm::mnuVAct_Click() {
    BusyPointer busy;
    State().GroupEventKey = 0;
    HandOver h = BaseHandOver();
    h.date = host_.CurrentDate();  // a new activity starts on the main window's date
    vl::views::OpenDayWindow(win::frmactsc, h);
    loadmdayview();
}

void MultiDayForm::mnuVHideTP_Click() {
    host_.ToggleTaskPane(!mnuVHideTP->isChecked());
}

// ---------------------------------------------------------------------------------------
// CurrentViewGrid

int MultiDayForm::SelectedItem() const {
    return ctMDay1->SelectedItem();
}

QString MultiDayForm::ItemKey(int index) const {
    return ctMDay1->ItemKey(index);
}

std::int16_t MultiDayForm::ItemStart(int index) const {
    return static_cast<std::int16_t>(ctMDay1->ItemStart(index));
}

QString MultiDayForm::ItemText(int index) const {
    return ctMDay1->ItemText(index);
}

QDate MultiDayForm::ItemDate(int index) const {
    return DateOfItem(index);
}

std::int16_t MultiDayForm::ItemEnd(int index) const {
    return ctMDay1->ItemExists(index) ? static_cast<std::int16_t>(ctMDay1->ItemEnd(index)) : -1;
}

QString MultiDayForm::ItemLocation(int index) const {
    return ctMDay1->ItemLocation(index);
}

std::int32_t MultiDayForm::ItemColor(int index) const {
    return ctMDay1->ItemExists(index) ? static_cast<std::int32_t>(ctMDay1->ItemColor(index)) : 0;
}

QString MultiDayForm::ItemData(int index) const {
    return ctMDay1->ItemData(index);
}

void MultiDayForm::RemoveItem(int index) {
    ctMDay1->RemoveItem(index);
}

void MultiDayForm::SetItemSessionIcon(int index, int image) {
    ctMDay1->SetItemSessionIcon(index, image);
}

}  // namespace vl::views::multi
