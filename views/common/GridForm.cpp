#include "views/common/GridForm.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/auditlog.h"
#include "core/deleteappt.h"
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
#include "views/common/PrintLayout.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace vl::views {

using namespace vl::core;
using namespace vl::ui;

namespace {

constexpr int kMaxItemText = 100;

const QString kNoTimeSelected = QStringLiteral("No Appointment Time is Currently Selected");

void Warn(const QString& text) {
    MsgBox(text, vbExclamation, QStringLiteral("Warning"));
}

void ReportNotFoundOnSave() {
    MsgBox(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."), vbExclamation,
           QStringLiteral("Appointment not found"));
}

// Whether a row of the key is there; Failed after a reported database error.
Lookup<bool> RowThere(std::int32_t key) {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT 1 FROM appointments WHERE nkeyid = ?"), {key});
        return Lookup<bool>::Hit(!rs.Eof());
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error saving appointment. "), e);
        return Lookup<bool>::Fail(e.Description());
    }
}

}  // namespace

int TimeIntervalOf(int timeUnit) {
    switch (timeUnit) {
    case 5: return 0;
    case 10: return 1;
    case 15: return 2;
    case 30: return 3;
    case 60: return 4;
    default: return -1;
    }
}

void ApplyInterfaceFont(QWidget* window) {
    QString fontName;
    std::int16_t fontSize = 0;
    vl::controls::ApplyInterfaceFont(window, fontName, fontSize);
}

GridForm::GridForm(vl::shell::ViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    ctMDay1 = new vl::controls::ctMDay(this);
    ctMDay1->setObjectName(QStringLiteral("ctMDay1"));
    // Before the grid moves the item: where the user saw it, for the move's write.
    connect(ctMDay1, &vl::controls::GridCore::BeforeMove, this, [this](int i, int, int, int, int) {
        moveOrigin_ = OriginOf(i);
        moveAccepted_ = vl::core::AcceptedClashes{};
    });
    SetCurrentViewGrid(this);
}

GridForm::~GridForm() {
    ClearCurrentViewGrid(this);
}

// ---------------------------------------------------------------------------------------
// Helpers

QAction* GridForm::MenuItem(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, std::move(handler));
    return a;
}

void GridForm::ApplyInterfaceSettings(QAction* newPatientItem) {
    const SchedulerState& s = State();
    ApplyInterfaceFont(this);
    if (!s.WordUsage.isEmpty()) {
        QString caption = newPatientItem->text();
        caption.replace(QStringLiteral("Patient"), s.WordUsage, Qt::CaseSensitive);
        newPatientItem->setText(caption);
    }
}

void GridForm::ApplyTimeUnit() {
    const SchedulerState& s = State();
    if (const int interval = TimeIntervalOf(s.TimeUnit); interval >= 0) ctMDay1->SetTimeInterval(interval);
}

void GridForm::ResetTimeRange() {
    const SchedulerState& s = State();
    ctMDay1->SetWorkStart(s.DayStart * 60);
    ctMDay1->SetViewStart(s.DayStart * 60);
    ctMDay1->SetWorkEnd(s.DayEnd * 60);
    ctMDay1->SetViewEnd(s.DayEnd * 60 - 1);
}

QMenu* GridForm::SubMenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent ? parent->addMenu(caption) : new QMenu(caption, this);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

QAction* GridForm::Separator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    if (name) a->setObjectName(QString::fromLatin1(name));
    return a;
}

void GridForm::UndoMenuToggle() {
    // A checkable item turns its own mark over when chosen; the commands set the marks.
    if (auto* a = qobject_cast<QAction*>(sender()); a && a->isCheckable()) a->setChecked(!a->isChecked());
}

int GridForm::Level() {
    return State().SchedulerAccess;
}

std::int32_t GridForm::KeyOf(int index) const {
    return static_cast<std::int32_t>(ctMDay1->ItemKey(index).toLongLong());
}

bool GridForm::IsPatientItem(int index) const {
    return IsPatientCode(static_cast<std::int32_t>(ctMDay1->ItemColor(index)));
}

bool GridForm::IsTypeBlock(int index) const {
    const std::int32_t key = KeyOf(index);
    return key > 0 && ctMDay1->ItemColor(index) != kPaintHoliday && GetApptType(key) == kApptTypeBlock;
}

bool GridForm::RefuseWithoutWrite() {
    return !RequireSchedulerRight(SchedulerRight::Write);
}

QString GridForm::ProviderOfColumn(int) const {
    return State().ProviderId;
}

QString GridForm::ProviderNameOfColumn(int) const {
    return State().ProviderName;
}

bool GridForm::RetryFailedLoad() {
    if (!loadFailed_) return false;
    ReloadAll();
    return true;
}

void GridForm::BeginLoad() {
    loadFailed_ = false;
    ctMDay1->ClearSelection();
    ctMDay1->SetNotice(QString());
    ctMDay1->SetReadOnly(Level() < 2);
}

void GridForm::ShowLoadFailure(const QString& notice) {
    // A period that could not be read must not look free: nothing of it stays on the grid,
    // nothing can be booked into it, and a click on it tries again.
    loadFailed_ = true;
    ctMDay1->ClearItems();
    ctMDay1->ClearShading();
    ctMDay1->ClearSelection();
    ctMDay1->SetReadOnly(true);
    ctMDay1->SetNotice(notice);
}

// ---------------------------------------------------------------------------------------
// Moves and resizes

void GridForm::MoveItem(int i, int newStart, int newEnd, int newColumn) {
    SchedulerState& s = State();
    if (RefuseWithoutWrite()) {
        Reload();
        return;
    }
    const std::int32_t key = KeyOf(i);
    s.GroupEventKey = IsGroupEvent(key);
    if (s.GroupEventKey > 0) {
        // An activity with attendees is moved in its own window, from its stored place.
        OpenDayWindow(win::frmactsc, BaseHandOver());
        s.GroupEventKey = 0;
        Reload();
        return;
    }
    const QDate date = DateOfItem(i);
    const bool newProvider = rules_.moveWritesProvider;
    const QString target = newProvider ? ProviderOfColumn(newColumn) : QString();
    const QString text = ctMDay1->ItemText(i);
    // Where the user saw the entry: as the grid held it before the drag.
    const MoveOrigin from = moveOrigin_.index == i ? moveOrigin_ : MoveOrigin{};
    moveOrigin_ = MoveOrigin{};
    vl::core::EntryMove m;
    m.key = key;
    m.fromDate = from.date;
    m.fromStart = from.start;
    m.fromEnd = from.end;
    m.fromProvider = from.provider;
    m.to.date = date;
    m.to.start = newStart;
    m.to.end = newEnd;
    // The all-providers view tests a patient's entry for its new provider too.
    const QString patient = GetPipeField(ctMDay1->ItemData(i), 3);
    if (newProvider) {
        m.to.providerId = target;
        if (!patient.isEmpty()) m.to.patientId = patient;
        else m.to.providerId.clear();
    }
    m.writeDate = rules_.moveWritesDate;
    m.writeProvider = newProvider;
    m.provider = target;
    m.roomId = GetApptRoomId(key);
    m.bookingText = newProvider && IsPatientItem(i) ? ProviderNameOfColumn(newColumn) : QString();
    m.userId = s.UserId;
    m.now = Now();
    const QString newDate = rules_.movedDateFormat.isEmpty() ? ShortDateText(date) : date.toString(rules_.movedDateFormat);
    m.auditTail = QStringLiteral("to ") + newDate + QStringLiteral(" at ") +
                  MinutesToTimeText(static_cast<std::int16_t>(newStart)) + QStringLiteral(" for ") + text.left(kMaxItemText);
    if (newProvider) m.auditTail += QStringLiteral(" with ") + GetProviderLastName(target).value;

    const vl::core::MoveResult r = vl::core::MoveEntry(MainDb(), m, moveAccepted_, vl::core::AskWithConflictDialog);
    moveAccepted_ = vl::core::AcceptedClashes{};
    switch (r.outcome) {
    case vl::core::MoveOutcome::Moved: break;
    case vl::core::MoveOutcome::Gone:
        MsgBox(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "), vbExclamation,
               QStringLiteral("Error"));
        ctMDay1->RemoveItem(i);
        ItemEditPending = false;
        ShowItemInfo(0);
        return;
    case vl::core::MoveOutcome::MovedMeanwhile:
        MsgBox(QStringLiteral("Another user has changed the time of this appointment since it was shown. It was not moved: "
                              "the schedule now shows where it is."),
               vbExclamation, QStringLiteral("Appointment Changed"));
        Reload();
        return;
    case vl::core::MoveOutcome::Failed:
        MsgBox((r.bookingFailed ? QStringLiteral("Error saving room booking. ") : QStringLiteral("Error saving appointment. ")) +
                   r.error.Description(),
               vbExclamation, QStringLiteral("Error"));
        Reload();
        return;
    case vl::core::MoveOutcome::Refused:
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        Reload();
        return;
    case vl::core::MoveOutcome::Declined:
        Reload();
        return;
    }
    if (newProvider) FollowColumn(newColumn);
    ShowItemInfo(i);
}

GridForm::MoveOrigin GridForm::OriginOf(int i) const {
    if (!ctMDay1->ItemExists(i)) return MoveOrigin{};
    return MoveOrigin{i, DateOfItem(i), ctMDay1->ItemStart(i), ctMDay1->ItemEnd(i), ProviderOfColumn(ctMDay1->ItemColumn(i))};
}

bool GridForm::MoveConflictDeclined(int i, const QDate& date, int newStart, int newEnd, const QString& patient,
                                    const QString& provider) {
    const auto rows = vl::core::FindApptConflicts(MainDb(), KeyOf(i), date, newStart, newEnd, patient, provider);
    if (rows.empty()) return false;
    if (vl::core::AskAboutConflicts(rows, false)) return true;
    moveAccepted_.AcceptEntries(rows);
    return false;
}

// ---------------------------------------------------------------------------------------
// Changes in place

void GridForm::TextChanged() {
    ItemEditPending = true;
}

void GridForm::TextEditDone(int i) {
    if (!ItemEditPending) return;
    ItemEditPending = false;
    saveappt(i, SaveWhat::Text);
}

void GridForm::saveappt(int i, SaveWhat what) {
    SchedulerState& s = State();
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    const std::int32_t key = KeyOf(i);
    if (what == SaveWhat::Text && g.ItemText(i).isEmpty()) {
        g.SetItemText(i, ItemTextBeforeEdit);
        return;
    }
    if (RefuseWithoutWrite()) {
        if (what == SaveWhat::Text) g.SetItemText(i, ItemTextBeforeEdit);
        return;
    }
    // Only what the user changed is written: the row keeps its provider (an activity its
    // attendee marker), tag fields, reminders and other users' changes.
    try {
        long long rows = 0;
        if (what == SaveWhat::Text) {
            rows = MainDb().Execute(
                QStringLiteral("UPDATE appointments SET cappttext = ?, lastmodifieddate = ?, lastmodifieduid = ? WHERE nkeyid = ?"),
                {g.ItemText(i).left(kMaxItemText), Now(), s.UserId, key});
        } else if (rules_.keptWritesTentative) {
            rows = MainDb().Execute(QStringLiteral("UPDATE appointments SET ncolor = ?, BTentIco = ?, lastmodifieddate = ?, "
                                                   "lastmodifieduid = ? WHERE nkeyid = ?"),
                                    {kColorKept, g.ItemTentativeIcon(i) ? 1 : 0, Now(), s.UserId, key});
        } else {
            rows = MainDb().Execute(
                QStringLiteral("UPDATE appointments SET ncolor = ?, lastmodifieddate = ?, lastmodifieduid = ? WHERE nkeyid = ?"),
                {kColorKept, Now(), s.UserId, key});
        }
        if (rows == 0) {
            ReportNotFoundOnSave();
            g.RemoveItem(i);
            ItemEditPending = false;
            ShowItemInfo(0);
            return;
        }
        if (what == SaveWhat::Kept) {
            g.SetItemColor(i, kColorKept);
            g.SetItemStatusIcon(i, 0);
            SetStatusMenuChecks(false);
            actKept->setChecked(true);
        }
    } catch (const vl::db::DbError& e) {
        MsgBox(rules_.saveError + e.Description(), vbExclamation, QStringLiteral("Error"));
    }
}

// ---------------------------------------------------------------------------------------
// Clicks and popups

void GridForm::ClickItem(int i) {
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    ItemTextBeforeEdit = g.ItemText(i);
    FollowColumn(g.ItemColumn(i));
    if (!IsTypeBlock(i)) {
        const qint64 c = g.ItemColor(i);
        EnableItem(actSlip, c == kColorNoStatus || c == kColorPending || c == kColorTentative);
    }
}

void GridForm::DblClick() {
    SchedulerState& s = State();
    if (RetryFailedLoad() || Level() < 2) return;
    const vl::controls::ctMDay& g = *ctMDay1;
    if (g.SelectedItem() == 0 && g.SelectedTime() >= 0) {
        if (!HasDayWindow(win::frmnore)) return;
        BusyPointer busy;
        s.EditorEntryKind = 1;
        s.NewApptMode = true;
        HandOver h = BaseHandOver();
        h.start = g.SelStart();
        h.end = g.SelEnd();
        h.date = DateOfSelection();
        OpenDayWindow(win::frmnore, h);
        ctMDay1->setFocus();
        s.NewApptMode = false;
        Reload();
    } else if (g.SelectedItem() >= rules_.dblClickEditFrom) {
        EditSelected();
    }
}

void GridForm::MouseUp(int button) {
    if (RetryFailedLoad()) return;
    // Any button selects: the pane names the entry the popup's commands then act on.
    ShowItemInfo(std::max(0, ctMDay1->SelectedItem()));
    if (button == 2) {
        if (Level() < 2) return;
        if (ctMDay1->SelectedItem() >= 1)
            ShowContextMenu();
        else if (!rules_.newPopupNeedsTime || ctMDay1->SelectedTime() > -1)
            ShowPopupMenu(mnuNewMenu);
    }
}

void GridForm::AdjustPopup(int, PopupRow&) {}

void GridForm::ShowContextMenu() {
    if (Level() < 2) return;
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;

    QList<bool> wasVisible;
    for (QAction* a : hiddenInPopup) {
        wasVisible.append(a->isVisible());
        a->setVisible(false);
    }

    const qint64 color = ctMDay1->ItemColor(i);
    PopupRow r{false, nullptr, true, true, false, false};
    if (IsTypeBlock(i) || color == kPaintTypeBlock)
        r = {false, nullptr, true, true, false, false};
    else if (color == kColorGroupSession)
        r = {false, nullptr, false, true, false, false};
    else if (color == kColorNoStatus || color == kColorPending)
        r = {true, nullptr, true, true, true, false};
    else if (color == kColorCheckedIn)
        r = {true, actCheckIn, true, true, false, false};
    else if (color == kColorTentative)
        r = {false, nullptr, false, true, false, false};
    else if (color == kPaintHoliday)
        r = {false, nullptr, false, false, false, false};
    else if (color == kColorKept)
        r = {true, actKept, true, true, false, true};
    else if (color == kColorMissed)
        r = {true, actMissed, true, true, false, true};
    else if (color == kColorPatientCancelled)
        r = {true, actPCancel, true, true, false, true};
    else if (color == kColorTherapistCancelled)
        r = {true, actTCancel, true, true, false, true};
    AdjustPopup(i, r);

    ShowStatusMenus(r.status);
    SetStatusMenuChecks(false);
    if (r.checked) r.checked->setChecked(true);
    EnableItem(actRepeat, r.repeat);
    EnableItem(actEdit, r.edit);
    if (rules_.popupSetsSlip) EnableItem(actSlip, r.slip);
    if (actNote) EnableItem(actNote, r.note);
    DisableMissingEntryWindows(i);

    contextMenuOpen_ = true;
    ShowPopupMenu(mnuAppointments);
    contextMenuOpen_ = false;

    for (int k = 0; k < hiddenInPopup.size(); ++k) hiddenInPopup[k]->setVisible(wasVisible[k]);
    ShowStatusMenus(false);
    SetStatusMenuChecks(false);
}

void GridForm::DisableMissingEntryWindows(int i) {
    // A command that would open a window no part has installed yet stays disabled, rather
    // than being offered and then doing nothing.
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    const std::int32_t key = KeyOf(i);
    if (key <= 0) return;
    const qint64 color = ctMDay1->ItemColor(i);
    const bool typeBlock = GetApptType(key) == kApptTypeBlock;
    const bool activityWithAttendees = color == kColorActivity && IsGroupEvent(key) > 0;
    auto need = [](QAction* a, bool there) {
        if (a && !there) a->setEnabled(false);
    };
    if (color == kColorGroupSession && !typeBlock)
        need(actEdit, HasDayWindow(win::frmgrptx));
    else if (activityWithAttendees)
        need(actEdit, HasDayWindow(win::frmactsc));
    if (activityWithAttendees) {
        need(actDelete, HasDayWindow(win::frmDeleteEvent));
    } else if (!HasSeriesDatesDialog()) {
        try {
            need(actDelete, !IsSeriesMember(key));
        } catch (const vl::db::DbError&) {
            // The command reports the failure itself when chosen.
        }
    }
    if (ctMDay1->ItemSessionIcon(i) == 2) {
        const std::int16_t type = GetSessionType(GetApptNoteId(key));
        if (type >= 6 && type <= 8) need(actNote, HasDayWindow(win::frmmsdApt));
    } else if (IsMissedOrCancelled(static_cast<std::int32_t>(color))) {
        need(actNote, HasDayWindow(win::frmmsdApt));
    } else if (color == kColorKept) {
        need(actNote, HasDayWindow(win::frmSNoteType));
    }
}

// ---------------------------------------------------------------------------------------
// Opening entries

void GridForm::editappt2(int i) {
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
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT ncolor, appttype, clinicianid, patientid FROM appointments WHERE nkeyid = ?"), {key});
        if (!rs.Eof()) {
            ncolor = static_cast<std::int32_t>(rs.Int(QStringLiteral("ncolor")));
            appttype = rs.Field(QStringLiteral("appttype"));
            clinician = rs.Text(QStringLiteral("clinicianid"));
            patientId = rs.Text(QStringLiteral("patientid"));
        }
    } catch (const vl::db::DbError& e) {
        busy.Restore();
        ReportDbError(QStringLiteral("Error opening appointment. "), e);
        return;
    }
    EntryKind kind = ClassifyEntry(ncolor, appttype);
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
        if (rules_.otherColoursKind > 0) {
            s.EditorEntryKind = rules_.otherColoursKind;
            break;
        }
        busy.Restore();
        MsgBox(QStringLiteral("This entry is of no known kind and cannot be opened."), vbExclamation);
        return;
    }
    OpenDayWindow(win::frmnore, BaseHandOver());
    Reload();
}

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
    if (entryKind > 0) s.EditorEntryKind = entryKind;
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
    if (Level() < 2) return;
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
    s.GroupEventKey = there ? IsGroupEvent(KeyOf(i)) : 0;
    if (s.GroupEventKey < 1) {
        if (there) DeleteSelectedAppt();
        ShowItemInfo(0);
        return;
    }
    if (!HasDayWindow(win::frmDeleteEvent)) {
        s.GroupEventKey = 0;
        return;
    }
    DeleteTag = OpenDayWindow(win::frmDeleteEvent, BaseHandOver());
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
    if (rules_.repeatReloads) Reload();
}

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
    EnableItem(actRepeat, write && repeat);
    EnableItem(actEdit, write && edit);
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
    const QString before = s.ProviderId;
    s.OpeningSearchResult.clear();
    OpenDayWindow(win::frmsavail);
    if (s.ProviderId != before) host_.ShowProviderCaptions();
    // A cancelled search goes nowhere: the shown date stays.
    const QDate found = ParseShortDate(s.OpeningSearchResult, s.DateOrder);
    if (!s.OpeningSearchResult.isEmpty() && found.isValid()) host_.SetCurrentDate(found);
    host_.cycledate(2);
}

// ---------------------------------------------------------------------------------------
// Status commands

void GridForm::ShowStatusMenus(bool visible) {
    for (QAction* a : {actStatusSep, actCheckIn, actKept, actMissed, actPCancel, actTCancel}) a->setVisible(visible);
}

void GridForm::SetStatusMenuChecks(bool checked) {
    for (QAction* a : {actCheckIn, actKept, actMissed, actPCancel, actTCancel}) a->setChecked(checked);
}

void GridForm::CheckIn() {
    UndoMenuToggle();
    SchedulerState& s = State();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i) || !HasDayWindow(win::frmarrivalTime)) return;
    if (RefuseWithoutWrite()) return;
    s.CheckInApptKey = KeyOf(i);
    OpenDayWindow(win::frmarrivalTime, BaseHandOver());
    if (s.CheckInApptKey > 0) {
        ctMDay1->SetItemColor(i, kColorCheckedIn);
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
    saveappt(i, SaveWhat::Kept);
}

void GridForm::SetCancelStatus(std::int32_t code) {
    UndoMenuToggle();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    if (RefuseWithoutWrite()) return;
    const std::int32_t key = KeyOf(i);
    const Lookup<bool> there = RowThere(key);
    if (there.Failed()) return;
    if (!there.value) {
        ReportNotFoundOnSave();
        ctMDay1->RemoveItem(i);
        ShowItemInfo(0);
        return;
    }
    // The item shows the new status only once it is stored.
    if (!SetApptColor(key, code)) return;
    ctMDay1->SetItemColor(i, code);
    ctMDay1->SetItemStatusIcon(i, 0);
    SetStatusMenuChecks(false);
    QAction* own = code == kColorMissed ? actMissed : code == kColorPatientCancelled ? actPCancel : actTCancel;
    own->setChecked(true);
    host_.RefreshCheckedInList();
}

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
        const bool own = GetSessionProviderId(noteId).compare(s.UserId, Qt::CaseInsensitive) == 0;
        if (!own && !CanUserSeePatient(patientId)) {
            busy.Restore();
            MsgBox(QStringLiteral("You do not have access rights to open the selected note associated with this appointment."),
                   vbExclamation, QStringLiteral("Access Denied"));
            return;
        }
        const std::int16_t type = GetSessionType(noteId);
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
        s.MissedNoteId = 0;
        OpenDayWindow(win::frmmsdApt);
    } else if (color == kColorKept) {
        s.ChosenNoteType = 0;
        OpenDayWindow(win::frmSNoteType);
        // Another user's note, linked meanwhile, is marked on the item: open it as any linked note.
        if (s.ChosenNoteType >= 1 && !CreateNoteFromAppt(key, s.ChosenNoteType) && ctMDay1->ItemSessionIcon(i) == 2)
            SessionNote();
    }
}

// ---------------------------------------------------------------------------------------
// File, View and Help

void GridForm::OpenList(const QString& window, std::int16_t listKind, const QDate& date) {
    BusyPointer busy;
    if (listKind > 0) State().ListEditorKind = listKind;
    HandOver h = BaseHandOver();
    h.date = date;  // the holiday list starts there
    OpenDayWindow(window, h);
}

void GridForm::OpenReport(std::int16_t reportKind) {
    BusyPointer busy;
    State().ReportKind = reportKind;
    OpenDayWindow(win::frmschrpt);
}

void GridForm::OpenActivities(const QDate& date) {
    BusyPointer busy;
    State().GroupEventKey = 0;
    HandOver h = BaseHandOver();
    h.date = date;  // a new activity starts there
    OpenDayWindow(win::frmactsc, h);
    Reload();
}

void GridForm::mnuVHideTP_Click() {
    host_.ToggleTaskPane(!mnuVHideTP->isChecked());
}

// ---------------------------------------------------------------------------------------
// Printing

void GridForm::WithPatientNamesBlanked(const std::function<void()>& work) {
    // Patient names stay off the paper while they are hidden on screen, and come back on
    // screen however the printout ends.
    vl::views::WithPatientNamesBlanked(*ctMDay1, [this](int i) { return IsPatientItem(i); }, work);
}

// ---------------------------------------------------------------------------------------
// CurrentViewGrid

int GridForm::SelectedItem() const {
    return ctMDay1->SelectedItem();
}

QString GridForm::ItemKey(int index) const {
    return ctMDay1->ItemKey(index);
}

std::int16_t GridForm::ItemStart(int index) const {
    return static_cast<std::int16_t>(ctMDay1->ItemStart(index));
}

QString GridForm::ItemText(int index) const {
    return ctMDay1->ItemText(index);
}

QDate GridForm::ItemDate(int index) const {
    return DateOfItem(index);
}

std::int16_t GridForm::ItemEnd(int index) const {
    return ctMDay1->ItemExists(index) ? static_cast<std::int16_t>(ctMDay1->ItemEnd(index)) : -1;
}

QString GridForm::ItemLocation(int index) const {
    return ctMDay1->ItemLocation(index);
}

std::int32_t GridForm::ItemColor(int index) const {
    return ctMDay1->ItemExists(index) ? static_cast<std::int32_t>(ctMDay1->ItemColor(index)) : 0;
}

QString GridForm::ItemData(int index) const {
    return ctMDay1->ItemData(index);
}

void GridForm::RemoveItem(int index) {
    ctMDay1->RemoveItem(index);
}

void GridForm::SetItemSessionIcon(int index, int image) {
    ctMDay1->SetItemSessionIcon(index, image);
}

}  // namespace vl::views
