#include "views/multi/frmweekv.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/doclink.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctMDay.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/Ui.h"
#include "shell/AboutDialog.h"
#include "shell/SchedulerView.h"
#include "shell/frmCheckedIn.h"
#include "shell/frmcleg.h"
#include "views/day/DayEntries.h"
#include "views/multi/MultiEntries.h"
#include "views/common/PrintLayout.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vl::views::multi {

using namespace vl::core;
using namespace vl::ui;
namespace win = vl::views::win;

namespace {

constexpr qint64 kNormalHeader = 0x80000018;
constexpr int kWeekDays = 7;

}  // namespace

frmweekv::frmweekv(vl::shell::ViewHost& host, QWidget* parent) : MultiDayForm(Kind::Week, host, parent) {
    setObjectName(QStringLiteral("frmweekv"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ctMDay1);
    ctMDay1->SetColumns(5);
    ctMDay1->SetDayHeaderFormat(QStringLiteral("D M n"));
    vp = new vl::print::VSPrinter(this);
    vp->setObjectName(QStringLiteral("vp"));
    vp->hide();
    BuildMenus();
}

frmweekv::~frmweekv() = default;

void frmweekv::BuildMenus() {
    mnuFile = SubMenu(nullptr, "mnuFile", QStringLiteral("&File"));
    mnuFSelect = MenuItem(mnuFile, "mnuFSelect", QStringLiteral("&Select Therapist..."), [this] { mnuFSelect_Click(); });
    mnuFsep1 = Separator(mnuFile, "mnuFsep1");
    mnuFLoc = MenuItem(mnuFile, "mnuFLoc", QStringLiteral("&Location List..."), [this] { OpenList(win::frmlocs, 1); });
    mnuFRoomList = MenuItem(mnuFile, "mnuFRoomList", QStringLiteral("&Room List..."), [this] { OpenList(win::frmlocs, 2); });
    mnuFActList = MenuItem(mnuFile, "mnuFActList", QStringLiteral("&Activity/Event List..."), [this] { OpenList(win::frmlocs, 3); });
    mnuFAtypes = MenuItem(mnuFile, "mnuFAtypes", QStringLiteral("Appointment &Types List"), [this] { OpenList(win::frmapttypes, 0); });
    mnuFAvail = MenuItem(mnuFile, "mnuFAvail", QStringLiteral("A&vailability List..."), [this] { OpenList(win::frmlocs, 4); });
    mnuFHolidays = MenuItem(mnuFile, "mnuFHolidays", QStringLiteral("&Holidays"), [this] { OpenList(win::frmholidays, 0); });
    for (QAction* a : {mnuFLoc, mnuFRoomList, mnuFActList, mnuFAvail}) NeedsWindow(a, win::frmlocs);
    NeedsWindow(mnuFAtypes, win::frmapttypes);
    NeedsWindow(mnuFHolidays, win::frmholidays);
    Separator(mnuFile);
    mnuFPrefs = MenuItem(mnuFile, "mnuFPrefs", QStringLiteral("Pre&ferences..."), [this] { host_.ShowPreferences(); });
    Separator(mnuFile);
    mnuFExport = SubMenu(mnuFile, "mnuFExport", QStringLiteral("&Export"));
    mnuFExportHTML = mnuFExport->addAction(QStringLiteral("&HTML"));
    mnuFExportHTML->setObjectName(QStringLiteral("mnuFExportHTML"));
    mnuFExportiCal = mnuFExport->addAction(QStringLiteral("&iCalendar"));
    mnuFExportiCal->setObjectName(QStringLiteral("mnuFExportiCal"));
    NeedsWindow(mnuFExportHTML, win::frmExportHTML);
    NeedsWindow(mnuFExportiCal, win::frmiCalExport);
    const auto exportWeek = [this](const char* window) {
        vl::views::HandOver h = BaseHandOver();
        h.date = ctMDay1->ShownDate();
        h.days = ctMDay1->Columns();
        h.providerId = State().ProviderId;
        const int i = ctMDay1->SelectedItem();
        h.selectedKey = i > 0 && ctMDay1->ItemExists(i) ? KeyOf(i) : 0;
        h.printer = vp;
        h.addRows = [this](const QString& format, const QString& note, bool shade) { AddCPTCode(format, note, shade); };
        vl::views::OpenDayWindow(QString::fromLatin1(window), h);
    };
    connect(mnuFExportHTML, &QAction::triggered, this, [exportWeek] { exportWeek(win::frmExportHTML); });
    connect(mnuFExportiCal, &QAction::triggered, this, [exportWeek] { exportWeek(win::frmiCalExport); });
    Separator(mnuFile);
    mnuFPrintS = MenuItem(mnuFile, "mnuFPrintS", QStringLiteral("&Print Schedule"), [this] { printS(); });
    mnuFPOpts = MenuItem(mnuFile, "mnuFPOpts", QStringLiteral("Print &Options"), [this] { host_.ShowPrintOptions(); });
    Separator(mnuFile);
    mnuFExit = MenuItem(mnuFile, "mnuFExit", QStringLiteral("E&xit"), [this] {
        if (QWidget* top = window(); top && top != this) top->close();
    });

    mnuAppointments = SubMenu(nullptr, "mnuAppointments", QStringLiteral("&Appointments"));
    connect(mnuAppointments, &QMenu::aboutToShow, this, [this] { mnuAppointments_Opening(); });
    mnuANew = SubMenu(mnuAppointments, "mnuANew", QStringLiteral("&New Appointment"));
    mnuANewPat = MenuItem(mnuANew, "mnuANewPat", QStringLiteral("Schedule &Patient"), [this] { NewEntry(1, false); });
    mnuASGroup = MenuItem(mnuANew, "mnuASGroup", QStringLiteral("Schedule &Group"), [this] { NewEntry(0, true); });
    mnuANewEvent = MenuItem(mnuANew, "mnuANewEvent", QStringLiteral("Schedule &Event"), [this] { NewEntry(2, false); });
    mnuASCat = MenuItem(mnuANew, "mnuASCat", QStringLiteral("Schedule Appt. &Type"), [this] { NewEntry(4, false); });
    mnuANAvail = MenuItem(mnuANew, "mnuANAvail", QStringLiteral("Schedule &Availability"), [this] { NewEntry(3, false); });
    for (QAction* a : {mnuANewPat, mnuANewEvent, mnuASCat, mnuANAvail}) NeedsWindow(a, win::frmnore);
    NeedsWindow(mnuASGroup, win::frmgrptx);
    mnuAEdit = MenuItem(mnuAppointments, "mnuAEdit", QStringLiteral("&Edit Appointment"), [this] { mnuEdit_Click(); });
    NeedsWindow(mnuAEdit, win::frmnore);
    mnuADelete = MenuItem(mnuAppointments, "mnuADelete", QStringLiteral("&Delete Appointment"), [this] { mnuDelete_Click(); });
    mnuAsep1 = Separator(mnuAppointments, "mnuAsep1");
    mnuFPAppoint = MenuItem(mnuAppointments, "mnuFPAppoint", QStringLiteral("&Print Appointment Slip"), [this] { mnuSlip_Click(); });
    NeedsWindow(mnuFPAppoint, win::frmpappt);
    mnuAFind = MenuItem(mnuAppointments, "mnuAFind", QStringLiteral("&Find"), [this] { mnuAFind_Click(); });
    NeedsWindow(mnuAFind, win::frmfinda);
    mnuASearch = SubMenu(mnuAppointments, "mnuASearch", QStringLiteral("&Search Availability"));
    mnuASearchbyOpening = MenuItem(mnuASearch, "mnuASearchbyOpening", QStringLiteral("by &Opening..."),
                               [this] { mnuASearchbyOpening_Click(); });
    NeedsWindow(mnuASearchbyOpening, win::frmsavail);
    mnuASearchbyApptType = MenuItem(mnuASearch, "mnuASearchbyApptType", QStringLiteral("by &Appointment Type..."),
                                [this] { mnuASearchbyApptType_Click(); });
    NeedsWindow(mnuASearchbyApptType, win::frmfirstatype);
    Separator(mnuAppointments);
    mnuARepeat = MenuItem(mnuAppointments, "mnuARepeat", QStringLiteral("&Repeating Appointment..."), [this] { mnuRepeat_Click(); });
    NeedsWindow(mnuARepeat, win::frmRecurAppt);
    Separator(mnuAppointments);
    mnuANote = MenuItem(mnuAppointments, "mnuANote", QStringLiteral("&Session Note..."), [this] { mnuANote_Click(); });
    mnuasep4 = Separator(mnuAppointments, "mnuasep4");
    mnuAcheckedin = MenuItem(mnuAppointments, "mnuAcheckedin", QStringLiteral("Checked-In"), [this] { mnuCheckIn_Click(); });
    NeedsWindow(mnuAcheckedin, win::frmarrivalTime);
    mnuAKept = MenuItem(mnuAppointments, "mnuAKept", QStringLiteral("Kept"), [this] { mnuAKept_Click(); });
    mnuAMissed = MenuItem(mnuAppointments, "mnuAMissed", QStringLiteral("Missed"), [this] { SetCancelStatus(kColorMissed); });
    mnuAPCancel = MenuItem(mnuAppointments, "mnuAPCancel", QStringLiteral("Patient Cancelled"),
                       [this] { SetCancelStatus(kColorPatientCancelled); });
    mnuATCancel = MenuItem(mnuAppointments, "mnuATCancel", QStringLiteral("Therapist Cancelled"),
                       [this] { SetCancelStatus(kColorTherapistCancelled); });
    for (QAction* a : {mnuAcheckedin, mnuAKept, mnuAMissed, mnuAPCancel, mnuATCancel}) a->setCheckable(true);

    mnuNewMenu = mnuANew;
    actEdit = mnuAEdit;
    actDelete = mnuADelete;
    actSlip = mnuFPAppoint;
    actRepeat = mnuARepeat;
    actNote = mnuANote;
    actStatusSep = mnuasep4;
    actCheckIn = mnuAcheckedin;
    actKept = mnuAKept;
    actMissed = mnuAMissed;
    actPCancel = mnuAPCancel;
    actTCancel = mnuATCancel;
    hiddenInPopup = {mnuANew->menuAction(), mnuAsep1, mnuAFind, mnuASearch->menuAction()};
    ShowStatusMenus(false);

    mnuReports = SubMenu(nullptr, "mnuReports", QStringLiteral("&Reports"));
    mnuRSchedule = MenuItem(mnuReports, "mnuRSchedule", QStringLiteral("&Schedule"), [this] { OpenReport(1); });
    mnuRCancel = MenuItem(mnuReports, "mnuRCancel", QStringLiteral("&Cancellation Report"), [this] { OpenReport(2); });
    mnuRCC = MenuItem(mnuReports, "mnuRCC", QStringLiteral("C&ourtesy Calls"), [this] { OpenReport(7); });
    for (QAction* a : {mnuRSchedule, mnuRCancel, mnuRCC}) NeedsWindow(a, win::frmschrpt);

    mnuView = SubMenu(nullptr, "mnuView", QStringLiteral("&View"));
    mnuVDay = MenuItem(mnuView, "mnuVDay", QStringLiteral("&Day"), [this] { host_.changeview(0); });
    mnuVWeek = MenuItem(mnuView, "mnuVWeek", QStringLiteral("&Week"), [] {});
    vl::views::MarkShownView(mnuVWeek);
    mnuVMonth = MenuItem(mnuView, "mnuVMonth", QStringLiteral("&Month"), [this] { host_.changeview(2); });
    mnuVAll = MenuItem(mnuView, "mnuVAll", QStringLiteral("&All Providers"), [this] { host_.changeview(3); });
    mnuVRoom = MenuItem(mnuView, "mnuVRoom", QStringLiteral("&Room Scheduler..."), [this] { host_.changeview(4); });
    mnuVLG = MenuItem(mnuView, "mnuVLG", QStringLiteral("&Ledgora Schedule"), [this] { host_.changeview(5); });
    Separator(mnuView);
    mnuVAct = MenuItem(mnuView, "mnuVAct", QStringLiteral("&Activity Scheduler..."), [this] { mnuVAct_Click(); });
    NeedsWindow(mnuVAct, win::frmactsc);
    mnuCheckediN = MenuItem(mnuView, "mnuCheckediN", QStringLiteral("&Checked-In..."), [this] { host_.ShowCheckedInList(); });
    mnuCheckediN->setEnabled(vl::shell::IsCheckedInListAvailable());
    Separator(mnuView);
    mnuVColor = MenuItem(mnuView, "mnuVColor", QStringLiteral("&Color Legend"), [this] {
        vl::shell::frmcleg legend(this);
        ShowModal(&legend);
    });
    Separator(mnuView);
    mnuVHideTP = MenuItem(mnuView, "mnuVHideTP", QStringLiteral("&Hide Task Pane"), [this] { mnuVHideTP_Click(); });
    mnuVHideTP->setCheckable(true);

    mnuHelp = SubMenu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    mnuHTopics = MenuItem(mnuHelp, "mnuHTopics", QStringLiteral("Help &Topics"), [] { ShowHelp(97); });
    Separator(mnuHelp);
    mnuHAbout = MenuItem(mnuHelp, "mnuHAbout", QStringLiteral("&About Veltrane Scheduler..."), [this] {
        vl::shell::AboutDialog about(this);
        ShowModal(&about);
    });

    FollowWindowTable(this);
}

// ---------------------------------------------------------------------------------------
// Opening and loading

void frmweekv::Load() {
    SchedulerState& s = State();
    ApplyInterfaceSettings(mnuANewPat);
    ResetTimeRange();
    ApplyTimeUnit();
    mnuVAll->setVisible(s.AllProvidersAccess == 1);
    mnuVLG->setVisible(!s.LGDatabaseId.isEmpty());
    ctMDay1->SetGridStyle(1);
    ctMDay1->SetUse24Hour(s.MilitaryTime);
    const QString cols = GetPreference(QString(), QStringLiteral("SchedulerGeneral"), QStringLiteral("WeekCols"),
                                       QString::fromLatin1(kAllUsersId), QString());
    ctMDay1->SetColumns(cols == QStringLiteral("7") ? 7 : 5);
    // Below write level nothing in the grid changes (no drag, no in-place edit): each load
    // sets the grid by the level.
    loadmdayview();
    setmenuaccess();
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
}

void frmweekv::setmenuaccess() {
    const SchedulerState& s = State();
    // Ranges, not single values: level 0 reads no less safely than level 1.
    if (s.SchedulerAccess < 2) {
        for (QAction* a : {mnuANew->menuAction(), mnuAEdit, mnuADelete, mnuAsep1}) a->setVisible(false);
        for (QAction* a : {mnuARepeat, mnuFLoc, mnuFRoomList, mnuFActList, mnuFAtypes, mnuFHolidays, mnuFAvail, mnuVAct})
            EnableItem(a, false);
        host_.SetAddButtonVisible(false);
        ctMDay1->SetReadOnly(true);
    } else if (s.SchedulerAccess < 3) {
        mnuADelete->setVisible(false);
    }
    if (s.AllProvidersAccess != 1) {
        for (QAction* a : {mnuFSelect, mnuFsep1, mnuVAll, mnuASearch->menuAction()}) a->setVisible(false);
    }
}

void frmweekv::ExtendShownRange(int earliestStart, int latestEnd) {
    if (earliestStart < ctMDay1->ViewStart()) ctMDay1->SetViewStart(std::max(0, earliestStart));
    // Late entries widen the shown day too, so that none is cut off on screen or paper.
    const int last = std::min(1439, latestEnd - 1);
    if (last > ctMDay1->ViewEnd()) ctMDay1->SetViewEnd(last);
}

void frmweekv::loadmdayview() {
    SchedulerState& s = State();
    vl::controls::ctMDay& g = *ctMDay1;
    g.ClearItems();
    g.SetShownDate(host_.CurrentDate());
    g.SetHolidayFlag(false);
    g.SetDayHeaderColor(kNormalHeader);
    g.SetWeekStart(1);
    ResetTimeRange();
    ItemChangePending = false;
    BeginLoad();

    try {
        vl::db::Connection& db = MainDb();
        const QDate first = g.ShownDate();
        const QDate end = first.addDays(kWeekDays);
        vl::db::Recordset rs = db.Query(WeekEntrySql(), WeekEntryParams(s.ProviderId, first, end));
        std::optional<RepaintsHeld> held(std::in_place, g);
        std::vector<vl::views::day::DayItem> items;
        items.reserve(static_cast<std::size_t>(rs.RecordCount()));
        const vl::views::day::DayItemColumns columns(rs);
        const int allDay = vl::views::day::RequiredColumn(rs, u"allday");
        for (; !rs.Eof(); rs.MoveNext()) {
            vl::views::day::DayItem it = vl::views::day::DayItemOfRow(rs, columns);
            // All-day rows are not shown, yet they widen the shown hours like the others.
            ExtendShownRange(it.start, it.end);
            if (rs.Field(allDay).toSwitch()) continue;
            items.push_back(std::move(it));
        }
        for (const vl::views::day::DayItem& it : items) {
            const int i = g.AddItem(it.start, it.end, it.date, it.text, it.key);
            ApplyItem(i, it);
        }
        held.reset();
        g.ClearShading();

        const std::vector<HolidayRow> holidays = ReadHolidays(db, first, end);
        for (int d = 0; d < kWeekDays; ++d) {
            const QDate day = first.addDays(d);
            if (const std::optional<QString> name = HolidayOf(holidays, day)) {
                g.SetHolidayFlag(true);
                const int i = g.AddItem(0, 1439, day, *name, QStringLiteral("0"));
                g.SetDayHeaderColor(kPaintHoliday);
                g.SetItemColor(i, kPaintHoliday);
                g.SetItemLocked(i, true);
                g.ShadeRange(g.ViewStart(), g.ViewEnd(), day, 0, kPaintHoliday);
            }
        }

        try {
            const WorkSchedules schedules = ReadWorkSchedules(db, s.ProviderId, 0);
            const auto days = schedules.value(s.ProviderId.toLower());
            for (int d = 0; d < kWeekDays; ++d) {
                const QDate day = first.addDays(d);
                const auto hours = days.constFind(WeekdayNumber(day));
                if (hours == days.constEnd()) continue;
                for (const auto& [from, to] : vl::views::day::OffWorkRanges(*hours, g.ViewStart(), g.ViewEnd()))
                    g.ShadeRange(from, to, day, 0, kPaintOffHours);
            }
        } catch (const vl::db::DbError& e) {
            ReportLoadError(QStringLiteral("Error loading work schedule. "), e);
        }
        g.SetScrollToTime(g.ViewStart());
    } catch (const vl::db::DbError& e) {
        ShowLoadFailure(QStringLiteral("The appointments of this week could not be read from the database.\n"
                                       "Click here to try again."));
        ReportLoadError(QStringLiteral("Error loading appointments. "), e);
    }
    host_.SetHeading(QStringLiteral("Week of ") + getmonth(g.FirstMonth()) + QLatin1Char(' ') + QString::number(g.FirstDay()) +
                     QStringLiteral(", ") + QString::number(g.FirstYear()));
}

void frmweekv::LoadWorkSchedule(const QDate& day) {
    try {
        const vl::views::day::WorkHours hours = vl::views::day::ReadWorkHours(MainDb(), State().ProviderId, day);
        for (const auto& [from, to] : vl::views::day::OffWorkRanges(hours, ctMDay1->ViewStart(), ctMDay1->ViewEnd()))
            ctMDay1->ShadeRange(from, to, day, 0, kPaintOffHours);
    } catch (const vl::db::DbError& e) {
        ReportLoadError(QStringLiteral("Error loading work schedule. "), e);
    }
}

void frmweekv::AddCPTCode(const QString& tableFormat, const QString& note, bool shade) {
    if (note.isEmpty()) return;
    // The service keeps to one cell of one row, as the export's own cells do.
    const QString service = vl::core::ReadableCell(GetPipeField(note, 1));
    if (service.isEmpty()) return;
    constexpr quint32 kServiceShade = 0xFFC0C0;  // blue-green-red, as the entry's own shaded row
    vp->AddTable(tableFormat, QString(), QStringLiteral("||") + service + QLatin1Char(';'), std::nullopt,
                 shade ? std::optional<quint32>(kServiceShade) : std::nullopt, true);
}

QString frmweekv::getmonth(int month) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12) return QString();
    return QString::fromLatin1(names[month - 1]);
}

// ---------------------------------------------------------------------------------------
// The view's differences

QDate frmweekv::DateOfItem(int index) const {
    return ctMDay1->ItemDate(index);
}

QDate frmweekv::DateOfSelection() const {
    return ctMDay1->ShownDate().addDays(ctMDay1->SelColumn() - 1);
}

// ---------------------------------------------------------------------------------------
// Commands of the week view

void frmweekv::mnuFSelect_Click() {
    // The picker writes the captions and shows the current date again for a new provider.
    host_.ChangeScheduleProvider();
}

// ---------------------------------------------------------------------------------------
// Printing

void frmweekv::SetUpPrint() {
    const SchedulerState& s = State();
    const vl::views::PrintLayout layout = vl::views::ReadPrintLayout(s.SchedulerIni);
    vl::controls::ctMDay& g = *ctMDay1;
    if (!layout.taskbar) g.SetPrintTaskbar(false);
    g.SetDayHeaderFormat(QStringLiteral("D m/n"));
    g.SetPrintDayFormat(QStringLiteral("D m/n"));
    g.SetPrintTitleFont(layout.titleFont);
    g.SetPrintTitleAlign(layout.titleAlign);
    g.SetPrintTimeFont(layout.timeFont);
    g.SetPrintTextFont(layout.timeFont);
    g.SetPrintTitle(QLocale(QLocale::English).toString(host_.CurrentDate(), QStringLiteral("dddd  MMMM d, yyyy")));
    g.SetPrintSubtitle(s.ProviderName);
    // From the grid's shown start, so that entries before the working day are printed too.
    g.SetPrintStart(std::min(g.ViewStart(), s.DayStart * 60));
    g.SetPrintEnd(std::max(g.ViewEnd() + 1, s.DayEnd * 60));
    g.SetPrintColumnsPerPage(5);
    g.SetPrintStartIndex(1);
    g.SetPrintDays(layout.weekends ? 7 : 5);
    g.SetPrintFlag(false);
    g.SetPrintTimeUnits(layout.timeUnits);
}

void frmweekv::RestoreAfterPrint() {
    ctMDay1->SetPrintTaskbar(true);
    ctMDay1->SetDayHeaderFormat(QStringLiteral("D M n"));
}

void frmweekv::BuildPrintout(vl::print::VSPrinter& vp) {
    SetUpPrint();
    WithPatientNamesBlanked([&] { ctMDay1->BuildPrintout(vp); });
    RestoreAfterPrint();
}

void frmweekv::printS() {
    BusyPointer busy;
    SetUpPrint();
    busy.Restore();
    MsgBox(QStringLiteral("To print in Landscape mode, select Printer Properties from Print dialog window."), vbInformation,
           QStringLiteral("Veltrane"));
    WithPatientNamesBlanked([&] { ctMDay1->PrintSchedule(); });
    RestoreAfterPrint();
}

}  // namespace vl::views::multi
