// The week view's window: its grid, its menu bar table and access, the week's loading, the
// exports and its printout.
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
#include "shell/SchedulerView.h"
#include "shell/frmCheckedIn.h"
#include "views/day/DayEntries.h"
#include "views/multi/MultiEntries.h"
#include "views/common/MenuTable.h"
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

// Put back at the start of each load, since a holiday changes the header colour. The value does
// not fit a signed 32-bit integer, hence the wider type.
constexpr qint64 kNormalHeader = 0x80000018;
// The load covers seven days even when the grid shows five columns, so a weekend entry can widen
// the shown hours of a five-column week.
constexpr int kWeekDays = 7;

}  // namespace

// The grid ctMDay1 is already there when this body runs and is only placed in the layout. Five
// columns are a starting value until Load reads the preference. The hidden printer vp is the
// document that the export windows are handed.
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

// Depth 2 marks the items of a submenu, such as Export or New Appointment. Where a row ends in two
// pointers, both receive the same action: the week's own name and the act name, so a change
// through either one reaches the same menu item.
void frmweekv::BuildMenus() {
    // Makes the click handler for one export window. The hand-over is built inside the inner
    // function, at the click, so it carries the week and the selection of that moment and not
    // those of the time the menu was built.
    const auto exportWeek = [this](const char* window) {
        return [this, window] {
            vl::views::HandOver h = BaseHandOver();
            h.date = ctMDay1->ShownDate();
            // The export covers as many days as the grid has columns, five or seven.
            h.days = ctMDay1->Columns();
            h.providerId = State().ProviderId;
            const int i = ctMDay1->SelectedItem();
            // The key is 0 when nothing is selected or the selected item no longer exists.
            h.selectedKey = i > 0 && ctMDay1->ItemExists(i) ? KeyOf(i) : 0;
            h.printer = vp;
            // The callback writes into the same vp that is handed over as the printer, so its rows
            // land in the document the export window is building.
            h.addRows = [this](const QString& format, const QString& note, bool shade) { AddCPTCode(format, note, shade); };
            vl::views::OpenDayWindow(QString::fromLatin1(window), h);
        };
    };
    BuildMenuBar(this, JoinRows({{
        {0, "mnuFile", "&File", {}, {}, &mnuFile},
        {1, "mnuFSelect", "&Select Therapist...", [this] { mnuFSelect_Click(); }, {}, &mnuFSelect},
        {1, "mnuFsep1", kSep, {}, {}, &mnuFsep1},
    }, ListRows(*this), {
        {1, nullptr, kSep},
        {1, "mnuFPrefs", "Pre&ferences...", [this] { host_.ShowPreferences(); }, {}, &mnuFPrefs},
        {1, nullptr, kSep},
        {1, "mnuFExport", "&Export", {}, {}, &mnuFExport},
        {2, "mnuFExportHTML", "&HTML", exportWeek(win::frmExportHTML), win::frmExportHTML, &mnuFExportHTML},
        {2, "mnuFExportiCal", "&iCalendar", exportWeek(win::frmiCalExport), win::frmiCalExport, &mnuFExportiCal},
        {1, nullptr, kSep},
        {1, "mnuFPrintS", "&Print Schedule", [this] { printS(); }, {}, &mnuFPrintS},
        {1, "mnuFPOpts", "Print &Options", [this] { host_.ShowPrintOptions(); }, {}, &mnuFPOpts},
        {1, nullptr, kSep},
        {1, "mnuFExit", "E&xit", [this] { CloseViewWindow(this); }, {}, &mnuFExit},

        {0, "mnuAppointments", "&Appointments", [this] { mnuAppointments_Opening(); }, {}, &mnuAppointments},
        {1, "mnuANew", "&New Appointment", {}, {}, {&mnuANew, &mnuNewMenu}},
        {2, "mnuANewPat", "Schedule &Patient", [this] { NewEntry(1, false); }, win::frmnore, &mnuANewPat},
        {2, "mnuASGroup", "Schedule &Group", [this] { NewEntry(0, true); }, win::frmgrptx, &mnuASGroup},
        {2, "mnuANewEvent", "Schedule &Event", [this] { NewEntry(2, false); }, win::frmnore, &mnuANewEvent},
        {2, "mnuASCat", "Schedule Appt. &Type", [this] { NewEntry(4, false); }, win::frmnore, &mnuASCat},
        {2, "mnuANAvail", "Schedule &Availability", [this] { NewEntry(3, false); }, win::frmnore, &mnuANAvail},
        {1, "mnuAEdit", "&Edit Appointment", [this] { mnuEdit_Click(); }, win::frmnore, {&mnuAEdit, &actEdit}},
        {1, "mnuADelete", "&Delete Appointment", [this] { mnuDelete_Click(); }, {}, {&mnuADelete, &actDelete}},
        {1, "mnuAsep1", kSep, {}, {}, &mnuAsep1},
        {1, "mnuFPAppoint", "&Print Appointment Slip", [this] { mnuSlip_Click(); }, win::frmpappt, {&mnuFPAppoint, &actSlip}},
        {1, "mnuAFind", "&Find", [this] { mnuAFind_Click(); }, win::frmfinda, &mnuAFind},
        {1, "mnuASearch", "&Search Availability", {}, {}, &mnuASearch},
        {2, "mnuASearchbyOpening", "by &Opening...", [this] { mnuASearchbyOpening_Click(); }, win::frmsavail, &mnuASearchbyOpening},
        {2, "mnuASearchbyApptType", "by &Appointment Type...", [this] { mnuASearchbyApptType_Click(); }, win::frmfirstatype,
         &mnuASearchbyApptType},
        {1, nullptr, kSep},
        {1, "mnuARepeat", "&Repeating Appointment...", [this] { mnuRepeat_Click(); }, win::frmRecurAppt, {&mnuARepeat, &actRepeat}},
        {1, nullptr, kSep},
        {1, "mnuANote", "&Session Note...", [this] { mnuANote_Click(); }, {}, {&mnuANote, &actNote}},
        {1, "mnuasep4", kSep, {}, {}, {&mnuasep4, &actStatusSep}},
        {1, "mnuAcheckedin", "Checked-In", [this] { mnuCheckIn_Click(); }, win::frmarrivalTime, {&mnuAcheckedin, &actCheckIn}, kCheckable},
        {1, "mnuAKept", "Kept", [this] { mnuAKept_Click(); }, {}, {&mnuAKept, &actKept}, kCheckable},
        {1, "mnuAMissed", "Missed", [this] { SetCancelStatus(kColorMissed); }, {}, {&mnuAMissed, &actMissed}, kCheckable},
        {1, "mnuAPCancel", "Patient Cancelled", [this] { SetCancelStatus(kColorPatientCancelled); }, {}, {&mnuAPCancel, &actPCancel},
         kCheckable},
        {1, "mnuATCancel", "Therapist Cancelled", [this] { SetCancelStatus(kColorTherapistCancelled); }, {},
         {&mnuATCancel, &actTCancel}, kCheckable},
    }, ReportRows(*this), {
        {0, "mnuView", "&View", {}, {}, &mnuView},
    }, ViewSwitchRows(*this, host_, 1), {
        {1, nullptr, kSep},
        {1, "mnuVAct", "&Activity Scheduler...", [this] { mnuVAct_Click(); }, win::frmactsc, &mnuVAct},
        {1, "mnuCheckediN", "&Checked-In...", [this] { host_.ShowCheckedInList(); }, {}, &mnuCheckediN, 0,
         vl::shell::IsCheckedInListAvailable()},
        {1, nullptr, kSep},
    }, BarEndRows(*this, this, host_)}));
    // Has to follow BuildMenuBar, because these pointers are filled there.
    hiddenInPopup = {mnuANew->menuAction(), mnuAsep1, mnuAFind, mnuASearch->menuAction()};
    ShowStatusMenus(false);
}

// ---------------------------------------------------------------------------------------
// Opening and loading

void frmweekv::Load() {
    // Settings and the number of columns come before the load. The menu access comes after it and,
    // below write level, also makes the grid read-only.
    SchedulerState& s = State();
    ApplyInterfaceSettings(mnuANewPat);
    ResetTimeRange();
    ApplyTimeUnit();
    mnuVAll->setVisible(s.AllProvidersAccess == 1);
    mnuVLG->setVisible(!s.LGDatabaseId.isEmpty());
    ctMDay1->SetGridStyle(1);
    ctMDay1->SetUse24Hour(s.MilitaryTime);
    // Only the exact text 7 gives seven columns; an unset or any other value gives five. The
    // preference is asked for under the all-users id, not for the current user.
    const QString cols = GetPreference(QString(), QStringLiteral("SchedulerGeneral"), QStringLiteral("WeekCols"),
                                       QString::fromLatin1(kAllUsersId), QString());
    ctMDay1->SetColumns(cols == QStringLiteral("7") ? 7 : 5);
    // Below write level nothing in the grid changes (no drag, no in-place edit): each load
    // sets the grid by the level.
    loadmdayview();
    setmenuaccess();
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
}

// Below level 2 the editing items are hidden and the list and repeat items disabled; at level 2
// only Delete is hidden; from level 3 on nothing is taken away. The all-providers right is tested
// separately. Nothing is switched back on here.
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

// Only ever widens the range, so it can be called for the rows in any order. An end is the first
// minute after the entry, while the view end is the last shown minute: an entry ending at 1140
// needs a view end of 1139. Minutes outside the day are cut to 0 and 1439.
void frmweekv::ExtendShownRange(int earliestStart, int latestEnd) {
    if (earliestStart < ctMDay1->ViewStart()) ctMDay1->SetViewStart(std::max(0, earliestStart));
    // Late entries widen the shown day too, so that none is cut off on screen or paper.
    const int last = std::min(1439, latestEnd - 1);
    if (last > ctMDay1->ViewEnd()) ctMDay1->SetViewEnd(last);
}

// Works in a fixed order: reset the grid, read the entries, then shade holidays and off hours. The
// shading uses the shown range, so it has to wait until the entries have widened that range.
void frmweekv::loadmdayview() {
    SchedulerState& s = State();
    vl::controls::ctMDay& g = *ctMDay1;
    g.ClearItems();
    g.SetShownDate(host_.CurrentDate());
    g.SetHolidayFlag(false);
    g.SetDayHeaderColor(kNormalHeader);
    g.SetWeekStart(1);
    // Drops the hours widened by the week shown before; ExtendShownRange alone could never narrow
    // them again.
    ResetTimeRange();
    ItemChangePending = false;
    BeginLoad();

    try {
        vl::db::Connection& db = MainDb();
        // Taken back from the grid and not from the host's date, because the columns count from
        // the grid's shown date, as DateOfSelection also assumes. The end is the day after the
        // seventh: a week from 4 March ends at 11 March.
        const QDate first = g.ShownDate();
        const QDate end = first.addDays(kWeekDays);
        vl::db::Recordset rs = db.Query(WeekEntrySql(), WeekEntryParams(s.ProviderId, first, end));
        // An optional, so that the hold can be ended early, once the entries are in. If an
        // exception comes first, leaving the block ends it.
        std::optional<RepaintsHeld> held(std::in_place, g);
        // All rows are read before the first one is added. A row that fails to read therefore
        // leaves no partial week in the grid, and the shown range is final by the time the items
        // go in.
        std::vector<vl::views::day::DayItem> items;
        items.reserve(static_cast<std::size_t>(rs.RecordCount()));
        const vl::views::day::DayItemColumns columns(rs);
        const int allDay = vl::views::day::RequiredColumn(rs, u"allday");
        for (; !rs.Eof(); rs.MoveNext()) {
            vl::views::day::DayItem it = vl::views::day::DayItemOfRow(rs, columns);
            // All-day rows are not shown, yet they widen the shown hours like the others.
            ExtendShownRange(it.start, it.end);
            // Must stay below the widening call, which counts all-day rows as well.
            if (rs.Field(allDay).toSwitch()) continue;
            items.push_back(std::move(it));
        }
        for (const vl::views::day::DayItem& it : items) {
            const int i = g.AddItem(it.start, it.end, it.date, it.text, it.key);
            ApplyItem(i, it);
        }
        held.reset();
        // Removes the shading of the earlier load; the holiday and off-hours shading below is
        // added to what is there.
        g.ClearShading();

        const std::vector<HolidayRow> holidays = ReadHolidays(db, first, end);
        for (int d = 0; d < kWeekDays; ++d) {
            const QDate day = first.addDays(d);
            // A holiday becomes a locked item over the whole day, 0 to 1439, with its name as
            // text. Its key is 0, the value exportWeek uses for no selection, so it stands for no
            // stored entry.
            if (const std::optional<QString> name = HolidayOf(holidays, day)) {
                g.SetHolidayFlag(true);
                const int i = g.AddItem(0, 1439, day, *name, QStringLiteral("0"));
                g.SetDayHeaderColor(kPaintHoliday);
                g.SetItemColor(i, kPaintHoliday);
                g.SetItemLocked(i, true);
                g.ShadeRange(g.ViewStart(), g.ViewEnd(), day, 0, kPaintHoliday);
            }
        }

        // Has its own handler, so that a schedule that cannot be read costs only the off-hours
        // shading. Without it the outer handler would replace the entries already loaded with the
        // failure notice.
        try {
            const WorkSchedules schedules = ReadWorkSchedules(db, s.ProviderId, 0);
            // The schedules are looked up by the provider id in lower case. A provider without any
            // gives an empty map, and then no day is shaded.
            const auto days = schedules.value(s.ProviderId.toLower());
            for (int d = 0; d < kWeekDays; ++d) {
                const QDate day = first.addDays(d);
                const auto hours = days.constFind(WeekdayNumber(day));
                // A weekday without a schedule stays unshaded; it is not treated as a day off.
                if (hours == days.constEnd()) continue;
                for (const auto& [from, to] : vl::views::day::OffWorkRanges(*hours, g.ViewStart(), g.ViewEnd()))
                    g.ShadeRange(from, to, day, 0, kPaintOffHours);
            }
        } catch (const vl::db::DbError& e) {
            ReportLoadError(QStringLiteral("Error loading work schedule. "), e);
        }
        // Comes last because early entries may have lowered the view start.
        g.SetScrollToTime(g.ViewStart());
    } catch (const vl::db::DbError& e) {
        // A database error from the holiday read ends here too, even though the entries were
        // already added: the week then counts as not read.
        ShowLoadFailure(QStringLiteral("The appointments of this week could not be read from the database.\n"
                                       "Click here to try again."));
        ReportLoadError(QStringLiteral("Error loading appointments. "), e);
    }
    // Names the first day the grid shows, not the date the user chose, and is set after a failed
    // load as well.
    host_.SetHeading(QStringLiteral("Week of ") + getmonth(g.FirstMonth()) + QLatin1Char(' ') + QString::number(g.FirstDay()) +
                     QStringLiteral(", ") + QString::number(g.FirstYear()));
}

// Shades the off hours of a single day on top of the present shading and clears nothing. The
// week's load does not call it: it reads the whole schedule once instead of once per day.
void frmweekv::LoadWorkSchedule(const QDate& day) {
    try {
        const vl::views::day::WorkHours hours = vl::views::day::ReadWorkHours(MainDb(), State().ProviderId, day);
        for (const auto& [from, to] : vl::views::day::OffWorkRanges(hours, ctMDay1->ViewStart(), ctMDay1->ViewEnd()))
            ctMDay1->ShadeRange(from, to, day, 0, kPaintOffHours);
    } catch (const vl::db::DbError& e) {
        ReportLoadError(QStringLiteral("Error loading work schedule. "), e);
    }
}

// Called back by the export windows through the hand-over's addRows. It adds one row with the
// note's service to vp, or none when the note or the service is empty.
void frmweekv::AddCPTCode(const QString& tableFormat, const QString& note, bool shade) {
    if (note.isEmpty()) return;
    // The service keeps to one cell of one row, as the export's own cells do.
    const QString service = vl::core::ReadableCell(GetPipeField(note, 1));
    if (service.isEmpty()) return;
    constexpr quint32 kServiceShade = 0xFFC0C0;  // blue-green-red, as the entry's own shaded row
    // The two bars leave the first two cells empty, so the service stands in the third; the
    // semicolon ends the row. Family session becomes ||Family session; in the table text.
    vp->AddTable(tableFormat, QString(), QStringLiteral("||") + service + QLatin1Char(';'), std::nullopt,
                 shade ? std::optional<quint32>(kServiceShade) : std::nullopt, true);
}

// The names are English whatever the system's language, unlike the month view's heading. A number
// outside 1 to 12 gives an empty text and never reaches the array.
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

// Columns count from 1: with a week starting on 4 March, column 3 is 6 March.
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
    // Changes settings of the live grid, so each caller has to run RestoreAfterPrint once the
    // printout is done.
    const SchedulerState& s = State();
    const vl::views::PrintLayout layout = vl::views::ReadPrintLayout(s.SchedulerIni);
    vl::controls::ctMDay& g = *ctMDay1;
    // Only switches the bar off; RestoreAfterPrint switches it on again, so every printout starts
    // from the same state.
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
    // The view end is the last shown minute and the print end the minute after it, hence the added
    // 1. With a view end of 1139 and a working day to 18, the result is the larger of 1140 and
    // 1080, so late entries are printed and the working day is never cut short.
    g.SetPrintEnd(std::max(g.ViewEnd() + 1, s.DayEnd * 60));
    g.SetPrintColumnsPerPage(5);
    g.SetPrintStartIndex(1);
    // Whether weekends are printed depends on the print layout, not on the columns on screen.
    // Seven days exceed the five columns of one page.
    g.SetPrintDays(layout.weekends ? 7 : 5);
    g.SetPrintFlag(false);
    g.SetPrintTimeUnits(layout.timeUnits);
}

// Undoes just the two settings that must not outlast the printout. The header format has to match
// the constructor's; the remaining print settings are written again by each SetUpPrint.
void frmweekv::RestoreAfterPrint() {
    ctMDay1->SetPrintTaskbar(true);
    ctMDay1->SetDayHeaderFormat(QStringLiteral("D M n"));
}

// Here vp is the caller's printer and hides the member of the same name. Setting up and restoring
// enclose the drawing, and the patient names are blanked only while the grid draws.
void frmweekv::BuildPrintout(vl::print::VSPrinter& vp) {
    SetUpPrint();
    WithPatientNamesBlanked([&] { ctMDay1->BuildPrintout(vp); });
    RestoreAfterPrint();
}

void frmweekv::printS() {
    BusyPointer busy;
    SetUpPrint();
    // The normal pointer returns before the message box, which waits for the user.
    busy.Restore();
    MsgBox(QStringLiteral("To print in Landscape mode, select Printer Properties from Print dialog window."), vbInformation,
           QStringLiteral("Veltrane"));
    // The names are blanked only now, not while the message box is open.
    WithPatientNamesBlanked([&] { ctMDay1->PrintSchedule(); });
    RestoreAfterPrint();
}

}  // namespace vl::views::multi
