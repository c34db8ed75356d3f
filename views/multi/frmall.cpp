// The all-providers view's window: the provider bar and list, its menu bar table and access,
// the columns, the day's loading and its printout.
#include "views/multi/frmall.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "shell/SchedulerView.h"
#include "views/common/MenuTable.h"
#include "views/common/PrintLayout.h"
#include "views/day/DayEntries.h"
#include "views/multi/MultiEntries.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vl::views::multi {

using namespace vl::core;
using namespace vl::ui;
namespace win = vl::views::win;

namespace {

// Colour of the day and its header when there is no holiday. It is held in 64 bits because the
// value is above the largest signed 32-bit number.
constexpr qint64 kNormalDay = 0x80000018;

}  // namespace

// BuildMenus comes second and nothing is read from the database yet: Load does that, once the
// access right is known. The grid ctMDay1 already exists at this point, since the base constructor
// connects its signals.
frmall::frmall(vl::shell::ViewHost& host, QWidget* parent) : MultiDayForm(Kind::AllProviders, host, parent) {
    setObjectName(QStringLiteral("frmall"));
    BuildWindow();
    BuildMenus();
}

frmall::~frmall() = default;

void frmall::BuildWindow() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    SSPanel1 = new QFrame(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(SSPanel1);
    bar->setContentsMargins(4, 3, 4, 3);
    cboprovs = new QComboBox(SSPanel1);
    cboprovs->setObjectName(QStringLiteral("cboprovs"));
    cboprovs->setMinimumWidth(180);
    cmdgo = new QPushButton(QStringLiteral("Go"), SSPanel1);
    cmdgo->setObjectName(QStringLiteral("cmdgo"));
    lblfilter = new QLabel(QStringLiteral("Filter:"), SSPanel1);
    lblfilter->setObjectName(QStringLiteral("lblfilter"));
    cbodisc = new QComboBox(SSPanel1);
    cbodisc->setObjectName(QStringLiteral("cbodisc"));
    cbodisc->setMinimumWidth(130);
    bar->addWidget(cboprovs);
    bar->addWidget(cmdgo);
    bar->addStretch(1);
    bar->addWidget(lblfilter);
    bar->addWidget(cbodisc);
    outer->addWidget(SSPanel1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    // The grid has the only stretch in this row and the list a fixed width, so hiding the list
    // gives its 240 pixels to the grid.
    body->addWidget(ctMDay1, 1);
    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->SetTitle(QStringLiteral("Display Providers"));
    ctList1->AddColumn(QStringLiteral("ckd"), 34);
    ctList1->AddColumn(QStringLiteral("Provider"), 110);
    ctList1->AddColumn(QStringLiteral("Discipline"), 80);
    ctList1->setFixedWidth(240);
    body->addWidget(ctList1);
    outer->addLayout(body, 1);

    // This hidden list is the record of which provider stands in which column: the text is the
    // provider id, the user data the column number. Row k belongs to entry k of cboprovs and to
    // grid column k + 1. The lookups below count on that, so the three must be filled and cleared
    // together.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();

    // activated is sent only when the user picks an entry, so filling the box or setting its index
    // in code does not start a reload.
    connect(cbodisc, qOverload<int>(&QComboBox::activated), this, [this](int) { cbodisc_Click(); });
    connect(ctList1, &vl::controls::ctList::CheckClick, this, [this](int row, int, int) { ctList1_CheckClick(row); });
    connect(cmdgo, &QPushButton::clicked, this, [this] { cmdgo_Click(); });
    connect(ctMDay1, &vl::controls::GridCore::ColumnClick, this, [this](int, int, int column) { SelColumnChange(column); });
    // The base constructor connected its own MouseUp handler earlier, and Qt calls handlers in the
    // order they were connected, so this one runs after the shared handling of the click.
    connect(ctMDay1, &vl::controls::GridCore::MouseUp, this, [this](int& button, int, int, int) {
        // A time picked in a column makes that column's provider the one in use.
        if (button == 1 && ctMDay1->SelectedItem() < 1 && ctMDay1->SelectedTime() >= 0) SelColumnChange(ctMDay1->SelColumn());
    });
}

void frmall::BuildMenus() {
    // Makes the handler of a list command. The window name is kept as a pointer and not copied, so
    // it has to be text that lives as long as the menu, as the win constants do.
    const auto list = [this](const char* window, std::int16_t kind) { return [this, window, kind] { OpenList(window, kind); }; };
    // The leading number of a row is its depth: 0 a menu of the bar, 1 an entry in it, 2 an entry
    // of the submenu above. Where a row fills both a mnu and an act member, both point to the same
    // action, so that shared code such as AdjustPopup can reach this view's command. The order of
    // the rows is the order on screen.
    BuildMenuBar(this, JoinRows({{
        {0, "mnuFile", "&File", {}, {}, &mnuFile},
        {1, "mnuFSelect", "&Select Therapist...", [this] { mnuFSelect_Click(); }, {}, &mnuFSelect},
        {1, "mnuFsep1", kSep, {}, {}, &mnuFsep1},
        {1, "mnuFLocList", "&Location List...", list(win::frmlocs, 1), win::frmlocs, &mnuFLocList},
        {1, "mnuFRoom", "&Room List...", list(win::frmlocs, 2), win::frmlocs, &mnuFRoom},
        {1, "mnuFAct", "&Activity/Event List...", list(win::frmlocs, 3), win::frmlocs, &mnuFAct},
        {1, "mnuFAtypes", "App&ointment Types List...", list(win::frmapttypes, 0), win::frmapttypes, &mnuFAtypes},
        {1, "mnuFAvail", "A&vailability List...", list(win::frmlocs, 4), win::frmlocs, &mnuFAvail},
        {1, "mnuFHoliday", "&Holiday List...", list(win::frmholidays, 0), win::frmholidays, &mnuFHoliday},
        {1, nullptr, kSep},
        {1, "mnuFPrefs", "Pre&ferences", [this] { host_.ShowPreferences(); }, {}, &mnuFPrefs},
        {1, nullptr, kSep},
        {1, "mnuFPrint", "&Print Schedule", [this] { printS(); }, {}, &mnuFPrint},
        {1, "mnuFPOpts", "Print &Options...", [this] { host_.ShowPrintOptions(); }, {}, &mnuFPOpts},
        {1, nullptr, kSep},
        {1, "mnuFExit", "E&xit", [this] { CloseViewWindow(this); }, {}, &mnuFExit},

        {0, "mnuAppointments", "&Appointments", [this] { mnuAppointments_Opening(); }, {}, &mnuAppointments},
        {1, "mnuNew", "&New Appointment", {}, {}, {&mnuNew, &mnuNewMenu}},
        {2, "mnuPatient", "&Schedule Patient", [this] { NewEntry(1, false); }, win::frmnore, &mnuPatient},
        {2, "mnuSGroup", "Schedule &Group", [this] { NewEntry(0, true); }, win::frmgrptx, &mnuSGroup},
        {2, "mnuSEvent", "Schedule E&vent", [this] { NewEntry(2, false); }, win::frmnore, &mnuSEvent},
        {2, "mnuSAType", "Schedule &Appointment Type", [this] { NewEntry(4, false); }, win::frmnore, &mnuSAType},
        {2, "mnuSAvail", "Schedule A&vailability", [this] { NewEntry(3, false); }, win::frmnore, &mnuSAvail},
        {1, "mnuEdit", "&Edit Apppointment", [this] { mnuEdit_Click(); }, win::frmnore, {&mnuEdit, &actEdit}},
        {1, "mnuDelete", "&Delete", [this] { mnuDelete_Click(); }, {}, {&mnuDelete, &actDelete}},
        {1, nullptr, kSep},
        {1, "mnuAptSlip", "&Print Appointment Slip", [this] { mnuSlip_Click(); }, win::frmpappt, {&mnuAptSlip, &actSlip}},
        {1, "mnuRepeating", "&Repeating...", [this] { mnuRepeat_Click(); }, win::frmRecurAppt, {&mnuRepeating, &actRepeat}},
        {1, "mnuasep4", kSep, {}, {}, {&mnuasep4, &actStatusSep}},
        {1, "mnuaCheckin", "Check-In", [this] { mnuCheckIn_Click(); }, win::frmarrivalTime, {&mnuaCheckin, &actCheckIn}, kCheckable},
        {1, "mnuAKept", "Kept", [this] { mnuAKept_Click(); }, {}, {&mnuAKept, &actKept}, kCheckable},
        {1, "mnuAMissed", "Missed", [this] { SetCancelStatus(kColorMissed); }, {}, {&mnuAMissed, &actMissed}, kCheckable},
        {1, "mnuAPCancel", "Patient Cancel", [this] { SetCancelStatus(kColorPatientCancelled); }, {}, {&mnuAPCancel, &actPCancel},
         kCheckable},
        {1, "mnuTCancel", "Therapist Cancel", [this] { SetCancelStatus(kColorTherapistCancelled); }, {}, {&mnuTCancel, &actTCancel},
         kCheckable},

        {0, "mnuView", "&View", {}, {}, &mnuView},
    }, ViewSwitchRows(*this, host_, 3), {
        {1, nullptr, kSep},
        {1, "mnuVAct", "&Activity Scheduler...", [this] { mnuVAct_Click(); }, win::frmactsc, &mnuVAct},
        {1, nullptr, kSep},
        {1, "mnuVDisplay", "&Display Providers", [this] { mnuVDisplay_Click(); }, {}, &mnuVDisplay, kChecked},
    }, BarEndRows(*this, this, host_)}));
    // Has to follow BuildMenuBar, which is what fills mnuNew.
    hiddenInPopup = {mnuNew->menuAction()};
    ShowStatusMenus(false);
}

// ---------------------------------------------------------------------------------------
// Opening, providers and columns

bool frmall::Load() {
    SchedulerState& s = State();
    // While this is true cbodisc_Click returns at once. Both ways out of Load clear it again, or
    // the discipline filter would stay dead.
    loading_ = true;
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
    // The view checks the right itself, whoever opened it.
    if (s.AllProvidersAccess != 1) {
        // Cleared before the message box opens. The false result makes the hosting view skip its
        // later reloads, and setmenuaccess still runs so that the menus match the missing right.
        loading_ = false;
        MsgBox(QStringLiteral("You do not have access to the schedules of all providers."), vbExclamation);
        setmenuaccess();
        return false;
    }
    ResetTimeRange();
    const QString pref = GetPreference(QString(), QStringLiteral("Scheduler"), QStringLiteral("AllCols"),
                                       QString::fromLatin1(kAllUsersId), QString());
    bool ok = false;
    const double cols = pref.trimmed().toDouble(&ok);
    const long n = ok && std::isfinite(cols) ? std::lround(cols) : 0;
    // Five to ten columns are accepted and anything else becomes five: "7" gives 7, "4.6" rounds
    // to 5, and "12" or an empty preference gives 5.
    ctMDay1->SetColumns(n < 5 || n > 10 ? 5 : static_cast<int>(n));
    ApplyInterfaceSettings(mnuPatient);
    ApplyTimeUnit();
    ctMDay1->SetGridStyle(1);
    ctMDay1->SetUse24Hour(s.MilitaryTime);
    mnuVLG->setVisible(!s.LGDatabaseId.isEmpty());
    setmenuaccess();
    // The providers have to be read before loadmdayview, which takes both its columns and the ids
    // for its query from them. The result is kept, so that a failed read shows as a failure and
    // not as an empty day.
    providersRead_ = LoadProviders();
    if (cboprovs->count() > 0) cboprovs->setCurrentIndex(0);
    loadmdayview();
    loading_ = false;
    return true;
}

void frmall::ReloadAll() {
    // The provider list is read again only if the last read failed. Reading it at each reload
    // would tick every provider again and lose the user's selection.
    if (!providersRead_) {
        providersRead_ = LoadProviders();
        if (cboprovs->count() > 0) cboprovs->setCurrentIndex(0);
    }
    loadmdayview();
}

void frmall::setmenuaccess() {
    const SchedulerState& s = State();
    // Below 2 the view is read-only: the commands that write are hidden or disabled and the grid
    // refuses edits. Level 2 loses only Delete, and from 3 on nothing is taken away. The method
    // never switches anything back on, so a higher level does not show in a form that was already
    // restricted.
    if (s.SchedulerAccess < 2) {
        for (QAction* a : {mnuNew->menuAction(), mnuEdit, mnuDelete}) a->setVisible(false);
        for (QAction* a : {mnuRepeating, mnuFLocList, mnuFRoom, mnuFAct, mnuFAtypes, mnuFHoliday, mnuFAvail, mnuVAct})
            EnableItem(a, false);
        host_.SetAddButtonVisible(false);
        ctMDay1->SetReadOnly(true);
    } else if (s.SchedulerAccess < 3) {
        mnuDelete->setVisible(false);
    }
    // This right is separate from the level above: a user with full write access can still lack
    // it.
    if (s.AllProvidersAccess != 1) {
        for (QAction* a : {mnuFSelect, mnuFsep1, mnuVAll}) a->setVisible(false);
    }
}

bool frmall::LoadProviders() {
    const SchedulerState& s = State();
    // The grid columns, the hidden list, both boxes and the tick list are emptied together,
    // because their rows refer to each other by position.
    ctMDay1->ClearColumns();
    List1->clear();
    cboprovs->clear();
    ctList1->ClearRows();
    cbodisc->clear();
    cbodisc->addItem(QStringLiteral("Show All"));
    try {
        // Archived providers are left out, and so are those excluded from the scheduler, except
        // the user's own entry. COALESCE makes a missing flag count as 0. The id as second sort
        // key keeps the column order steady when two names are equal.
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT id, prov_lastname, discipline FROM provider_info WHERE COALESCE(archive, 0) = 0 "
                           "AND (COALESCE(ExcludeFromScheduler, 0) = 0 OR lower(id) = lower(?)) "
                           "ORDER BY lower(prov_lastname), id"),
            {s.UserId});
        // Columns count from 1, which leaves 0 free to mean "no column" in ColumnOfProvider and in
        // the load.
        int column = 1;
        for (; !rs.Eof(); rs.MoveNext(), ++column) {
            const QString id = rs.Text(QStringLiteral("id"));
            const QString name = rs.Text(QStringLiteral("prov_lastname"));
            const QString discipline = rs.Text(QStringLiteral("discipline"));
            ctMDay1->AddColumn(column, name);
            auto* entry = new QListWidgetItem(id, List1);
            entry->setData(Qt::UserRole, column);
            cboprovs->addItem(name);
            // AddItem takes the cells as one text parted by semicolons. The leading one leaves the
            // tick cell empty, and semicolons in the data become commas so that they cannot shift
            // the cells: the name "A;B" with the discipline "PT" gives ";A,B;PT".
            const int row = ctList1->AddItem(QStringLiteral(";") + QString(name).replace(QLatin1Char(';'), QLatin1Char(',')) +
                                             QLatin1Char(';') + QString(discipline).replace(QLatin1Char(';'), QLatin1Char(',')));
            // The tag carries the id, from which resetcols later rebuilds the columns without
            // another query. Each provider starts out ticked.
            ctList1->SetRowTag(row, id);
            ctList1->SetCellCheck(row, 1, 1);
            // Each discipline is offered once, in the spelling met first. A provider without one
            // adds no entry to the filter.
            if (!discipline.isEmpty() &&
                cbodisc->findText(discipline, Qt::MatchFixedString) < 0)  // whole text, letter case ignored
                cbodisc->addItem(discipline);
        }
    } catch (const vl::db::DbError& e) {
        // Set on this path too and before the report, so the filter stands on "Show All" whatever
        // was read.
        cbodisc->setCurrentIndex(0);
        ReportLoadError(QStringLiteral("Error loading providers. "), e);
        return false;
    }
    cbodisc->setCurrentIndex(0);
    return true;
}

void frmall::resetcols() {
    // Rebuilds the columns from the ticks in ctList1, with no database read. Callers follow it
    // with loadmdayview, since the items have to be placed anew under the new column numbers.
    ctMDay1->ClearColumns();
    List1->clear();
    cboprovs->clear();
    int column = 1;
    for (int row = 0; row < ctList1->ListCount(); ++row) {
        // Only ticked rows use up a number, so the columns have no gaps: with rows 0 and 2 ticked,
        // row 0 gets column 1 and row 2 gets column 2.
        if (ctList1->CellCheck(row, 1) != 1) continue;
        const QString name = ctList1->CellText(row, 2);
        ctMDay1->AddColumn(column, name);
        auto* entry = new QListWidgetItem(ctList1->RowTag(row), List1);
        entry->setData(Qt::UserRole, column);
        cboprovs->addItem(name);
        ++column;
    }
    // The provider chosen before is not kept; the first remaining column becomes the one in use.
    if (cboprovs->count() > 0) cboprovs->setCurrentIndex(0);
}

bool frmall::providerchecked(const QString& id) const {
    // One rule for provider ids everywhere: letter case is ignored.
    for (int row = 0; row < ctList1->ListCount(); ++row)
        if (ctList1->RowTag(row).compare(id, Qt::CaseInsensitive) == 0 && ctList1->CellCheck(row, 1) == 1) return true;
    return false;
}

int frmall::ColumnOfProvider(const QString& id) const {
    // The column number is read from the entry's data. If an id were listed twice the first would
    // count, as it does in loadmdayview.
    for (int k = 0; k < List1->count(); ++k)
        if (List1->item(k)->text().compare(id, Qt::CaseInsensitive) == 0) return List1->item(k)->data(Qt::UserRole).toInt();
    return 0;
}

void frmall::cbodisc_Click() {
    if (loading_) return;
    // Index 0 is "Show All"; it ticks every row, and so does -1, when nothing is chosen.
    const int chosen = cbodisc->currentIndex();
    const QString discipline = cbodisc->currentText();
    for (int row = 0; row < ctList1->ListCount(); ++row)
        ctList1->SetCellCheck(row, 1, chosen <= 0 || ctList1->CellText(row, 3) == discipline ? 1 : 0);
    resetcols();
    loadmdayview();
}

void frmall::ctList1_CheckClick(int row) {
    // The ticks are counted as they stand after the click, so 0 means that the last ticked
    // provider has just been cleared.
    int ticked = 0;
    for (int r = 0; r < ctList1->ListCount(); ++r) ticked += ctList1->CellCheck(r, 1) == 1 ? 1 : 0;
    if (ticked == 0) {
        // At least one provider column always remains.
        ctList1->SetCellCheck(row, 1, 1);
        // The tick is back and the columns are as they were, so there is nothing to reload.
        return;
    }
    resetcols();
    loadmdayview();
}

void frmall::cmdgo_Click() {
    SchedulerState& s = State();
    // Turns the box index into a column number. With nothing chosen the index is -1, c becomes 0
    // and the method returns.
    const int c = cboprovs->currentIndex() + 1;
    if (c < 1 || c > List1->count()) return;
    BusyPointer busy;
    // The scheduler state is shared with the main window and is overwritten before the lookup
    // below has answered. These copies put it back when the provider has no user row or the query
    // fails.
    const QString keptId = s.ProviderId, keptName = s.ProviderName;
    const QString id = List1->item(c - 1)->text();
    // The provider already in use needs neither the access right nor the lookup, only the change
    // of view.
    if (id.compare(s.ProviderId, Qt::CaseInsensitive) == 0) {
        host_.changeview(0);
        return;
    }
    if (s.AllProvidersAccess != 1) {
        // The normal pointer is brought back before the box opens, or the busy one would stay
        // while the user reads it.
        busy.Restore();
        MsgBox(QStringLiteral("You do not have access to the schedules of all providers."), vbExclamation);
        return;
    }
    try {
        s.ProviderName = ctMDay1->ColumnCaption(c);
        s.ProviderId = id;
        vl::db::Recordset rs =
            MainDb().Query(QStringLiteral("SELECT 1 FROM passwords WHERE lower(pswd_user_id) = lower(?)"), {id});
        // A provider without a row in passwords cannot be switched to. Both fields go back
        // together, so that the id and the name never belong to different providers.
        if (rs.Eof()) {
            s.ProviderId = keptId;
            s.ProviderName = keptName;
            busy.Restore();
            MsgBox(QStringLiteral("Error moving to selected provider. "), vbExclamation, QStringLiteral("Error"));
            return;
        }
        // The captions change only once the lookup has succeeded, so a refused switch leaves
        // nothing new on screen.
        host_.ShowProviderCaptions();
        host_.changeview(0);
    } catch (const vl::db::DbError& e) {
        s.ProviderId = keptId;
        s.ProviderName = keptName;
        busy.Restore();
        MsgBox(QStringLiteral("Error moving to selected provider. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
    }
}

void frmall::mnuVDisplay_Click() {
    const bool show = !ctList1->isVisible();
    ctList1->setVisible(show);
    mnuVDisplay->setChecked(show);
    LayOut();
}

void frmall::mnuFSelect_Click() {
    // Whether a provider was picked is read from the shared state: an unchanged id means that this
    // view stays open.
    const QString before = State().ProviderId;
    host_.ChangeScheduleProvider();
    // The day view of the new provider, on the date shown here.
    if (State().ProviderId != before) host_.changeview(0);
}

void frmall::SelColumnChange(int column) {
    FollowColumn(column);
}

void frmall::resizeEvent(QResizeEvent* event) {
    MultiDayForm::resizeEvent(event);
    LayOut();
}

void frmall::LayOut() {
    // The layouts give the grid what the provider list leaves; a minimised window keeps all.
    if (layout()) layout()->activate();
}

// ---------------------------------------------------------------------------------------
// Loading

void frmall::loadmdayview() {
    vl::controls::ctMDay& g = *ctMDay1;
    // The date is taken once for each load. DateOfItem, DateOfSelection and the print title use
    // this copy, so they speak of the day on screen even if the main window's date moves before
    // the next load.
    shownDate_ = host_.CurrentDate();
    g.SetShownDate(shownDate_);
    g.ClearItems();
    // The colours and the flag go back to normal first, because the day shown before may have been
    // a holiday.
    g.SetDayColor(kNormalDay);
    g.SetDayHeaderColor(kNormalDay);
    g.SetHolidayFlag(false);
    // The loop below only ever widens the visible range, so it has to start from the standard one.
    // Otherwise an early entry of one day would stretch the days shown after it.
    ResetTimeRange();
    ItemChangePending = false;
    BeginLoad();
    if (!providersRead_) {
        // Told once when the list was read; an empty grid must not look like a free day.
        ShowLoadFailure(QStringLiteral("The providers could not be read from the database.\n"
                                       "Click here to try again."));
        host_.SetHeading(QLocale::system().toString(shownDate_, QLocale::LongFormat));
        // Returns with the items cleared and the date in the heading; a later ReloadAll reads the
        // providers again.
        return;
    }
    try {
        vl::db::Connection& db = MainDb();
        QStringList shown;
        for (int k = 0; k < List1->count(); ++k) shown << List1->item(k)->text();
        vl::db::Recordset rs = db.Query(AllProvidersEntrySql(), AllProvidersEntryParams(shownDate_, shown));
        // The shown providers' columns by lower-case id, once for the load rather than per row.
        QHash<QString, int> columnOf;
        columnOf.reserve(List1->count());
        for (int k = 0; k < List1->count(); ++k) {
            const QString id = List1->item(k)->text().toLower();
            // The first column of an id wins, so that the load and ColumnOfProvider agree.
            if (!columnOf.contains(id)) columnOf.insert(id, List1->item(k)->data(Qt::UserRole).toInt());
        }
        // Held in an optional so that the hold can end before the holidays are read, while an
        // exception in between still releases it.
        std::optional<RepaintsHeld> held(std::in_place, g);
        const vl::views::day::DayItemColumns columns(rs);
        // The column positions are looked up once by name and then used for each row.
        const int allDay = vl::views::day::RequiredColumn(rs, u"allday");
        const int provider = vl::views::day::RequiredColumn(rs, u"vl_provider");
        QSet<QPair<QString, int>> placed;
        std::vector<std::pair<int, vl::views::day::DayItem>> items;
        items.reserve(static_cast<std::size_t>(rs.RecordCount()));
        for (; !rs.Eof(); rs.MoveNext()) {
            vl::views::day::DayItem it = vl::views::day::DayItemOfRow(rs, columns);
            // Widens the range to take in the entry. ViewEnd is the last visible minute, so an end
            // of 1200 needs 1199, and 1439 is the last minute of a day. With a view from 480, an
            // entry at 390 moves the start to 390; a negative start is cut to 0.
            if (it.start < g.ViewStart()) g.SetViewStart(std::max(0, it.start));
            if (std::min(1439, it.end - 1) > g.ViewEnd()) g.SetViewEnd(std::min(1439, it.end - 1));
            if (rs.Field(allDay).toSwitch()) continue;
            // An unknown id gives 0. That is normal here: an activity brings one row for each
            // attendee, including those whose column is not shown.
            const int column = columnOf.value(rs.Field(provider).toText().toLower());
            if (column < 1) continue;  // not a shown provider
            // An attendee listed twice still gets one item.
            if (placed.contains({it.key, column})) continue;
            // The pair is the mark, not the key alone: an activity with three shown attendees
            // needs three items, one in each of their columns.
            placed.insert({it.key, column});
            // The key was copied into placed before this, because the move leaves the text of it
            // unusable.
            items.emplace_back(column, std::move(it));
        }
        // The items are added after all rows are read, when the visible range no longer changes.
        for (const auto& [column, it] : items) {
            // The date is left empty because the columns stand for providers; SetItemColumn then
            // gives the item its place.
            const int i = g.AddItem(it.start, it.end, QDate(), it.text, it.key);
            g.SetItemColumn(i, column);
            ApplyItem(i, it);
        }
        held.reset();

        // The period runs up to but not including the next day, so it covers just this one. Yearly
        // holidays come back whatever their year, and HolidayOf picks out the one that falls on
        // this date.
        if (const std::optional<QString> holiday = HolidayOf(ReadHolidays(db, shownDate_, shownDate_.addDays(1)), shownDate_)) {
            g.SetDayHeaderColor(kPaintHoliday);
            g.SetHolidayFlag(true);
            g.SetDayColor(kPaintHoliday);
            for (int k = 0; k < List1->count(); ++k) {
                // The holiday becomes a locked item over the whole day in each provider column. It
                // has the key "0" because it stands for no appointment row.
                const int i = g.AddItem(0, 1439, QDate(), *holiday, QStringLiteral("0"));
                g.SetItemColumn(i, List1->item(k)->data(Qt::UserRole).toInt());
                g.SetItemColor(i, kPaintHoliday);
                g.SetItemLocked(i, true);
            }
        }
        // Needs the final visible range, since the off-work hours are cut to ViewStart and
        // ViewEnd.
        LoadWorkSchedule(shownDate_);
        g.SetScrollToTime(g.ViewStart());
    } catch (const vl::db::DbError& e) {
        // The notice in the grid is placed before the error is reported, so that the partly filled
        // day is already marked as failed by then.
        ShowLoadFailure(QStringLiteral("The appointments of this day could not be read from the database.\n"
                                       "Click here to try again."));
        ReportLoadError(QStringLiteral("Error loading schedule. "), e);
    }
    host_.SetHeading(QLocale::system().toString(shownDate_, QLocale::LongFormat));
}

void frmall::LoadWorkSchedule(const QDate& day) {
    vl::controls::ctMDay& g = *ctMDay1;
    // Cleared before the read, so that a failure here cannot leave the shading of another day
    // behind.
    g.ClearShading();
    try {
        // The empty id reads all providers of this weekday in one query, however many columns are
        // shown.
        const WorkSchedules schedules = ReadWorkSchedules(MainDb(), QString(), WeekdayNumber(day));
        for (int k = 0; k < List1->count(); ++k) {
            const auto days = schedules.constFind(List1->item(k)->text().toLower());
            // A provider with no schedule for this weekday gets no shading at all, and the column
            // looks like working time throughout.
            if (days == schedules.constEnd()) continue;
            const auto hours = days->constFind(WeekdayNumber(day));
            if (hours == days->constEnd()) continue;
            const int column = List1->item(k)->data(Qt::UserRole).toInt();
            for (const auto& [from, to] : vl::views::day::OffWorkRanges(*hours, g.ViewStart(), g.ViewEnd()))
                g.ShadeRange(from, to, day, column, kPaintOffHours);
        }
    } catch (const vl::db::DbError& e) {
        // Caught here, so a missing schedule costs only the shading and the appointments already
        // placed stay.
        ReportLoadError(QStringLiteral("Error loading work schedule. "), e);
    }
}

// ---------------------------------------------------------------------------------------
// The view's differences

QDate frmall::DateOfItem(int) const {
    // All columns show the same day, so the item makes no difference.
    return shownDate_;
}

QDate frmall::DateOfSelection() const {
    return shownDate_;
}

QString frmall::ProviderOfColumn(int column) const {
    // Relies on entry column - 1 of List1 being that column. A column out of range gives an empty
    // id, which callers have to expect.
    if (column < 1 || column > List1->count()) return QString();
    return List1->item(column - 1)->text();
}

QString frmall::ProviderNameOfColumn(int column) const {
    if (column < 1 || column > cboprovs->count()) return QString();
    return cboprovs->itemText(column - 1);
}

void frmall::FollowColumn(int column) {
    // Makes the column's provider the chosen one, which cmdgo_Click and BaseHandOver then use. The
    // box reacts only to the user's own picks, so this starts nothing else.
    if (column >= 1 && column <= cboprovs->count()) cboprovs->setCurrentIndex(column - 1);
}

bool frmall::ChosenProvider(QString& id, QString& name) const {
    const int k = cboprovs->currentIndex();
    // On false both outputs are left as they were, so BaseHandOver then passes on an empty id and
    // name.
    if (k < 0 || k >= List1->count()) return false;
    id = List1->item(k)->text();
    name = cboprovs->itemText(k);
    return true;
}

void frmall::DropTimeSelection() {
    ctMDay1->ClearSelection(true);
    // -1 stands for no time; the MouseUp handler in BuildWindow accepts only times from 0 up.
    ctMDay1->SetSelectedTime(-1);
}

vl::views::HandOver frmall::BaseHandOver() const {
    vl::views::HandOver h;
    ChosenProvider(h.providerId, h.providerName);
    return h;
}

// ---------------------------------------------------------------------------------------
// Printing

void frmall::SetUpPrint() {
    const SchedulerState& s = State();
    const vl::views::PrintLayout layout = vl::views::ReadPrintLayout(s.SchedulerIni);
    vl::controls::ctMDay& g = *ctMDay1;
    // This only ever switches the task bar off. Both callers switch it on again after printing, so
    // that the setting does not carry over to the next printout.
    if (!layout.taskbar) g.SetPrintTaskbar(false);
    g.SetPrintTitleFont(layout.titleFont);
    g.SetPrintTimeFont(layout.timeFont);
    g.SetPrintTextFont(layout.timeFont);
    g.SetPrintTitle(QLocale(QLocale::English).toString(shownDate_, QStringLiteral("dddd  MMMM d, yyyy")));
    g.SetPrintSubtitle(QStringLiteral("Schedule - All Therapists"));
    // From the grid's shown start, so that entries before the working day are printed too.
    g.SetPrintStart(std::min(g.ViewStart(), s.DayStart * 60));
    // DayEnd is in hours and ViewEnd is the last visible minute, hence the factor 60 and the 1.
    // With a ViewEnd of 1199 and a DayEnd of 18 the print ends at 1200, the later of 1200 and
    // 1080.
    g.SetPrintEnd(std::max(g.ViewEnd() + 1, s.DayEnd * 60));
    g.SetPrintColumnsPerPage(layout.allViewCols);
    g.SetPrintStartIndex(1);
    g.SetPrintFlag(false);
    g.SetPrintTimeUnits(layout.timeUnits);
}

void frmall::BuildPrintout(vl::print::VSPrinter& vp) {
    SetUpPrint();
    // The printout has to be built inside the callback, as the names are blanked only while it
    // runs.
    WithPatientNamesBlanked([&] { ctMDay1->BuildPrintout(vp); });
    ctMDay1->SetPrintTaskbar(true);
}

void frmall::printS() {
    BusyPointer busy;
    // The layout is read afresh for each print, so changed print options count at once.
    SetUpPrint();
    WithPatientNamesBlanked([&] { ctMDay1->PrintSchedule(); });
    ctMDay1->SetPrintTaskbar(true);
}

}  // namespace vl::views::multi
