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
#include "shell/AboutDialog.h"
#include "shell/SchedulerView.h"
#include "shell/frmCheckedIn.h"
#include "shell/frmcleg.h"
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

constexpr qint64 kToolTipBack = 0x80000018;  // the system's tool-tip background
constexpr int kHolidayEnd = 1439;
constexpr int kMaxItemText = 100;

QAction* Sep(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The window an item opens is kept with it: the item stays disabled while that window is
// not installed.
void NeedsWindow(QAction* a, const char* window) {
    a->setProperty("vlWindow", QString::fromLatin1(window));
}

bool WindowAvailable(const QAction* a) {
    const QString w = a->property("vlWindow").toString();
    return w.isEmpty() || HasDayWindow(w);
}

// Enables an item when the rule allows it and its window is there.
void Enable(QAction* a, bool on) {
    a->setEnabled(on && WindowAvailable(a));
}

int Level() {
    return State().SchedulerAccess;
}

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

void ReportNotFoundOnSave() {
    MsgBox(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
           vbExclamation, QStringLiteral("Appointment not found"));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Window

frmsched::frmsched(vl::shell::ViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("frmsched"));
    BuildWindow();
    BuildMenus();
    SetCurrentViewGrid(this);
}

frmsched::~frmsched() {
    ClearCurrentViewGrid(this);
}

void frmsched::BuildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    layout->addWidget(SSSplitter1);

    ctMDay1 = new vl::controls::ctMDay(SSSplitter1);
    ctMDay1->setObjectName(QStringLiteral("ctMDay1"));
    ctMDay1->SetColumns(1);

    auto* side = new QSplitter(Qt::Vertical, SSSplitter1);
    // Wide enough for the pane's labels and services and the task list's "Complete by".
    side->setMinimumWidth(390);
    side->setObjectName(QStringLiteral("SSSplitter1Side"));
    ctListInfo = new vl::controls::ctList(side);
    ctListInfo->setObjectName(QStringLiteral("ctListInfo"));
    ctListInfo->AddColumn(QString(), 165);
    ctListInfo->AddColumn(QString(), 215);
    txtnote = new QPlainTextEdit(side);
    txtnote->setObjectName(QStringLiteral("txtnote"));
    txtnote->setReadOnly(true);
    txtnote->setPlainText(QStringLiteral("Appointment Note"));
    todo = new frmtodo([this] { return host_.CurrentDate(); }, side);
    todo->setObjectName(QStringLiteral("frmtodo"));
    ctList1 = todo->ctList1;
    SSSplitter1->setStretchFactor(0, 3);
    SSSplitter1->setStretchFactor(1, 1);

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
    auto item = [this](QMenu* m, const char* name, const QString& caption, auto handler) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto submenu = [this](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent ? parent->addMenu(caption) : new QMenu(caption, this);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    // File.
    mnuFile = submenu(nullptr, "mnuFile", QStringLiteral("&File"));
    mnuFSelect = item(mnuFile, "mnuFSelect", QStringLiteral("&Select Therapist..."), [this] { mnuFSelect_Click(); });
    mnuFsep1 = Sep(mnuFile, "mnuFsep1");
    mnuAbook = item(mnuFile, "mnuAbook", QStringLiteral("Address &Book..."), [] { BusyPointer b; OpenDayWindow(win::frmabook); });
    NeedsWindow(mnuAbook, win::frmabook);
    mnuFLoc = item(mnuFile, "mnuFLoc", QStringLiteral("&Location List..."), [this] { OpenList(win::frmlocs, 1); });
    mnuFRoomList = item(mnuFile, "mnuFRoomList", QStringLiteral("&Room List..."), [this] { OpenList(win::frmlocs, 2); });
    mnuFActList = item(mnuFile, "mnuFActList", QStringLiteral("&Activity/Event List..."), [this] { OpenList(win::frmlocs, 3); });
    mnuFAtypes = item(mnuFile, "mnuFAtypes", QStringLiteral("Appointment &Types List"), [this] { OpenList(win::frmapttypes, 0); });
    mnuFAvail = item(mnuFile, "mnuFAvail", QStringLiteral("A&vailability List..."), [this] { OpenList(win::frmlocs, 4); });
    mnuFHolidays = item(mnuFile, "mnuFHolidays", QStringLiteral("&Holidays"), [this] { OpenList(win::frmholidays, 0); });
    for (QAction* a : {mnuFLoc, mnuFRoomList, mnuFActList, mnuFAvail}) NeedsWindow(a, win::frmlocs);
    NeedsWindow(mnuFAtypes, win::frmapttypes);
    NeedsWindow(mnuFHolidays, win::frmholidays);
    mnuFsep5 = Sep(mnuFile, "mnuFsep5");
    mnuFPrefs = item(mnuFile, "mnuFPrefs", QStringLiteral("Pre&ferences..."), [] { OpenDayWindow(win::frmaopts); });
    NeedsWindow(mnuFPrefs, win::frmaopts);
    mnuFsep2 = Sep(mnuFile, "mnuFsep2");
    mnuFExport = submenu(mnuFile, "mnuFExport", QStringLiteral("&Export"));
    mnuFExportHTML = mnuFExport->addAction(QStringLiteral("&HTML"));
    mnuFExportHTML->setObjectName(QStringLiteral("mnuFExportHTML"));
    mnuFExportiCal = mnuFExport->addAction(QStringLiteral("&iCalendar"));
    mnuFExportiCal->setObjectName(QStringLiteral("mnuFExportiCal"));
    mnuFsep4 = Sep(mnuFile, "mnuFsep4");
    mnuFPrintS = item(mnuFile, "mnuFPrintS", QStringLiteral("&Print Schedule"), [this] { printS(); });
    mnuFPrintO = item(mnuFile, "mnuFPrintO", QStringLiteral("Print &Options..."), [] { OpenDayWindow(win::frmpopts); });
    NeedsWindow(mnuFPrintO, win::frmpopts);
    mnuFsep3 = Sep(mnuFile, "mnuFsep3");
    mnuFExit = item(mnuFile, "mnuFExit", QStringLiteral("E&xit"), [this] {
        if (QWidget* top = window(); top && top != this) top->close();
    });

    // Appointments.
    mnuAppoint = submenu(nullptr, "mnuAppoint", QStringLiteral("&Appointments"));
    connect(mnuAppoint, &QMenu::aboutToShow, this, [this] {
        // Only the menu bar's opening sets its items; the context menu has set them itself.
        if (!contextMenuOpen_) mnuAppoint_Opening();
    });
    mnuANew = submenu(mnuAppoint, "mnuANew", QStringLiteral("&New Appointment"));
    mnuANPat = item(mnuANew, "mnuANPat", QStringLiteral("Schedule &Patient"), [this] { NewEntry(1, false); });
    mnuASGroup = item(mnuANew, "mnuASGroup", QStringLiteral("Schedule &Group"), [this] { NewEntry(1, true); });
    mnuANEvent = item(mnuANew, "mnuANEvent", QStringLiteral("Schedule &Event"), [this] { NewEntry(2, false); });
    mnuASType = item(mnuANew, "mnuASType", QStringLiteral("Schedule Appt &Type"), [this] { NewEntry(4, false); });
    mnuANAvail = item(mnuANew, "mnuANAvail", QStringLiteral("Schedule &Availability"), [this] { NewEntry(3, false); });
    for (QAction* a : {mnuANPat, mnuANEvent, mnuASType, mnuANAvail}) NeedsWindow(a, win::frmnore);
    NeedsWindow(mnuASGroup, win::frmgrptx);
    mnuAEdit = item(mnuAppoint, "mnuAEdit", QStringLiteral("&Edit Appointment..."), [this] { mnuAEdit_Click(); });
    NeedsWindow(mnuAEdit, win::frmnore);
    mnuADelete = item(mnuAppoint, "mnuADelete", QStringLiteral("&Delete Appointment"), [this] { mnuADelete_Click(); });
    mnuAsep1 = Sep(mnuAppoint, "mnuAsep1");
    mnuFPrintA = item(mnuAppoint, "mnuFPrintA", QStringLiteral("&Print Appointment Slip"), [this] { mnuFPrintA_Click(); });
    NeedsWindow(mnuFPrintA, win::frmpappt);
    mnuAFind = item(mnuAppoint, "mnuAFind", QStringLiteral("&Find"), [this] { mnuAFind_Click(); });
    NeedsWindow(mnuAFind, win::frmfinda);
    mnuASearchA = submenu(mnuAppoint, "mnuASearchA", QStringLiteral("&Search Availability"));
    mnuASearchbyOpening = item(mnuASearchA, "mnuASearchbyOpening", QStringLiteral("by &Opening..."),
                               [this] { mnuASearchbyOpening_Click(); });
    NeedsWindow(mnuASearchbyOpening, win::frmsavail);
    mnuASearchbyApptType = item(mnuASearchA, "mnuASearchbyApptType", QStringLiteral("by &Appointment Type..."),
                                [this] { mnuASearchbyApptType_Click(); });
    NeedsWindow(mnuASearchbyApptType, win::frmfirstatype);
    mnuAsep2 = Sep(mnuAppoint, "mnuAsep2");
    mnuARepeat = item(mnuAppoint, "mnuARepeat", QStringLiteral("&Repeating Appointment..."), [this] { mnuARepeat_Click(); });
    NeedsWindow(mnuARepeat, win::frmRecurAppt);
    mnuAsep5 = Sep(mnuAppoint, "mnuAsep5");
    mnuANote = item(mnuAppoint, "mnuANote", QStringLiteral("&Session Note..."), [this] { mnuANote_Click(); });
    mnuasep4 = Sep(mnuAppoint, "mnuasep4");
    mnuCheckediN = item(mnuAppoint, "mnuCheckediN", QStringLiteral("Checked-In..."), [this] { mnuCheckediN_Click(); });
    NeedsWindow(mnuCheckediN, win::frmarrivalTime);
    mnuAKept = item(mnuAppoint, "mnuAKept", QStringLiteral("Kept"), [this] { mnuAKept_Click(); });
    mnuAMissed = item(mnuAppoint, "mnuAMissed", QStringLiteral("Missed"), [this] { SetCancelStatus(kColorMissed); });
    mnuAPCancel = item(mnuAppoint, "mnuAPCancel", QStringLiteral("Patient Cancel"),
                       [this] { SetCancelStatus(kColorPatientCancelled); });
    mnuATCancel = item(mnuAppoint, "mnuATCancel", QStringLiteral("Therapist Cancel"),
                       [this] { SetCancelStatus(kColorTherapistCancelled); });
    for (QAction* a : {mnuCheckediN, mnuAKept, mnuAMissed, mnuAPCancel, mnuATCancel}) a->setCheckable(true);
    ShowStatusMenus(false);

    // To Do: the to-do list's own menu.
    mnuToDo = todo->mnuToDo;
    mnuTNew = todo->mnuTNew;
    mnuTEdit = todo->mnuTEdit;
    mnuTDelete = todo->mnuTDelete;
    mnuTsep1 = todo->mnuTsep1;
    mnuTPrint = todo->mnuTPrint;

    // Reports.
    mnuReports = submenu(nullptr, "mnuReports", QStringLiteral("&Reports"));
    mnuRSchedule = item(mnuReports, "mnuRSchedule", QStringLiteral("&Schedule"), [this] { OpenReport(1); });
    mnuRCancel = item(mnuReports, "mnuRCancel", QStringLiteral("&Cancellation Report"), [this] { OpenReport(2); });
    mnuRCC = item(mnuReports, "mnuRCC", QStringLiteral("C&ourtesy Calls"), [this] { OpenReport(7); });
    for (QAction* a : {mnuRSchedule, mnuRCancel, mnuRCC}) NeedsWindow(a, win::frmschrpt);

    // View.
    mnuView = submenu(nullptr, "mnuView", QStringLiteral("&View"));
    mnuVDay = item(mnuView, "mnuVDay", QStringLiteral("&Day View"), [] {});
    mnuVDay->setCheckable(true);
    mnuVDay->setChecked(true);
    mnuVWeek = item(mnuView, "mnuVWeek", QStringLiteral("&Week View"), [this] { host_.changeview(1); });
    mnuVMonth = item(mnuView, "mnuVMonth", QStringLiteral("&Month View"), [this] { host_.changeview(2); });
    mnuVAll = item(mnuView, "mnuVAll", QStringLiteral("&All Providers"), [this] { host_.changeview(3); });
    mnuVRoom = item(mnuView, "mnuVRoom", QStringLiteral("&Room Scheduler..."), [this] {
        BusyPointer b;
        host_.changeview(4);
    });
    mnuVLG = item(mnuView, "mnuVLG", QStringLiteral("&Ledgora Schedule"), [this] { host_.changeview(5); });
    mnuVsep1 = Sep(mnuView, "mnuVsep1");
    mnuVActivity = item(mnuView, "mnuVActivity", QStringLiteral("Activity &Scheduler..."), [this] { mnuVActivity_Click(); });
    NeedsWindow(mnuVActivity, win::frmactsc);
    mnuChecked = item(mnuView, "mnuChecked", QStringLiteral("&Checked-In..."), [this] { mnuChecked_Click(); });
    mnuChecked->setEnabled(vl::shell::IsCheckedInListAvailable());
    mnuvsep2 = Sep(mnuView, "mnuvsep2");
    mnuVColor = item(mnuView, "mnuVColor", QStringLiteral("&Color Legend"), [this] {
        vl::shell::frmcleg legend(this);
        ShowModal(&legend);
    });
    mnuVsep4 = Sep(mnuView, "mnuVsep4");
    mnuVHideTP = item(mnuView, "mnuVHideTP", QStringLiteral("&Hide Task Pane"), [this] { mnuVHideTP_Click(); });
    mnuVHideTP->setCheckable(true);

    // Help.
    mnuHelp = submenu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    mnuHTopics = item(mnuHelp, "mnuHTopics", QStringLiteral("Help &Topics"), [this] { mnuHTopics_Click(); });
    mnuHsep1 = Sep(mnuHelp, "mnuHsep1");
    mnuHAbout = item(mnuHelp, "mnuHAbout", QStringLiteral("&About Veltrane Scheduler..."), [this] {
        vl::shell::AboutDialog about(this);
        ShowModal(&about);
    });

    EnableWindowItems();
}

void frmsched::EnableWindowItems() {
    for (QAction* a : findChildren<QAction*>())
        if (!WindowAvailable(a)) a->setEnabled(false);
}

void frmsched::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout gives the splitter the inner size; a minimized window changes nothing.
}

void frmsched::Load() {
    SchedulerState& s = State();
    {
        QString fontName;
        std::int16_t fontSize = 0;
        vl::controls::ApplyInterfaceFont(this, fontName, fontSize);
    }
    mnuFExport->menuAction()->setVisible(false);
    mnuFsep4->setVisible(false);
    mnuVLG->setVisible(!s.LGDatabaseId.isEmpty());
    mnuVAll->setVisible(s.AllProvidersAccess == 1);
    if (!s.WordUsage.isEmpty()) {
        QString caption = mnuANPat->text();
        caption.replace(QStringLiteral("Patient"), s.WordUsage, Qt::CaseSensitive);
        mnuANPat->setText(caption);
    }

    ctMDay1->SetWorkStart(s.DayStart * 60);
    ctMDay1->SetViewStart(s.DayStart * 60);
    ctMDay1->SetWorkEnd(s.DayEnd * 60);
    ctMDay1->SetViewEnd(s.DayEnd * 60 - 1);

    vl::controls::ctDEdit* box = host_.DateBox();
    bool topFromTag = false;
    if (box && !box->Tag().isEmpty()) {
        ctMDay1->SetTopTime(box->Tag().toInt());
        // The first load scrolls there, not to the start of the day.
        scrollOnLoad_ = box->Tag().toInt();
        box->SetTag(QString());
        topFromTag = true;
    }
    if (!topFromTag) ctMDay1->SetTopTime(ctMDay1->WorkStart());

    switch (s.TimeUnit) {
    case 5: ctMDay1->SetTimeInterval(0); break;
    case 10: ctMDay1->SetTimeInterval(1); break;
    case 15: ctMDay1->SetTimeInterval(2); break;
    case 30: ctMDay1->SetTimeInterval(3); break;
    case 60: ctMDay1->SetTimeInterval(4); break;
    default: break;
    }
    ctMDay1->SetDisplayMode(1);
    ctMDay1->SetUse24Hour(s.MilitaryTime);
    // Read-only users change nothing in the grid: no drag, no in-place edit.
    ctMDay1->SetReadOnly(s.SchedulerAccess < 2);

    LoadDayView();
    LoadToDo();
    setmenuaccess();
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
}

void frmsched::setmenuaccess() {
    const SchedulerState& s = State();
    todo->SetMenuAccess();
    if (s.SchedulerAccess <= 1) {
        for (QAction* a : {mnuANew->menuAction(), mnuAEdit, mnuADelete, mnuAsep1, mnuToDo->menuAction()})
            a->setVisible(false);
        // The availability list is a list editor like the others: read-only users keep out.
        for (QAction* a : {mnuARepeat, mnuFLoc, mnuFRoomList, mnuFActList, mnuFAtypes, mnuVActivity, mnuFHolidays, mnuFAvail})
            a->setEnabled(false);
        host_.SetAddButtonVisible(false);
    } else if (s.SchedulerAccess == 2) {
        mnuADelete->setVisible(false);
        mnuTDelete->setVisible(false);
    }
    if (s.AllProvidersAccess == 0) {
        for (QAction* a : {mnuFSelect, mnuFsep1, mnuVAll, mnuASearchA->menuAction()}) a->setVisible(false);
    }
}

void frmsched::FillHostMenus(QMenu* file, QMenu* appts, QMenu* toDo, QMenu* view, QMenu* help) {
    // The main window keeps its own preferences, print options, exit, view switching, task
    // pane, colour legend and About items; the day view adds the rest of its menus.
    if (file) {
        QAction* before = file->actions().isEmpty() ? nullptr : file->actions().first();
        for (QAction* a : {mnuFSelect, mnuFsep1, mnuAbook, mnuFLoc, mnuFRoomList, mnuFActList, mnuFAtypes, mnuFAvail,
                           mnuFHolidays, mnuFsep5, mnuFPrintS})
            file->insertAction(before, a);
        file->insertSeparator(before);
    }
    if (appts) {
        appts->addActions(mnuAppoint->actions());
        connect(appts, &QMenu::aboutToShow, this, [this] { mnuAppoint_Opening(); });
    }
    if (toDo) {
        todo->FillMenu(toDo);
        if (Level() <= 1) toDo->menuAction()->setVisible(false);
    }
    if (view) {
        QAction* before = nullptr;
        for (QAction* a : view->actions())
            if (a->isSeparator()) { before = a; break; }
        view->insertAction(before, mnuVsep1);
        view->insertAction(before, mnuVActivity);
        view->insertAction(before, mnuChecked);
    }
    if (help) {
        QAction* before = help->actions().isEmpty() ? nullptr : help->actions().first();
        help->insertAction(before, mnuHTopics);
        help->insertAction(before, mnuHsep1);
    }
}

// ---------------------------------------------------------------------------------------
// Loading

void frmsched::ApplyItem(int i, const DayItem& it) {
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
    // A patient appointment's or group session's text is the patient's or group's name: it
    // is changed in the editor, never typed over in the grid.
    g.SetItemNoEdit(i, IsPatientCode(static_cast<std::int32_t>(it.color)) || it.color == kColorGroupSession);
}

void frmsched::ExtendShownRange(int earliestStart, int latestEnd) {
    // Entries outside the working day widen the shown day so that none is cut off.
    if (earliestStart < ctMDay1->ViewStart()) {
        ctMDay1->SetViewStart(std::max(0, earliestStart));
        ctMDay1->SetTopTime(ctMDay1->ViewStart());
    }
    const int last = std::min(1439, latestEnd - 1);
    if (last > ctMDay1->ViewEnd()) ctMDay1->SetViewEnd(last);
}

void frmsched::LoadDayView() {
    SchedulerState& s = State();
    loading_ = true;
    shownDate_ = host_.CurrentDate();
    vl::controls::ctMDay& g = *ctMDay1;
    g.SetShownDate(shownDate_);
    g.ClearItems();
    g.ClearSelection();
    g.SetNotice(QString());
    g.SetReadOnly(s.SchedulerAccess < 2);
    loadFailed_ = false;
    g.SetDayColor(kToolTipBack);
    g.SetDayHeaderColor(kToolTipBack);
    g.SetHolidayFlag(false);
    g.SetWorkStart(s.DayStart * 60);
    g.SetViewStart(s.DayStart * 60);
    g.SetWorkEnd(s.DayEnd * 60);
    g.SetViewEnd(s.DayEnd * 60 - 1);

    try {
        vl::db::Connection& db = MainDb();
        const std::vector<DayItem> items = ReadDayEntries(db, s.ProviderId, shownDate_);
        if (!items.empty()) {
            int earliest = items.front().start, latest = items.front().end;
            for (const DayItem& it : items) {
                earliest = std::min(earliest, it.start);
                latest = std::max(latest, it.end);
            }
            ExtendShownRange(earliest, latest);
        }
        for (const DayItem& it : items) {
            const int i = g.AddItem(it.start, it.end, it.date.isValid() ? it.date : shownDate_, it.text, it.key);
            ApplyItem(i, it);
        }

        if (const std::optional<QString> holiday = ReadHoliday(db, shownDate_)) {
            g.SetHolidayFlag(true);
            const int i = g.AddItem(0, kHolidayEnd, shownDate_, *holiday, QStringLiteral("0"));
            g.SetDayHeaderColor(kPaintHoliday);
            g.SetItemColor(i, kPaintHoliday);
            g.SetItemLocked(i, true);
            g.SetDayColor(kPaintHoliday);
        }

        LoadWorkSchedule(shownDate_);
        displayapptinfo(0);
        g.SetScrollToTime(scrollOnLoad_ >= 0 ? scrollOnLoad_ : g.ViewStart());
        scrollOnLoad_ = -1;
    } catch (const vl::db::DbError& e) {
        // A day that could not be read must not look free: nothing of it stays on the grid,
        // nothing can be booked into it, and a click on it tries again.
        loadFailed_ = true;
        g.ClearItems();
        g.ClearShading();
        g.ClearSelection();
        g.SetReadOnly(true);
        g.SetNotice(QStringLiteral("The appointments of this day could not be read from the database.\n"
                                   "Click here to try again."));
        displayapptinfo(0);
        loading_ = false;
        MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
        return;
    }
    loading_ = false;
}

bool frmsched::RetryFailedLoad() {
    if (!loadFailed_) return false;
    LoadDayView();
    return true;
}

void frmsched::LoadWorkSchedule(const QDate& date) {
    ctMDay1->ClearShading();
    try {
        const WorkHours hours = ReadWorkHours(MainDb(), State().ProviderId, date);
        for (const auto& [from, to] : OffWorkRanges(hours, ctMDay1->ViewStart(), ctMDay1->ViewEnd()))
            ctMDay1->ShadeRange(from, to, date, 0, kPaintOffHours);
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error loading work schedule. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
    }
}

void frmsched::LoadToDo() { todo->LoadToDo(); }

// ---------------------------------------------------------------------------------------
// Information pane

bool frmsched::IsPatientItem(int index) const {
    return IsPatientCode(static_cast<std::int32_t>(ctMDay1->ItemColor(index)));
}

void frmsched::displayapptinfo(int index) {
    BusyPointer busy;
    ctListInfo->ClearRows();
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
    text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    text.replace(QLatin1Char('\n'), QLatin1Char(','));
    text.replace(QLatin1Char('\r'), QLatin1Char(','));
    // A patient entry's text is the patient's name: hidden with the names.
    ctListInfo->AddItem(QStringLiteral("Appointment;") + (patient && hide ? QString() : text));
    ctListInfo->AddItem(QStringLiteral("Time;") + MinutesToTimeText(static_cast<std::int16_t>(g.ItemStart(index))) +
                        QStringLiteral(" - ") + MinutesToTimeText(static_cast<std::int16_t>(g.ItemEnd(index))));
    ctListInfo->AddItem(QStringLiteral("Length;") + QString::number(g.ItemEnd(index) - g.ItemStart(index)) +
                        QStringLiteral(" mins."));

    // One read of the entry's facts and, for a patient, one of the patient's row.
    const vl::core::ApptPaneFacts facts = key > 0 ? vl::core::GetApptPaneFacts(key) : vl::core::ApptPaneFacts{};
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
            if (contact.Failed())
                ReportDbError(QStringLiteral("Error opening patient table. "), vl::db::DbError(contact.error));
            const PatientContact& row = contact.value;
            if (!hide) {
                ctListInfo->AddItem(QStringLiteral("Home Phone;") + FormatPatientPhone(row, QStringLiteral("telephone_h")));
                ctListInfo->AddItem(QStringLiteral("Work Phone;") + FormatPatientPhone(row, QStringLiteral("telephone_b")));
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
        for (int n = 1; !rs.Eof(); rs.MoveNext(), ++n) {
            const QString status = rs.Text(QStringLiteral("CallDescription"));
            QString value = rs.Text(QStringLiteral("PatientName"));
            value.replace(QLatin1Char(';'), QLatin1Char(','));
            if (!status.isEmpty()) value += QStringLiteral("    (Courtesy Call Status: ") + status + QLatin1Char(')');
            ctListInfo->AddItem((n == 1 ? QStringLiteral("Members") : QString()) + QLatin1Char(';') + value);
        }
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error returning Group Members. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
    }
}

// ---------------------------------------------------------------------------------------
// Grid events

std::int32_t frmsched::KeyOf(int index) const {
    return static_cast<std::int32_t>(ctMDay1->ItemKey(index).toLongLong());
}

bool frmsched::RefuseWithoutWrite() {
    if (HasSchedulerRight(SchedulerRight::Write)) return false;
    MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
    return true;
}

void frmsched::ctMDay1_BeforeDrag(int& i) {
    vl::controls::ctMDay& g = *ctMDay1;
    const qint64 color = g.ItemColor(i);
    bool noResize = false, noMove = false;
    if (Level() < 2) {
        noResize = noMove = true;
    } else if (color != kPaintHoliday && GetApptType(KeyOf(i)) == kApptTypeBlock) {
        noResize = noMove = true;
    } else if (color == kPaintHoliday) {
        noResize = noMove = true;
    } else if (IsPatientItem(i) || color == kColorGroupSession) {
        noResize = true;
    }
    g.SetItemNoResize(i, noResize);
    g.SetItemNoMove(i, noMove);
}

void frmsched::ctMDay1_ItemMoved(int i, int newStart, int newEnd) {
    if (RefuseWithoutWrite()) {
        LoadDayView();
        return;
    }
    SchedulerState& s = State();
    const std::int32_t key = KeyOf(i);
    s.GroupEventKey = IsGroupEvent(key);
    if (s.GroupEventKey > 0) {
        // An activity with attendees is moved in its own window, from its stored times.
        OpenDayWindow(win::frmactsc);
        s.GroupEventKey = 0;
        LoadDayView();
        return;
    }
    const int room = GetApptRoomId(key);
    const QString text = ctMDay1->ItemText(i);
    QString oldPlace;
    bool failed = false;
    try {
        if (room > 0 && CheckRoomConflict(key, shownDate_, newStart, newEnd, room, key)) {
            LoadDayView();
            return;
        }
        vl::db::Connection& db = MainDb();
        // The entry and its room booking move together or not at all. Messages wait until
        // the transaction has ended, so no open box keeps the row locked.
        vl::ui::MessageHold held;
        vl::db::Transaction tx(db);
        vl::db::Recordset rs = db.Query(
            QStringLiteral("SELECT dapptdate, nStartTime FROM appointments WHERE nkeyid = ? FOR UPDATE"), {key});
        if (rs.Eof()) {
            MsgBox(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "),
                   vbExclamation, QStringLiteral("Error"));
            ctMDay1->RemoveItem(i);
            ItemEditPending = false;
            displayapptinfo(0);
            return;
        }
        oldPlace = ShortDateText(rs.Field(QStringLiteral("dapptdate")).toDate()) + QStringLiteral(" at ") +
                   MinutesToTimeText(static_cast<std::int16_t>(rs.Int(QStringLiteral("nStartTime"))));
        db.Execute(QStringLiteral("UPDATE appointments SET lastmodifieddate = ?, lastmodifieduid = ?, nStartTime = ?, "
                                  "nEndTime = ? WHERE nkeyid = ?"),
                   {Now(), s.UserId, newStart, newEnd, key});
        if (room > 0 &&
            !UpdateRoomSchedule(key, static_cast<std::int16_t>(newStart), static_cast<std::int16_t>(newEnd), shownDate_,
                                QString()))
            failed = true;  // reported by the booking; the entry keeps its old place too
        else
            tx.Commit();
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error saving appointment. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
        failed = true;
    }
    if (failed) {
        // Rolled back by now: the reload shows what is stored.
        LoadDayView();
        return;
    }
    WriteAuditLog(s.UserId, QStringLiteral("Scheduler"), QStringLiteral("Modify Appointment"), QString(),
                  QStringLiteral("Modified Appointment (") + oldPlace + QStringLiteral(") to ") + ShortDateText(shownDate_) +
                      QStringLiteral(" at ") + MinutesToTimeText(static_cast<std::int16_t>(newStart)) +
                      QStringLiteral(" for ") + text.left(kMaxItemText));
    displayapptinfo(i);
}

void frmsched::ctMDay1_ItemClick(int i) {
    ItemTextBeforeEdit = ctMDay1->ItemText(i);
    if (GetApptType(KeyOf(i)) != kApptTypeBlock) {
        const qint64 c = ctMDay1->ItemColor(i);
        Enable(mnuFPrintA, c == kColorNoStatus || c == kColorPending || c == kColorTentative);
    }
}

void frmsched::ctMDay1_TextChanged() {
    ItemEditPending = true;
}

void frmsched::ctMDay1_TextEditDone(int i) {
    if (!ItemEditPending) return;
    saveappt(i, SaveWhat::Text);
    ItemEditPending = false;
}

void frmsched::saveappt(int i, SaveWhat what) {
    SchedulerState& s = State();
    vl::controls::ctMDay& g = *ctMDay1;
    const std::int32_t key = KeyOf(i);
    if (what == SaveWhat::Text && g.ItemText(i).isEmpty()) {
        g.SetItemText(i, ItemTextBeforeEdit);
        return;
    }
    if (RefuseWithoutWrite()) {
        if (what == SaveWhat::Text) g.SetItemText(i, ItemTextBeforeEdit);
        return;
    }
    // Only what the user changed is written, so reminders, colours, owners and other
    // users' changes to the row stay as stored.
    try {
        long long rows = 0;
        if (what == SaveWhat::Text) {
            rows = MainDb().Execute(
                QStringLiteral("UPDATE appointments SET cappttext = ?, lastmodifieddate = ?, lastmodifieduid = ? WHERE nkeyid = ?"),
                {g.ItemText(i).left(kMaxItemText), Now(), s.UserId, key});
        } else {
            rows = MainDb().Execute(
                QStringLiteral("UPDATE appointments SET ncolor = ?, lastmodifieddate = ?, lastmodifieduid = ? WHERE nkeyid = ?"),
                {kColorKept, Now(), s.UserId, key});
        }
        if (rows == 0) {
            ReportNotFoundOnSave();
            g.RemoveItem(i);
            ItemEditPending = false;
            displayapptinfo(0);
            return;
        }
        if (what == SaveWhat::Kept) {
            g.SetItemColor(i, kColorKept);
            g.SetItemStatusIcon(i, 0);
            SetStatusMenuChecks(false);
            mnuAKept->setChecked(true);
        }
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error saving appointment. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
    }
}

void frmsched::ctMDay1_DblClick() {
    SchedulerState& s = State();
    if (RetryFailedLoad() || Level() <= 1) return;
    const vl::controls::ctMDay& g = *ctMDay1;
    if (g.SelectedItem() == 0 && g.SelectedTime() >= 0) {
        if (!HasDayWindow(win::frmnore)) return;
        BusyPointer busy;
        s.EditorEntryKind = 1;
        s.NewApptMode = true;
        HandOver h;
        h.start = g.SelStart();
        h.end = g.SelEnd();
        h.date = shownDate_;
        OpenDayWindow(win::frmnore, h);
        ctMDay1->setFocus();
        s.NewApptMode = false;
        LoadDayView();
    } else if (g.SelectedItem() >= 0) {
        mnuAEdit_Click();
    }
}

void frmsched::ctMDay1_MouseUp(int button) {
    if (RetryFailedLoad()) return;
    if (button == 2) {
        if (Level() < 2) return;
        if (ctMDay1->SelectedItem() < 1)
            ShowPopupMenu(mnuANew);
        else
            ShowContextMenu();
    } else if (button == 1) {
        displayapptinfo(std::max(0, ctMDay1->SelectedItem()));
    }
}

void frmsched::ShowContextMenu() {
    if (Level() < 2) return;
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;

    QList<QAction*> hidden = {mnuANew->menuAction(), mnuAsep1, mnuAFind, mnuASearchA->menuAction()};
    QList<bool> wasVisible;
    for (QAction* a : hidden) {
        wasVisible.append(a->isVisible());
        a->setVisible(false);
    }

    const qint64 color = ctMDay1->ItemColor(i);
    struct Row {
        bool status;
        QAction* checked;
        bool repeat, edit, slip, note;
    };
    Row r{false, nullptr, true, true, false, false};
    if (color != kPaintHoliday && GetApptType(KeyOf(i)) == kApptTypeBlock)
        r = {false, nullptr, true, true, false, false};
    else if (color == kColorGroupSession)
        r = {false, nullptr, false, true, false, false};
    else if (color == kColorNoStatus || color == kColorPending)
        r = {true, nullptr, true, true, true, false};
    else if (color == kColorCheckedIn)
        r = {true, mnuCheckediN, true, true, false, false};
    else if (color == kColorTentative)
        r = {false, nullptr, false, true, false, false};
    else if (color == kPaintHoliday)
        r = {false, nullptr, false, false, false, false};
    else if (color == kColorKept)
        r = {true, mnuAKept, true, true, false, true};
    else if (color == kColorMissed)
        r = {true, mnuAMissed, true, true, false, true};
    else if (color == kColorPatientCancelled)
        r = {true, mnuAPCancel, true, true, false, true};
    else if (color == kColorTherapistCancelled)
        r = {true, mnuATCancel, true, true, false, true};

    ShowStatusMenus(r.status);
    if (r.checked) r.checked->setChecked(true);
    Enable(mnuARepeat, r.repeat);
    Enable(mnuAEdit, r.edit);
    Enable(mnuFPrintA, r.slip);
    Enable(mnuANote, r.note);
    DisableMissingEntryWindows(i);

    contextMenuOpen_ = true;
    ShowPopupMenu(mnuAppoint);
    contextMenuOpen_ = false;

    for (int k = 0; k < hidden.size(); ++k) hidden[k]->setVisible(wasVisible[k]);
    ShowStatusMenus(false);
    SetStatusMenuChecks(false);
}

void frmsched::DisableMissingEntryWindows(int i) {
    // A command that would open a window no part has installed yet stays disabled, rather
    // than being offered and then doing nothing.
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    const std::int32_t key = KeyOf(i);
    if (key <= 0) return;
    const qint64 color = ctMDay1->ItemColor(i);
    const bool typeBlock = GetApptType(key) == kApptTypeBlock;
    const bool activityWithAttendees = color == kColorActivity && IsGroupEvent(key) > 0;
    auto need = [](QAction* a, bool there) {
        if (!there) a->setEnabled(false);
    };
    if (color == kColorGroupSession && !typeBlock)
        need(mnuAEdit, HasDayWindow(win::frmgrptx));
    else if (activityWithAttendees)
        need(mnuAEdit, HasDayWindow(win::frmactsc));
    if (activityWithAttendees) {
        need(mnuADelete, HasDayWindow(win::frmDeleteEvent));
    } else if (!HasSeriesDatesDialog()) {
        try {
            need(mnuADelete, !IsSeriesMember(key));
        } catch (const vl::db::DbError&) {
            // The command reports the failure itself when chosen.
        }
    }
    if (ctMDay1->ItemSessionIcon(i) == 2) {
        const std::int16_t type = GetSessionType(GetApptNoteId(key));
        if (type >= 6 && type <= 8) need(mnuANote, HasDayWindow(win::frmmsdApt));
    } else if (IsMissedOrCancelled(static_cast<std::int32_t>(color))) {
        need(mnuANote, HasDayWindow(win::frmmsdApt));
    } else if (color == kColorKept) {
        need(mnuANote, HasDayWindow(win::frmSNoteType));
    }
}

// ---------------------------------------------------------------------------------------
// Opening entries

void frmsched::editappt2(int i) {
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
        LoadDayView();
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
        else if (!patientId.isEmpty())
            kind = EntryKind::PatientAppointment;
    }
    switch (kind) {
    case EntryKind::TypeBlock: s.EditorEntryKind = 4; break;
    case EntryKind::Activity:
        s.EditorEntryKind = 2;
        s.GroupEventKey = IsGroupEvent(key);
        if (s.GroupEventKey > 0) {
            OpenDayWindow(win::frmactsc);
            s.GroupEventKey = 0;
            LoadDayView();
            return;
        }
        break;
    case EntryKind::Availability: s.EditorEntryKind = 3; break;
    case EntryKind::PatientAppointment: s.EditorEntryKind = 1; break;
    default:
        busy.Restore();
        MsgBox(QStringLiteral("This entry is of no known kind and cannot be opened."), vbExclamation);
        return;
    }
    OpenDayWindow(win::frmnore);
    LoadDayView();
}

void frmsched::editgroup(int i) {
    SchedulerState& s = State();
    BusyPointer busy;
    s.NewApptMode = false;
    const std::int32_t key = KeyOf(i);
    HandOver h;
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
    h.location = ctMDay1->ItemLocation(i);
    h.start = ctMDay1->ItemStart(i);
    h.end = ctMDay1->ItemEnd(i);
    h.date = shownDate_;
    if (!ctMDay1->ItemData(i).isEmpty()) h.note = GetPipeField(ctMDay1->ItemData(i), 2);
    h.roomId = GetScheduledRoomId(key);
    OpenDayWindow(win::frmgrptx, h);
    LoadDayView();
}

// ---------------------------------------------------------------------------------------
// Appointments menu

void frmsched::NewEntry(std::int16_t entryKind, bool group) {
    SchedulerState& s = State();
    if (Level() < 2) return;
    // Nothing is booked into a day that could not be read; try it again first.
    if (loadFailed_ && (RetryFailedLoad(), loadFailed_)) return;
    s.EditorEntryKind = entryKind;
    if (ctMDay1->SelectedTime() < 0) {
        MsgBox(QStringLiteral("No Appointment Time is Currently Selected"), vbExclamation, QStringLiteral("Warning"));
        s.NewApptMode = false;
        return;
    }
    s.NewApptMode = true;
    HandOver h;
    h.start = ctMDay1->SelStart();
    h.end = ctMDay1->SelEnd();
    h.date = shownDate_;
    {
        BusyPointer busy;
        OpenDayWindow(group ? win::frmgrptx : win::frmnore, h);
    }
    s.NewApptMode = false;
    LoadDayView();
}

void frmsched::mnuAEdit_Click() {
    const int i = ctMDay1->SelectedItem();
    if (i < 1) {
        MsgBox(QStringLiteral("No Appointment Time is Currently Selected"), vbExclamation, QStringLiteral("Warning"));
        return;
    }
    if (Level() < 2) return;
    if (ctMDay1->ItemColor(i) == kColorGroupSession && GetApptType(KeyOf(i)) != kApptTypeBlock)
        editgroup(i);
    else
        editappt2(i);
}

void frmsched::mnuADelete_Click() {
    SchedulerState& s = State();
    mnuADeleteTag.clear();
    const int i = ctMDay1->SelectedItem();
    const std::int32_t key = i >= 1 ? KeyOf(i) : 0;
    s.GroupEventKey = key > 0 ? IsGroupEvent(key) : 0;
    if (s.GroupEventKey < 1) {
        DeleteSelectedAppt();
        displayapptinfo(0);
        return;
    }
    if (!HasDayWindow(win::frmDeleteEvent)) {
        s.GroupEventKey = 0;
        return;
    }
    mnuADeleteTag = OpenDayWindow(win::frmDeleteEvent);
    if (mnuADeleteTag == QStringLiteral("Selected")) OpenDayWindow(win::frmactsc);
    s.GroupEventKey = 0;
    LoadDayView();
}

void frmsched::mnuAFind_Click() {
    BusyPointer busy;
    OpenDayWindow(win::frmfinda);
    host_.cycledate(2);
}

void frmsched::mnuASearchbyApptType_Click() {
    BusyPointer busy;
    OpenDayWindow(win::frmfirstatype);
    host_.cycledate(2);
}

void frmsched::mnuASearchbyOpening_Click() {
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

void frmsched::mnuARepeat_Click() {
    SchedulerState& s = State();
    s.NewApptMode = false;
    if (ctMDay1->SelectedItem() < 1) {
        MsgBox(QStringLiteral("No appointment selected. First add or select an appointment and then perform Repeating function."),
               vbExclamation, QStringLiteral("Warning"));
        return;
    }
    if (Level() < 2) return;
    BusyPointer busy;
    OpenDayWindow(win::frmRecurAppt);
}

void frmsched::mnuAppoint_Opening() {
    struct Finally {
        frmsched* view;
        ~Finally() { view->DisableMissingEntryWindows(view->ctMDay1->SelectedItem()); }
    } finally{this};
    const int i = ctMDay1->SelectedItem();
    const bool write = Level() >= 2;
    if (i >= 1 && ctMDay1->ItemExists(i)) {
        const qint64 c = ctMDay1->ItemColor(i);
        if (c == kPaintHoliday) {
            mnuARepeat->setEnabled(false);
            mnuAEdit->setEnabled(false);
            return;
        }
        if (c == kColorGroupSession) {
            Enable(mnuARepeat, write);
            Enable(mnuAEdit, write);
            return;
        }
        if (c == kColorActivity) {
            SchedulerState& s = State();
            s.GroupEventKey = IsGroupEvent(KeyOf(i));
            Enable(mnuARepeat, write && s.GroupEventKey == 0);
            s.GroupEventKey = 0;
            Enable(mnuAEdit, write);
            return;
        }
    }
    // Read-only users never get Repeating or Edit back.
    if (write) {
        Enable(mnuARepeat, true);
        Enable(mnuAEdit, true);
    }
}

void frmsched::mnuFPrintA_Click() {
    if (ctMDay1->SelectedItem() < 1) {
        MsgBox(QStringLiteral("No Appointment Time is Currently Selected"), vbExclamation, QStringLiteral("Warning"));
        return;
    }
    OpenDayWindow(win::frmpappt);
}

// ---------------------------------------------------------------------------------------
// Status and note commands

void frmsched::ShowStatusMenus(bool visible) {
    for (QAction* a : {mnuasep4, mnuCheckediN, mnuAKept, mnuAMissed, mnuAPCancel, mnuATCancel}) a->setVisible(visible);
}

void frmsched::SetStatusMenuChecks(bool checked) {
    mnuasep4->setChecked(checked);
    for (QAction* a : {mnuCheckediN, mnuAKept, mnuAMissed, mnuAPCancel, mnuATCancel}) a->setChecked(checked);
}

void frmsched::mnuAKept_Click() {
    const int i = ctMDay1->SelectedItem();
    if (i < 1) return;
    saveappt(i, SaveWhat::Kept);
}

void frmsched::SetCancelStatus(std::int32_t code) {
    const int i = ctMDay1->SelectedItem();
    if (i < 1) return;
    if (RefuseWithoutWrite()) return;
    const std::int32_t key = KeyOf(i);
    const Lookup<bool> there = RowThere(key);
    if (there.Failed()) return;
    if (!there.value) {
        ReportNotFoundOnSave();
        ctMDay1->RemoveItem(i);
        displayapptinfo(0);
        return;
    }
    // The item shows the new status only once it is stored.
    if (!SetApptColor(key, code)) return;
    ctMDay1->SetItemColor(i, code);
    ctMDay1->SetItemStatusIcon(i, 0);
    SetStatusMenuChecks(false);
    QAction* own = code == kColorMissed ? mnuAMissed : code == kColorPatientCancelled ? mnuAPCancel : mnuATCancel;
    own->setChecked(true);
    host_.RefreshCheckedInList();
}

void frmsched::mnuCheckediN_Click() {
    SchedulerState& s = State();
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !HasDayWindow(win::frmarrivalTime)) return;
    if (RefuseWithoutWrite()) return;
    s.CheckInApptKey = KeyOf(i);
    OpenDayWindow(win::frmarrivalTime);
    if (s.CheckInApptKey > 0) {
        ctMDay1->SetItemColor(i, kColorCheckedIn);
        ctMDay1->SetItemStatusIcon(i, 3);
        SetStatusMenuChecks(false);
        mnuCheckediN->setChecked(true);
        host_.RefreshCheckedInList();
        ShowPatientAlert(QString::fromLatin1(kAlertCheckIn), GetPipeField(ctMDay1->ItemData(i), 3));
    }
}

void frmsched::mnuChecked_Click() {
    host_.ShowCheckedInList();
}

void frmsched::mnuANote_Click() {
    SchedulerState& s = State();
    const int i = ctMDay1->SelectedItem();
    if (i < 1) {
        MsgBox(QStringLiteral("No appointment selected. First select a Kept or Missed appointment."), vbExclamation,
               QStringLiteral("Warning"));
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
        } else if (type != 9) {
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
    const qint64 color = ctMDay1->ItemColor(i);
    if (IsMissedOrCancelled(static_cast<std::int32_t>(color))) {
        s.MissedNoteId = 0;
        OpenDayWindow(win::frmmsdApt);
    } else if (color == kColorKept) {
        s.ChosenNoteType = 0;
        OpenDayWindow(win::frmSNoteType);
        if (s.ChosenNoteType >= 1) CreateNoteFromAppt(key, s.ChosenNoteType);
    }
}

// ---------------------------------------------------------------------------------------
// File, View and Help

void frmsched::mnuFSelect_Click() {
    host_.ChangeScheduleProvider();
}

void frmsched::OpenList(const QString& window, std::int16_t listKind) {
    BusyPointer busy;
    if (listKind > 0) State().ListEditorKind = listKind;
    HandOver h;
    h.date = host_.CurrentDate();  // the holiday list starts on the main window's date
    OpenDayWindow(window, h);
}

void frmsched::OpenReport(std::int16_t reportKind) {
    BusyPointer busy;
    State().ReportKind = reportKind;
    OpenDayWindow(win::frmschrpt);
}

void frmsched::mnuVActivity_Click() {
    BusyPointer busy;
    HandOver h;
    h.date = shownDate_;  // a new activity starts on the shown date
    OpenDayWindow(win::frmactsc, h);
    LoadDayView();
}

void frmsched::mnuVHideTP_Click() {
    host_.ToggleTaskPane(!mnuVHideTP->isChecked());
}

void frmsched::mnuHTopics_Click() {
    ShowHelp(97);
}

// ---------------------------------------------------------------------------------------
// Printing

void frmsched::SetUpPrint() {
    const SchedulerState& s = State();
    const vl::views::PrintLayout layout = vl::views::ReadPrintLayout(s.SchedulerIni);
    vl::controls::ctMDay& g = *ctMDay1;
    if (!layout.taskbar) g.SetPrintTaskbar(false);
    g.SetPrintTitleFont(layout.titleFont);
    g.SetPrintTitleAlign(layout.titleAlign);
    g.SetPrintTimeFont(layout.timeFont);
    g.SetPrintTextFont(layout.timeFont);

    // The printed day covers every entry, as the grid does.
    int from = s.DayStart * 60, to = s.DayEnd * 60;
    for (int i = 1; i <= g.ItemCount(); ++i) {
        if (!g.ItemExists(i) || g.ItemKey(i) == QStringLiteral("0")) continue;
        from = std::min(from, g.ItemStart(i));
        to = std::max(to, g.ItemEnd(i));
    }
    g.SetPrintStart(from);
    g.SetPrintEnd(to);
    g.SetPrintTitle(QLocale(QLocale::English).toString(shownDate_, QStringLiteral("dddd  MMMM d, yyyy")));
    g.SetPrintSubtitle(s.ProviderName);
    g.SetPrintTimeUnits(layout.timeUnits);
    g.SetPrintFlag(false);
}

void frmsched::WithPatientNamesBlanked(const std::function<void()>& work) {
    // Patient names stay off the paper while they are hidden on screen, and come back on
    // screen however the printout ends.
    vl::views::WithPatientNamesBlanked(*ctMDay1, [this](int i) { return IsPatientItem(i); }, work);
}

void frmsched::BuildPrintout(vl::print::VSPrinter& vp) {
    SetUpPrint();
    WithPatientNamesBlanked([&] { ctMDay1->BuildPrintout(vp); });
    ctMDay1->SetPrintTaskbar(true);
}

void frmsched::printS() {
    BusyPointer busy;
    SetUpPrint();
    WithPatientNamesBlanked([&] { ctMDay1->PrintSchedule(); });
    ctMDay1->SetPrintTaskbar(true);
}

// ---------------------------------------------------------------------------------------
// CurrentViewGrid

int frmsched::SelectedItem() const {
    return ctMDay1->SelectedItem();
}

QString frmsched::ItemKey(int index) const {
    return ctMDay1->ItemKey(index);
}

std::int16_t frmsched::ItemStart(int index) const {
    return static_cast<std::int16_t>(ctMDay1->ItemStart(index));
}

QString frmsched::ItemText(int index) const {
    return ctMDay1->ItemText(index);
}

QDate frmsched::ItemDate(int) const {
    return shownDate_;
}

std::int16_t frmsched::ItemEnd(int index) const {
    return static_cast<std::int16_t>(ctMDay1->ItemEnd(index));
}

QString frmsched::ItemLocation(int index) const {
    return ctMDay1->ItemLocation(index);
}

std::int32_t frmsched::ItemColor(int index) const {
    return static_cast<std::int32_t>(ctMDay1->ItemColor(index));
}

QString frmsched::ItemData(int index) const {
    return ctMDay1->ItemData(index);
}

void frmsched::RemoveItem(int index) {
    ctMDay1->RemoveItem(index);
}

void frmsched::SetItemSessionIcon(int index, int image) {
    ctMDay1->SetItemSessionIcon(index, image);
}

}  // namespace vl::views::day
