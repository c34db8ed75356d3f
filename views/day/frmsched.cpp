// The day view's window: its grid and information pane, its menu bar table and access, the
// day's loading, the information about the selected entry and its printout.
#include "views/day/frmsched.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/auditlog.h"
#include "core/deleteappt.h"
#include "core/dezazida.h"
#include "core/doclink.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "platform/win/ProfileString.h"
#include "shell/SchedulerView.h"
#include "shell/frmCheckedIn.h"
#include "views/common/MenuTable.h"
#include "views/common/PrintLayout.h"
#include "views/day/DayEntries.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vl::views::day {

using namespace vl::core;
using namespace vl::ui;

namespace {

// A colour with the high bit set names a system colour by its index instead of giving red, green
// and blue values, so the day's background follows the desktop theme.
constexpr qint64 kToolTipBack = 0x80000018;  // the system's tool-tip background
// The last minute of a day, 24 * 60 - 1, so the holiday's item runs from 0:00 to 23:59 and covers
// the whole column.
constexpr int kHolidayEnd = 1439;

// The word for the pane's "Status" line, taken from the entry's colour because the colour carries
// the status. Both cancel colours give the same word. A colour without a status gives an empty
// string, and displayapptinfo then leaves the line out.
QString StatusWord(qint64 color) {
    switch (color) {
    case kColorPending: return QStringLiteral("Pending");
    case kColorTentative: return QStringLiteral("Tentative");
    case kColorMissed: return QStringLiteral("Missed");
    case kColorPatientCancelled:
    case kColorTherapistCancelled: return QStringLiteral("Cancelled");
    case kColorKept: return QStringLiteral("Kept");
    case kColorCheckedIn: return QStringLiteral("Checked-In");
    default: return QString();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Window

frmsched::frmsched(vl::shell::ViewHost& host, QWidget* parent) : GridForm(host, parent) {
    setObjectName(QStringLiteral("frmsched"));
    rules_.popupSetsSlip = true;
    rules_.dblClickEditFrom = 0;
    rules_.noteWarnsWithoutItem = true;
    rules_.otherNoteTypesOpen = true;
    // The window comes before the menus: BuildWindow creates the to-do form, and BuildMenus copies
    // that form's menu pointers. In the other order it would read them through a pointer that is
    // not set yet.
    BuildWindow();
    BuildMenus();
}

frmsched::~frmsched() = default;

// Lays out the grid on the left and, on the right, the information list, the note and the to-do
// list one above the other. The grid is not created here, so ctMDay1 must exist before this runs.
void frmsched::BuildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    layout->addWidget(SSSplitter1);

    // The grid goes in first and so gets index 0. The side splitter becomes index 1 by being
    // created with SSSplitter1 as its parent. The stretch factors below rely on these positions:
    // extra width is shared three to one in the grid's favour.
    SSSplitter1->addWidget(ctMDay1);
    ctMDay1->SetColumns(1);

    auto* side = new QSplitter(Qt::Vertical, SSSplitter1);
    // Wide enough for the pane's labels and services and the task list's "Complete by".
    side->setMinimumWidth(390);
    side->setObjectName(QStringLiteral("SSSplitter1Side"));
    ctListInfo = new vl::controls::ctList(side);
    ctListInfo->setObjectName(QStringLiteral("ctListInfo"));
    // A label column and a value column. Rows are added as "label;value", so a semicolon inside a
    // value has to be replaced before the row is added. The widths, 165 + 215 = 380, stay within
    // the side pane's minimum of 390.
    ctListInfo->AddColumn(QString(), 165);
    ctListInfo->AddColumn(QString(), 215);
    txtnote = new QPlainTextEdit(side);
    txtnote->setObjectName(QStringLiteral("txtnote"));
    txtnote->setReadOnly(true);
    txtnote->setPlainText(QStringLiteral("Appointment Note"));
    // The to-do form gets a function instead of a date, so it can ask the host for the current
    // date whenever it needs it and does not hold one that goes stale when the user moves to
    // another day.
    todo = new frmtodo([this] { return host_.CurrentDate(); }, side);
    todo->setObjectName(QStringLiteral("frmtodo"));
    ctList1 = todo->ctList1;
    SSSplitter1->setStretchFactor(0, 3);
    SSSplitter1->setStretchFactor(1, 1);

    // Several of these signals pass an int by reference. They must stay direct connections within
    // one thread, because the grid has to see the handler's effect as soon as the signal returns.
    // BeforeDrag depends on this: its handler sets the item's move and resize flags before the
    // drag goes on.
    connect(ctMDay1, &vl::controls::GridCore::BeforeDrag, this, [this](int& i) { ctMDay1_BeforeDrag(i); });
    connect(ctMDay1, &vl::controls::GridCore::ItemMoved, this,
            [this](int i, const QString&, int s, int e, int) { ctMDay1_ItemMoved(i, s, e); });
    connect(ctMDay1, &vl::controls::GridCore::ItemClick, this, [this](int i) { ctMDay1_ItemClick(i); });
    connect(ctMDay1, &vl::controls::GridCore::TextChanged, this, [this](int) { ctMDay1_TextChanged(); });
    connect(ctMDay1, &vl::controls::GridCore::TextEditDone, this, [this](int& i) { ctMDay1_TextEditDone(i); });
    connect(ctMDay1, &vl::controls::GridCore::DblClick, this, [this] { ctMDay1_DblClick(); });
    connect(ctMDay1, &vl::controls::GridCore::MouseUp, this, [this](int& b, int, int, int) { ctMDay1_MouseUp(b); });
    connect(ctMDay1, &vl::controls::GridCore::ItemContextMenu, this, [this] { ShowContextMenu(); });
}

void frmsched::BuildMenus() {
    // Each row gives a level, an object name, a caption, a click handler, the window it opens and
    // the member that receives the result. Level 0 is a menu on the bar, level 1 an entry in it
    // and level 2 an entry of a submenu, so a row belongs to the nearest row above it with a lower
    // level, and moving a row can change its parent. A row with two members names both for the
    // same entry.
    BuildMenuBar(this, JoinRows({{
        {0, "mnuFile", "&File", {}, {}, &mnuFile},
        {1, "mnuFSelect", "&Select Therapist...", [this] { mnuFSelect_Click(); }, {}, &mnuFSelect},
        {1, "mnuFsep1", kSep, {}, {}, &mnuFsep1},
        {1, "mnuAbook", "Address &Book...", [] { BusyPointer b; OpenDayWindow(win::frmabook); }, win::frmabook, &mnuAbook},
    }, ListRows(*this), {
        {1, "mnuFsep5", kSep, {}, {}, &mnuFsep5},
        {1, "mnuFPrefs", "Pre&ferences...", [this] { host_.ShowPreferences(); }, {}, &mnuFPrefs},
        {1, "mnuFsep2", kSep, {}, {}, &mnuFsep2},
        {1, "mnuFExport", "&Export", {}, {}, &mnuFExport},
        {2, "mnuFExportHTML", "&HTML", {}, {}, &mnuFExportHTML},
        {2, "mnuFExportiCal", "&iCalendar", {}, {}, &mnuFExportiCal},
        {1, "mnuFsep4", kSep, {}, {}, &mnuFsep4},
        {1, "mnuFPrintS", "&Print Schedule", [this] { printS(); }, {}, &mnuFPrintS},
        {1, "mnuFPrintO", "Print &Options...", [this] { host_.ShowPrintOptions(); }, {}, &mnuFPrintO},
        {1, "mnuFsep3", kSep, {}, {}, &mnuFsep3},
        {1, "mnuFExit", "E&xit", [this] { CloseViewWindow(this); }, {}, &mnuFExit},

        {0, "mnuAppoint", "&Appointments", [this] { mnuAppoint_Opening(); }, {}, {&mnuAppoint, &mnuAppointments}},
        {1, "mnuANew", "&New Appointment", {}, {}, {&mnuANew, &mnuNewMenu}},
        {2, "mnuANPat", "Schedule &Patient", [this] { NewEntry(1, false); }, win::frmnore, &mnuANPat},
        {2, "mnuASGroup", "Schedule &Group", [this] { NewEntry(1, true); }, win::frmgrptx, &mnuASGroup},
        {2, "mnuANEvent", "Schedule &Event", [this] { NewEntry(2, false); }, win::frmnore, &mnuANEvent},
        {2, "mnuASType", "Schedule Appt &Type", [this] { NewEntry(4, false); }, win::frmnore, &mnuASType},
        {2, "mnuANAvail", "Schedule &Availability", [this] { NewEntry(3, false); }, win::frmnore, &mnuANAvail},
        {1, "mnuAEdit", "&Edit Appointment...", [this] { mnuAEdit_Click(); }, win::frmnore, {&mnuAEdit, &actEdit}},
        {1, "mnuADelete", "&Delete Appointment", [this] { mnuADelete_Click(); }, {}, {&mnuADelete, &actDelete}},
        {1, "mnuAsep1", kSep, {}, {}, &mnuAsep1},
        {1, "mnuFPrintA", "&Print Appointment Slip", [this] { mnuFPrintA_Click(); }, win::frmpappt, {&mnuFPrintA, &actSlip}},
        {1, "mnuAFind", "&Find", [this] { mnuAFind_Click(); }, win::frmfinda, &mnuAFind},
        {1, "mnuASearchA", "&Search Availability", {}, {}, &mnuASearchA},
        {2, "mnuASearchbyOpening", "by &Opening...", [this] { mnuASearchbyOpening_Click(); }, win::frmsavail, &mnuASearchbyOpening},
        {2, "mnuASearchbyApptType", "by &Appointment Type...", [this] { mnuASearchbyApptType_Click(); }, win::frmfirstatype,
         &mnuASearchbyApptType},
        {1, "mnuAsep2", kSep, {}, {}, &mnuAsep2},
        {1, "mnuARepeat", "&Repeating Appointment...", [this] { mnuARepeat_Click(); }, win::frmRecurAppt, {&mnuARepeat, &actRepeat}},
        {1, "mnuAsep5", kSep, {}, {}, &mnuAsep5},
        {1, "mnuANote", "&Session Note...", [this] { mnuANote_Click(); }, {}, {&mnuANote, &actNote}},
        {1, "mnuasep4", kSep, {}, {}, {&mnuasep4, &actStatusSep}},
        {1, "mnuCheckediN", "Checked-In...", [this] { mnuCheckediN_Click(); }, win::frmarrivalTime, {&mnuCheckediN, &actCheckIn}, kCheckable},
        {1, "mnuAKept", "Kept", [this] { mnuAKept_Click(); }, {}, {&mnuAKept, &actKept}, kCheckable},
        {1, "mnuAMissed", "Missed", [this] { SetCancelStatus(kColorMissed); }, {}, {&mnuAMissed, &actMissed}, kCheckable},
        {1, "mnuAPCancel", "Patient Cancel", [this] { SetCancelStatus(kColorPatientCancelled); }, {}, {&mnuAPCancel, &actPCancel},
         kCheckable},
        {1, "mnuATCancel", "Therapist Cancel", [this] { SetCancelStatus(kColorTherapistCancelled); }, {}, {&mnuATCancel, &actTCancel},
         kCheckable},
    }, ReportRows(*this), {
        {0, "mnuView", "&View", {}, {}, &mnuView},
        {1, "mnuVDay", "&Day View", {}, {}, &mnuVDay, kShownView},
        {1, "mnuVWeek", "&Week View", [this] { host_.changeview(1); }, {}, &mnuVWeek},
        {1, "mnuVMonth", "&Month View", [this] { host_.changeview(2); }, {}, &mnuVMonth},
        {1, "mnuVAll", "&All Providers", [this] { host_.changeview(3); }, {}, &mnuVAll},
        {1, "mnuVRoom", "&Room Scheduler...", [this] { BusyPointer b; host_.changeview(4); }, {}, &mnuVRoom},
        {1, "mnuVLG", "&Ledgora Schedule", [this] { host_.changeview(5); }, {}, &mnuVLG},
        {1, "mnuVsep1", kSep, {}, {}, &mnuVsep1},
        {1, "mnuVActivity", "Activity &Scheduler...", [this] { mnuVActivity_Click(); }, win::frmactsc, &mnuVActivity},
        {1, "mnuChecked", "&Checked-In...", [this] { mnuChecked_Click(); }, {}, &mnuChecked, 0,
         vl::shell::IsCheckedInListAvailable()},
        {1, "mnuvsep2", kSep, {}, {}, &mnuvsep2},
    }, BarEndRows(*this, this, host_, {1, "mnuVsep4", kSep, {}, {}, &mnuVsep4}, {1, "mnuHsep1", kSep, {}, {}, &mnuHsep1})}));
    // Taken after the bar is built, since the list copies the pointers as they are now. The two
    // submenus are listed by their menuAction, because that is what is shown or hidden for a whole
    // menu.
    hiddenInPopup = {mnuANew->menuAction(), mnuAsep1, mnuAFind, mnuASearchA->menuAction()};
    ShowStatusMenus(false);

    // To Do: the to-do list's own menu.
    mnuToDo = todo->mnuToDo;
    // Plain copies of pointers into the to-do form's menu, not a second menu. They let
    // setmenuaccess and the main window's menu bar reach the same actions, and hold only as long
    // as the to-do form exists.
    mnuTNew = todo->mnuTNew;
    mnuTEdit = todo->mnuTEdit;
    mnuTDelete = todo->mnuTDelete;
    mnuTsep1 = todo->mnuTsep1;
    mnuTPrint = todo->mnuTPrint;
}

void frmsched::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout gives the splitter the inner size; a minimized window changes nothing.
}

// Runs once, on the first DayView::Reload; later reloads go straight to ReloadAll. It applies the
// settings that last as long as the window, then loads the day, then narrows the menus to the
// user's rights.
void frmsched::Load() {
    SchedulerState& s = State();
    mnuFExport->menuAction()->setVisible(false);
    mnuFsep4->setVisible(false);
    mnuVLG->setVisible(!s.LGDatabaseId.isEmpty());
    mnuVAll->setVisible(s.AllProvidersAccess == 1);
    ApplyInterfaceSettings(mnuANPat);

    ResetTimeRange();

    // The date box's tag can carry a start time in minutes since midnight: "540" opens the day at
    // 9:00. There may be no date box, and an empty tag means no request. A tag that is not a
    // number reads as 0, which is midnight.
    vl::controls::ctDEdit* box = host_.DateBox();
    bool topFromTag = false;
    if (box && !box->Tag().isEmpty()) {
        ctMDay1->SetTopTime(box->Tag().toInt());
        // The first load scrolls there, not to the start of the day.
        scrollOnLoad_ = box->Tag().toInt();
        // The request is used up here, so that it does not steer a later load from the same box.
        box->SetTag(QString());
        topFromTag = true;
    }
    // Without a requested time, the day opens at the start of work.
    if (!topFromTag) ctMDay1->SetTopTime(ctMDay1->WorkStart());

    ApplyTimeUnit();
    ctMDay1->SetDisplayMode(1);
    ctMDay1->SetUse24Hour(s.MilitaryTime);
    // Read-only users change nothing in the grid: no drag, no in-place edit.
    ctMDay1->SetReadOnly(s.SchedulerAccess < 2);

    ReloadAll();
    setmenuaccess();
    // The menu entry says "hide", so its check mark is the opposite of the pane being visible.
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
}

// Access up to 1 is read-only, 2 may add and edit but not delete, and higher levels lose nothing
// here. The all-providers right is checked separately and applies at every level. The branches
// below only hide or disable, so calling this again after a right was raised does not bring
// entries back.
void frmsched::setmenuaccess() {
    const SchedulerState& s = State();
    todo->SetMenuAccess();
    if (s.SchedulerAccess <= 1) {
        for (QAction* a : {mnuANew->menuAction(), mnuAEdit, mnuADelete, mnuAsep1, mnuToDo->menuAction()})
            a->setVisible(false);
        // The availability list is a list editor like the others: read-only users keep out.
        for (QAction* a : {mnuARepeat, mnuFLoc, mnuFRoomList, mnuFActList, mnuFAtypes, mnuVActivity, mnuFHolidays, mnuFAvail})
            EnableItem(a, false);
        host_.SetAddButtonVisible(false);
    } else if (s.SchedulerAccess == 2) {
        mnuADelete->setVisible(false);
        mnuTDelete->setVisible(false);
    }
    // Without the right to see other providers, choosing a therapist, the all-providers view and
    // the availability search go, together with the separator that would be left behind.
    if (s.AllProvidersAccess == 0) {
        for (QAction* a : {mnuFSelect, mnuFsep1, mnuVAll, mnuASearchA->menuAction()}) a->setVisible(false);
    }
}

// ---------------------------------------------------------------------------------------
// Loading

void ApplyDayItem(vl::controls::ctMDay& g, int i, const DayItem& it) {
    g.SetItemTentativeIcon(i, it.tentativeIcon);
    g.SetItemColor(i, it.color);
    // -1 means no category; the item then keeps what AddItem gave it.
    if (it.category >= 0) g.SetItemCategory(i, it.category);
    // While names are hidden, the text is painted in the item's background colour. The name is
    // still in the item, so code that reads ItemText has to hide it on its own, as displayapptinfo
    // does.
    if (it.hiddenRule) g.SetItemTextColor(i, State().HidePatientNames ? g.ItemBackColor() : g.ForeColor());
    // The separate flag is needed because 0 is itself a possible icon value and cannot stand for
    // "not set".
    if (it.statusIconSet) g.SetItemStatusIcon(i, it.statusIcon);
    g.SetItemData(i, it.data);
    g.SetItemLocationIcon(i, it.locationIcon);
    g.SetItemLocation(i, it.location);
    g.SetItemNoteIcon(i, it.noteIcon);
    g.SetItemSessionIcon(i, it.sessionIcon);
    // A patient appointment's or group session's text is the patient's or group's name: it
    // is changed in the editor, never typed over in the grid.
    g.SetItemNoEdit(i, IsPatientCode(static_cast<std::int32_t>(it.color)) || it.color == kColorGroupSession);
}

void frmsched::ExtendShownRange(int earliestStart, int latestEnd) {
    // Entries outside the working day widen the shown day so that none is cut off.
    if (earliestStart < ctMDay1->ViewStart()) {
        // An entry can start before midnight's 0 only in bad data; the range is held at 0. The top
        // time moves along, so that the early entry is in sight and not just above the visible
        // part.
        ctMDay1->SetViewStart(std::max(0, earliestStart));
        ctMDay1->SetTopTime(ctMDay1->ViewStart());
    }
    // An item's end is exclusive while the view's end is an inclusive minute, hence the minus one.
    // An entry from 1050 to 1110 needs the view to reach 1109, and one ending at 1440 gives 1439,
    // the last minute of the day.
    const int last = std::min(1439, latestEnd - 1);
    if (last > ctMDay1->ViewEnd()) ctMDay1->SetViewEnd(last);
}

// Rebuilds the grid for the host's current date: clear, reset the range, read the entries, widen
// the range, add the items, then the holiday and the shading. A database error in the reads ends
// in the handler below, which shows the failure in place of the day.
void frmsched::LoadDayView() {
    SchedulerState& s = State();
    loading_ = true;
    // The date is taken once. The queries, the shading, the printed title and a new activity all
    // use shownDate_, so they agree even if the host's date changes before the next load.
    shownDate_ = host_.CurrentDate();
    vl::controls::ctMDay& g = *ctMDay1;
    g.SetShownDate(shownDate_);
    g.ClearItems();
    BeginLoad();
    g.SetDayColor(kToolTipBack);
    g.SetDayHeaderColor(kToolTipBack);
    g.SetHolidayFlag(false);
    // Has to come before the entries are measured, since ExtendShownRange only widens the range
    // and would otherwise build on that of the day shown before.
    ResetTimeRange();

    try {
        vl::db::Connection& db = MainDb();
        const std::vector<DayItem> items = ReadDayEntries(db, s.ProviderId, shownDate_);
        if (!items.empty()) {
            // The first entry seeds both limits, which is why an empty day is left out. Entries
            // are sorted by start and not by end, so the latest end needs the whole pass.
            int earliest = items.front().start, latest = items.front().end;
            for (const DayItem& it : items) {
                earliest = std::min(earliest, it.start);
                latest = std::max(latest, it.end);
            }
            ExtendShownRange(earliest, latest);
        }
        for (const DayItem& it : items) {
            // An entry without a valid date is placed on the shown day. The returned index is the
            // item's handle for everything ApplyDayItem sets.
            const int i = g.AddItem(it.start, it.end, it.date.isValid() ? it.date : shownDate_, it.text, it.key);
            ApplyDayItem(g, i, it);
        }

        if (const std::optional<QString> holiday = ReadHoliday(db, shownDate_)) {
            g.SetHolidayFlag(true);
            // Added after the range was widened, so an item from 0 to 1439 does not stretch the
            // shown day to 24 hours. The key "0" marks it as no stored entry, and SetUpPrint skips
            // it by that key.
            const int i = g.AddItem(0, kHolidayEnd, shownDate_, *holiday, QStringLiteral("0"));
            g.SetDayHeaderColor(kPaintHoliday);
            g.SetItemColor(i, kPaintHoliday);
            g.SetItemLocked(i, true);
            g.SetDayColor(kPaintHoliday);
        }

        // Needs the final shown range, because the off-work ranges are worked out between
        // ViewStart and ViewEnd.
        LoadWorkSchedule(shownDate_);
        // The items were rebuilt, so an earlier selection's index no longer means the same entry;
        // 0 empties the pane.
        displayapptinfo(0);
        // -1 means no request, because 0 is a real time. The value is reset only after a
        // successful load, so after a failed one the requested time still applies to the next try.
        g.SetScrollToTime(scrollOnLoad_ >= 0 ? scrollOnLoad_ : g.ViewStart());
        scrollOnLoad_ = -1;
    } catch (const vl::db::DbError& e) {
        ShowLoadFailure(QStringLiteral("The appointments of this day could not be read from the database.\n"
                                       "Click here to try again."));
        displayapptinfo(0);
        // Cleared before the error is reported, so the form is not left marked as loading while
        // the message is handled.
        loading_ = false;
        ReportLoadError(QStringLiteral("Error loading appointments. "), e);
        return;
    }
    loading_ = false;
}

void frmsched::LoadWorkSchedule(const QDate& date) {
    // Clearing comes first, so that a failed read leaves the day unshaded instead of showing
    // another day's hours. The error is caught here and not in LoadDayView: without work hours the
    // entries are still shown.
    ctMDay1->ClearShading();
    try {
        const WorkHours hours = ReadWorkHours(MainDb(), State().ProviderId, date);
        for (const auto& [from, to] : OffWorkRanges(hours, ctMDay1->ViewStart(), ctMDay1->ViewEnd()))
            ctMDay1->ShadeRange(from, to, date, 0, kPaintOffHours);
    } catch (const vl::db::DbError& e) {
        ReportLoadError(QStringLiteral("Error loading work schedule. "), e);
    }
}

void frmsched::LoadToDo() { todo->LoadToDo(!loadFailed_); }

void frmsched::ReloadAll() {
    // The day comes first because LoadToDo hands loadFailed_, the outcome of this load, on to the
    // to-do list.
    LoadDayView();
    LoadToDo();
}

// ---------------------------------------------------------------------------------------
// Information pane

void frmsched::displayapptinfo(int index) {
    BusyPointer busy;
    ctListInfo->ClearRows();
    // Item indexes start at 1, so 0 means nothing is selected. An index whose item is gone is
    // treated the same way.
    if (index < 1 || !ctMDay1->ItemExists(index)) {
        ctListInfo->AddItem(QStringLiteral(";No Appointment Selected"));
        txtnote->setPlainText(QStringLiteral("Appointment Note"));
        return;
    }
    const vl::controls::ctMDay& g = *ctMDay1;
    const bool hide = State().HidePatientNames;
    const qint64 color = g.ItemColor(index);
    const bool patient = IsPatientItem(index);
    const std::int32_t key = KeyOf(index);
    const QString tag = g.ItemData(index);

    QString text = g.ItemText(index);
    // The pane splits a row at its semicolon and shows one line, so separators and line breaks
    // become commas. The pair "\r\n" goes first, or it would give two commas:
    // "Smoking;Group\r\nRoom 2" becomes "Smoking,Group,Room 2".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    text.replace(QLatin1Char('\n'), QLatin1Char(','));
    text.replace(QLatin1Char('\r'), QLatin1Char(','));
    // A patient entry's text is the patient's name: hidden with the names.
    ctListInfo->AddItem(QStringLiteral("Appointment;") + (patient && hide ? QString() : text));
    ctListInfo->AddItem(QStringLiteral("Time;") + MinutesToTimeText(static_cast<std::int16_t>(g.ItemStart(index))) +
                        QStringLiteral(" - ") + MinutesToTimeText(static_cast<std::int16_t>(g.ItemEnd(index))));
    // The length is the end minus the start, both in minutes: 540 to 590 gives "50 mins."
    ctListInfo->AddItem(QStringLiteral("Length;") + QString::number(g.ItemEnd(index) - g.ItemStart(index)) +
                        QStringLiteral(" mins."));

    // One read of the entry's facts and, for a patient, one of the patient's row.
    const vl::core::ApptPaneFacts facts = key > 0 ? vl::core::GetApptPaneFacts(key) : vl::core::ApptPaneFacts{};
    // A type block is recognised by its stored type and not by its colour. It only reserves time,
    // so it gets no service, room, contact or status lines. A key of 0 has no stored entry and
    // leaves the facts empty.
    const bool typeBlock = key > 0 && facts.appttype == kApptTypeBlock;
    const bool group = color == kColorGroupSession;
    const bool activity = color == kColorActivity;
    if (!typeBlock) {
        if (patient || group) {
            ctListInfo->AddItem(QStringLiteral("Service;") + (patient ? GetPipeField(tag, 1) : QStringLiteral("Group Therapy")));
        }
        if (patient || group || activity) ctListInfo->AddItem(QStringLiteral("Room;") + facts.room);
    }
    const QString note = GetPipeField(tag, 2);
    txtnote->setPlainText(note.isEmpty() ? QStringLiteral("Appointment Note") : QStringLiteral("Appointment Note\n") + note);

    if (!typeBlock) {
        if (patient) {
            // One read of the patient's row for every contact line.
            const Lookup<PatientContact> contact = ReadPatientContact(GetPipeField(tag, 3));
            // A failed read is reported but does not stop the pane; the lines below are still
            // filled from contact.value.
            if (contact.Failed())
                ReportDbError(QStringLiteral("Error opening patient table. "), vl::db::DbError(contact.error));
            const PatientContact& row = contact.value;
            // Phone numbers and the e-mail address identify the patient, so they go along with the
            // name. The contact method, courtesy call and status lines stay.
            if (!hide) {
                ctListInfo->AddItem(QStringLiteral("Home Phone;") + FormatPatientPhone(row, QStringLiteral("telephone_h")));
                ctListInfo->AddItem(QStringLiteral("Work Phone;") + FormatPatientPhone(row, QStringLiteral("telephone_b")));
                // The type serves as the row's label, so without one the line is dropped.
                if (!row.Other_Phone_Type.isEmpty())
                    ctListInfo->AddItem(row.Other_Phone_Type + QLatin1Char(';') + FormatPatientPhone(row, QStringLiteral("Other_Phone")));
                ctListInfo->AddItem(QStringLiteral("E-Mail;") + FormatPatientPhone(row, QStringLiteral("EmailAddress")));
            }
            ctListInfo->AddItem(QStringLiteral("Preferred Contact Method;") + row.PreferredContactMode);
            if (!facts.callCode.isEmpty())
                ctListInfo->AddItem(QStringLiteral("Courtesy Call Status;") + facts.callDescription);
            const QString word = StatusWord(color);
            if (!word.isEmpty()) ctListInfo->AddItem(QStringLiteral("Status;") + word);
        } else if (group) {
            getgroumembers(index);
        }
    }
}

void frmsched::getgroumembers(int index) {
    // Members are patients: their names stay hidden with the others.
    if (State().HidePatientNames) return;
    try {
        // The call descriptions come with the members, not by a look-up per member.
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT g.PatientName, c.CallDescription FROM AppointmentsGroup g "
                           "LEFT JOIN LATERAL (SELECT cc.CallDescription FROM CourtesyCallCodes cc "
                           "WHERE cc.CallService = 'CP' AND lower(cc.CallCode) = lower(g.CourtesyCallStatus) "
                           "LIMIT 1) c ON true WHERE g.nKeyId = ?"),
            {KeyOf(index)});
        // The counter serves only the label: the first member's row reads "Members" and the later
        // ones leave that column empty. In the query, the left join keeps members without a call
        // status, and LIMIT 1 keeps a code listed twice from showing a member twice.
        for (int n = 1; !rs.Eof(); rs.MoveNext(), ++n) {
            const QString status = rs.Text(QStringLiteral("CallDescription"));
            QString value = rs.Text(QStringLiteral("PatientName"));
            value.replace(QLatin1Char(';'), QLatin1Char(','));
            if (!status.isEmpty()) value += QStringLiteral("    (Courtesy Call Status: ") + status + QLatin1Char(')');
            ctListInfo->AddItem((n == 1 ? QStringLiteral("Members") : QString()) + QLatin1Char(';') + value);
        }
    } catch (const vl::db::DbError& e) {
        ReportLoadError(QStringLiteral("Error returning Group Members. "), e);
    }
}

// ---------------------------------------------------------------------------------------
// Grid events

void frmsched::ctMDay1_BeforeDrag(int& i) {
    vl::controls::ctMDay& g = *ctMDay1;
    const qint64 color = g.ItemColor(i);
    bool noResize = false, noMove = false;
    // The order matters: the colour test keeps the holiday, which has no stored entry, out of the
    // type look-up. Holidays, type blocks and read-only users allow no change. A patient or group
    // entry can be moved but keeps its length.
    if (Level() < 2) {
        noResize = noMove = true;
    } else if (color != kPaintHoliday && GetApptType(KeyOf(i)) == kApptTypeBlock) {
        noResize = noMove = true;
    } else if (color == kPaintHoliday) {
        noResize = noMove = true;
    } else if (IsPatientItem(i) || color == kColorGroupSession) {
        noResize = true;
    }
    // Both flags are written on each drag, also when false, so that a lock from an earlier drag
    // does not outlive its reason.
    g.SetItemNoResize(i, noResize);
    g.SetItemNoMove(i, noMove);
}

// ---------------------------------------------------------------------------------------
// Status and note commands

void frmsched::mnuChecked_Click() {
    host_.ShowCheckedInList();
}

// ---------------------------------------------------------------------------------------
// File and View

void frmsched::mnuFSelect_Click() {
    host_.ChangeScheduleProvider();
}

void frmsched::mnuVActivity_Click() {
    OpenActivities(shownDate_);  // a new activity starts on the shown date
}

// ---------------------------------------------------------------------------------------
// Printing

void frmsched::SetUpPrint() {
    const SchedulerState& s = State();
    const vl::views::PrintLayout layout = vl::views::ReadPrintLayout(s.SchedulerIni);
    vl::controls::ctMDay& g = *ctMDay1;
    // Only switched off here. Both callers switch it on again after printing, and a new caller of
    // SetUpPrint has to do the same.
    if (!layout.taskbar) g.SetPrintTaskbar(false);
    g.SetPrintTitleFont(layout.titleFont);
    g.SetPrintTitleAlign(layout.titleAlign);
    g.SetPrintTimeFont(layout.timeFont);
    g.SetPrintTextFont(layout.timeFont);

    // The printed day covers every entry, as the grid does.
    int from = s.DayStart * 60, to = s.DayEnd * 60;
    for (int i = 1; i <= g.ItemCount(); ++i) {
        // The holiday's item is skipped because its 0 to 1439 would make each holiday print as a
        // full day. With a day from 8 to 18, the range starts as 480 to 1080; an entry from 450 to
        // 500 moves only the start, to 450.
        if (!g.ItemExists(i) || g.ItemKey(i) == QStringLiteral("0")) continue;
        from = std::min(from, g.ItemStart(i));
        to = std::max(to, g.ItemEnd(i));
    }
    g.SetPrintStart(from);
    g.SetPrintEnd(to);
    // The English locale is fixed, so the printed weekday and month do not depend on the
    // computer's language.
    g.SetPrintTitle(QLocale(QLocale::English).toString(shownDate_, QStringLiteral("dddd  MMMM d, yyyy")));
    g.SetPrintSubtitle(s.ProviderName);
    g.SetPrintTimeUnits(layout.timeUnits);
    g.SetPrintFlag(false);
}

void frmsched::BuildPrintout(vl::print::VSPrinter& vp) {
    // Sets up again for each printout, since the print settings, the shown date or the entries may
    // have changed since the last one. Here the pages go to the given printer object, while printS
    // leaves the output to the grid.
    SetUpPrint();
    WithPatientNamesBlanked([&] { ctMDay1->BuildPrintout(vp); });
    ctMDay1->SetPrintTaskbar(true);
}

void frmsched::printS() {
    BusyPointer busy;
    SetUpPrint();
    // The grid prints inside the callback, so the blanking covers just the output and the screen's
    // texts are not left changed.
    WithPatientNamesBlanked([&] { ctMDay1->PrintSchedule(); });
    ctMDay1->SetPrintTaskbar(true);
}

// ---------------------------------------------------------------------------------------
// CurrentViewGrid

}  // namespace vl::views::day
