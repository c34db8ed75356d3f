// The Ledgora calendar window itself: its controls and menus, its load and unload, the list
// of providers with the user's saved choice, and the menus by the user's rights.
#include "practice/frmLGAppts.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PopupMenu.h"
#include "practice/lgdata.h"
#include "practice/lgprefs.h"
#include "practice/lgwindows.h"
#include "shell/AboutDialog.h"
#include "shell/SchedulerView.h"
#include "shell/frmaopts.h"
#include "shell/frmpopts.h"
#include "views/common/GridForm.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>

namespace vl::practice {

using vl::controls::ctMDay;
using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

// Builds the calendar window, loads its provider list and keeps the user's choice of shown
// providers. The constructor creates the widgets and connects their signals; Load must follow to
// fill them from the shared state and from Ledgora. The ticks in ctList1 are the source of the
// choice: resetcols turns them into day-grid columns and List2, and LoadCalendar then fills those
// columns. An accepted change of a tick takes the same path again. Unload, called at the latest by
// the destructor, writes the ticked ids back for the next load.
frmLGAppts::frmLGAppts(vl::shell::ViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("frmLGAppts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    BuildMenus();

    // Shown in week mode only. BuildMenus reads its hidden state to put the Day and Week marks
    // right, so it must be shown and hidden together with the week grid.
    pnlView = new QLabel(this);
    pnlView->setObjectName(QStringLiteral("pnlView"));
    pnlView->setFrameShape(QFrame::Panel);
    pnlView->hide();
    layout->addWidget(pnlView);

    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    ctList1 = new vl::controls::ctList(SSSplitter1);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->SetTitle(QStringLiteral("Display Providers"));
    // Column 1 holds the tick and column 2 the name. The code that reads or sets cells uses these
    // numbers, so a column added in front would shift them all.
    ctList1->AddColumn(QStringLiteral("ckd"), 24);
    ctList1->SetColumnType(1, 1);
    ctList1->AddColumn(QStringLiteral("Provider"), 160);
    ctMDay1 = new ctMDay(SSSplitter1);
    ctMDay1->setObjectName(QStringLiteral("ctMDay1"));
    auto* info = new QWidget(SSSplitter1);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    ctListInfo = new vl::controls::ctList(info);
    ctListInfo->setObjectName(QStringLiteral("ctListInfo"));
    ctListInfo->AddColumn(QString(), 110);
    ctListInfo->AddColumn(QString(), 200);
    txtnote = new QPlainTextEdit(info);
    txtnote->setObjectName(QStringLiteral("txtnote"));
    txtnote->setReadOnly(true);
    lblCPT = new QLabel(info);
    lblCPT->setObjectName(QStringLiteral("lblCPT"));
    lblCPT->hide();
    infoLayout->addWidget(ctListInfo, 3);
    infoLayout->addWidget(txtnote, 1);
    infoLayout->addWidget(lblCPT);
    // Index 1 is ctMDay1, the second widget created in the splitter; it takes the extra width
    // while the provider list and the information panel keep theirs.
    SSSplitter1->setStretchFactor(1, 1);
    layout->addWidget(SSSplitter1, 1);

    // Shares the layout with SSSplitter1 and takes its place in week mode. Its seven columns are
    // days, not providers.
    ctMDay2 = new ctMDay(this);
    ctMDay2->setObjectName(QStringLiteral("ctMDay2"));
    ctMDay2->SetColumns(7);
    ctMDay2->hide();
    layout->addWidget(ctMDay2, 1);

    connect(ctList1, &vl::controls::ctList::CheckClick, this, [this](int row, int, int value) { ctList1_CheckClick(row, value); });
    connect(ctList1, &vl::controls::ctList::RightClick, this, [this](int, int) { vl::ui::ShowPopupMenu(mnuProviders); });
    // Connected for the day grid alone, since these two handlers feed the information panel, which
    // is hidden with the splitter in week mode.
    connect(ctMDay1, &ctMDay::ItemClick, this, [this](int i) { Grid_ItemClick(i); });
    connect(ctMDay1, &ctMDay::Click, this, [this] { Grid_Click(); });
    // Both grids share these handlers; the captured g tells each handler which grid the event came
    // from.
    for (ctMDay* g : {ctMDay1, ctMDay2}) {
        connect(g, &ctMDay::ItemDblClick, this, [this, g](int) { Grid_DblClick(g); });
        connect(g, &ctMDay::MouseUp, this, [this, g](int& b, int, int, int) { Grid_MouseUp(g, b); });
        connect(g, &ctMDay::BeforeDrag, this, [this, g](int& i) { Grid_BeforeDrag(g, i); });
        connect(g, &ctMDay::ItemMoved, this,
                [this, g](int i, const QString&, int s, int e, int c) { Grid_ItemMoved(g, i, s, e, c); });
    }
}

// Covers a window destroyed without an earlier Unload. The child widgets still exist here, because
// Qt deletes them in the base class destructor, so the ticks can still be read and saved.
frmLGAppts::~frmLGAppts() {
    Unload();
    // Grid and list events must not reach a half-destroyed window.
    for (QObject* o : std::initializer_list<QObject*>{ctList1, ctMDay1, ctMDay2}) o->disconnect(this);
}

void frmLGAppts::BuildMenus() {
    // Creates a named menu item. With a null slot nothing is connected, and the caller connects
    // its own lambda, as the items that open a dialog do.
    auto action = [this](QMenu* menu, const char* name, const QString& text, void (frmLGAppts::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (slot) connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuPrint = action(mnuFile, "mnuPrint", QStringLiteral("&Print Schedule"), &frmLGAppts::printS);
    mnuFReport = action(mnuFile, "mnuFReport", QStringLiteral("Print Report..."), &frmLGAppts::mnuFReport_Click);
    mnuPrntOpts = action(mnuFile, "mnuPrntOpts", QStringLiteral("Print &Options..."), nullptr);
    connect(mnuPrntOpts, &QAction::triggered, this, [this] {
        vl::shell::frmpopts dlg(false, this);
        vl::ui::ShowModal(&dlg);
    });
    mnuFile->addSeparator();
    mnuFPrefs = action(mnuFile, "mnuFPrefs", QStringLiteral("P&references"), nullptr);
    connect(mnuFPrefs, &QAction::triggered, this, [this] {
        vl::shell::frmaopts dlg(nullptr, this);
        vl::ui::ShowModal(&dlg);
    });
    mnuFile->addSeparator();
    mnuExit = action(mnuFile, "mnuExit", QStringLiteral("E&xit"), nullptr);
    // window() is the top-level window that holds this view, so Exit closes that one and not just
    // the calendar.
    connect(mnuExit, &QAction::triggered, this, [this] {
        if (QWidget* main = window()) main->close();
    });

    mnuAppointments = menuBar->addMenu(QStringLiteral("&Appointments"));
    mnuAppointments->setObjectName(QStringLiteral("mnuAppointments"));
    mnuAddAppt = action(mnuAppointments, "mnuAddAppt", QStringLiteral("Add &Appointment"), &frmLGAppts::mnuAddAppt_Click);
    mnuAddEvent = action(mnuAppointments, "mnuAddEvent", QStringLiteral("Add &Event"), &frmLGAppts::mnuAddEvent_Click);
    mnuModify = action(mnuAppointments, "mnuModify", QStringLiteral("&Modify"), &frmLGAppts::mnuModify_Click);
    mnuDelete = action(mnuAppointments, "mnuDelete", QStringLiteral("&Delete"), &frmLGAppts::mnuDelete_Click);
    mnuAppointments->addSeparator();
    mnuSessionNote = action(mnuAppointments, "mnuSessionNote", QStringLiteral("&Session Note"), &frmLGAppts::mnuSessionNote_Click);
    mnuAppointments->addSeparator();
    mnuAShow = action(mnuAppointments, "mnuAShow", QStringLiteral("&Show Week View"), &frmLGAppts::mnuAShow_Click);

    mnuView = menuBar->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuDay = action(mnuView, "mnuDay", QStringLiteral("&Day"), &frmLGAppts::mnuDay_Click);
    mnuDay->setCheckable(true);
    mnuDay->setChecked(true);
    mnuWeek = action(mnuView, "mnuWeek", QStringLiteral("&Week"), &frmLGAppts::mnuWeek_Click);
    mnuWeek->setCheckable(true);
    // The marks carry the mode; a click must not flip them on its own.
    for (QAction* a : {mnuDay, mnuWeek})
        connect(a, &QAction::triggered, this, [this] {
            // Qt flips a checkable item before it emits triggered, and runs slots in the order
            // they were connected. So mnuDay_Click or mnuWeek_Click has already run here, and the
            // panel shows which mode really came of it. isHidden is used because it tells the
            // panel's own state even while the whole window is not on screen.
            const bool day = pnlView->isHidden();
            mnuDay->setChecked(day);
            mnuWeek->setChecked(!day);
        });
    mnuView->addSeparator();
    mnuVHideTP = action(mnuView, "mnuVHideTP", QStringLiteral("&Hide Task Pane"), nullptr);
    mnuVHideTP->setCheckable(true);
    // The mark means hidden, while the host is told whether to show, hence the negation: a ticked
    // item passes false.
    connect(mnuVHideTP, &QAction::triggered, this, [this](bool checked) { host_.ToggleTaskPane(!checked); });

    mnuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpTops = action(mnuHelp, "mnuHelpTops", QStringLiteral("&Help Topics"), nullptr);
    connect(mnuHelpTops, &QAction::triggered, this, [] { vl::ui::ShowHelp(97); });
    mnuHelp->addSeparator();
    mnuAbout = action(mnuHelp, "mnuAbout", QStringLiteral("&About Veltrane Scheduler"), nullptr);
    connect(mnuAbout, &QAction::triggered, this, [this] {
        vl::shell::AboutDialog dlg(this);
        vl::ui::ShowModal(&dlg);
    });

    // Not part of the menu bar: it pops up on a right click in the provider list.
    mnuProviders = new QMenu(QStringLiteral("Providers"), this);
    mnuProviders->setObjectName(QStringLiteral("mnuProviders"));
    mnuProvSelectAll = action(mnuProviders, "mnuProvSelectAll", QStringLiteral("Select All"), &frmLGAppts::SelectAllProviders);
}

// The order matters: SessionIdColumnExists must be set before LoadCalendar and setmenuaccess,
// which both read it, and LoadProviders must fill List2 before LoadCalendar makes its columns from
// it.
void frmLGAppts::Load() {
    auto& s = State();
    QString fontName;
    std::int16_t fontSize = 0;
    vl::controls::ApplyInterfaceFont(this, fontName, fontSize);
    s.LGLedgerAccess = vl::core::CanUseLGLedger(s.UserId);
    lblCPT->clear();
    const int slot = vl::views::TimeIntervalOf(s.TimeUnit);
    for (ctMDay* g : {ctMDay1, ctMDay2}) {
        // A negative slot means the state's time unit has no matching interval; the grid then
        // keeps the one it has.
        if (slot >= 0) g->SetTimeInterval(slot);
        g->SetUse24Hour(s.MilitaryTime);
    }
    SessionIdColumnExists = IsVLSessionIDColThere();
    // A Ledgora database that cannot be read was told by the provider load; no second
    // message sends the user to the provider pairing.
    const bool read = LoadProviders();
    // List1 holds the providers read and List2 just the ticked ones, so an empty List1 after a
    // good read means that Ledgora gave no provider for this user.
    if (!List1.empty()) {
        LoadCalendar();
    } else if (read) {
        MsgBox(QStringLiteral("No matching or paired provider in Ledgora for current user. Unable to load schedule."),
               vl::ui::vbExclamation, QStringLiteral("Veltrane"));
    }
    // Level 2 is the lowest that may change the schedule, the same limit that setmenuaccess uses.
    if (s.SchedulerAccess <= 1) ctMDay1->SetReadOnly(true);
    setmenuaccess();
    // setChecked does not emit triggered, so setting the mark here does not toggle the task pane.
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
}

// Runs its work once. Without the flag, an Unload followed by the destructor would save twice.
void frmLGAppts::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    SaveTherapistList();
}

// Fills List1, the provider rows and the day-grid columns in one pass, first with a column for
// each provider. If there is a saved choice, resetcols then cuts the columns down to the ticked
// rows. With "12|15" saved and providers 12, 14 and 15 read, rows 1 and 3 are ticked and List2
// ends as 12, 15.
bool frmLGAppts::LoadProviders() {
    const QString saved = GetTherapistList();
    const QStringList savedIds = saved.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    ctMDay1->ClearColumns();
    ctList1->ClearRows();
    List1.clear();
    List2.clear();
    try {
        auto lg = OpenLG();
        for (const LGProvider& p : ReadLGProviders(*lg)) {
            const auto id = p.provId;
            const QString& name = p.name;
            ctMDay1->AddColumn(name);
            List1.push_back({id, name});
            List2.push_back({id, name});
            // The cells are set one by one: a ";" in a name cannot move it into another cell.
            const int row = ctList1->AddItem(QStringLiteral(";"));
            ctList1->SetCellText(row, 2, name);
            ctList1->SetRowData(row, id);
            // No saved ids means no choice was kept or it could not be read; all providers are
            // then ticked.
            const bool ticked = savedIds.isEmpty() || savedIds.contains(QString::number(id));
            ctList1->SetCellCheck(row, 1, ticked ? 1 : 0);
        }
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading Ledgora providers. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
        return false;
    }
    if (!savedIds.isEmpty()) resetcols();
    return true;
}

// A failed read is told to the user and gives an empty string, which LoadProviders takes as no
// saved choice, so the calendar still opens.
QString frmLGAppts::GetTherapistList() {
    try {
        return LoadLGTherapistList();
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading last saved therapist filter. - ") + ErrorNumberText(e) +
                   QStringLiteral("  ") + e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
    }
    return QString();
}

// Joins the ids of the ticked rows with "|", the form LoadProviders splits again, for example
// "12|15".
void frmLGAppts::SaveTherapistList() {
    QStringList ids;
    for (int row = 0; row < ctList1->ListCount(); ++row)
        if (ctList1->CellCheck(row, 1) == 1) ids << QString::number(ctList1->RowData(row));
    try {
        SaveLGTherapistList(ids.join(QLatin1Char('|')));
    } catch (const DbError& e) {
        // Leaving the view goes on; the user is told the choice was not kept.
        MsgBox(QStringLiteral("The choice of Ledgora providers could not be saved. ") + e.Description(),
               vl::ui::vbExclamation, QStringLiteral("Error"));
    }
}

// Rebuilds the columns and List2 in step: column c belongs to List2[c - 1]. Code that turns a
// column into a provider relies on this, so neither may change alone. The items are not loaded
// here; the caller does that with LoadCalendar.
void frmLGAppts::resetcols() {
    ctMDay1->ClearColumns();
    List2.clear();
    for (int row = 0; row < ctList1->ListCount(); ++row) {
        if (ctList1->CellCheck(row, 1) != 1) continue;
        const QString name = ctList1->CellText(row, 2);
        ctMDay1->AddColumn(name);
        List2.push_back({ctList1->RowData(row), name});
    }
}

// At scheduler level 2 adding and modifying are on and deleting is off; level 3 turns deleting on
// too. The commands test the same levels again, since a double click or a drag does not pass
// through the menu.
void frmLGAppts::setmenuaccess() {
    const auto& s = State();
    mnuAddAppt->setEnabled(s.SchedulerAccess >= 2);
    mnuAddEvent->setEnabled(s.SchedulerAccess >= 2);
    mnuModify->setEnabled(s.SchedulerAccess >= 2);
    mnuDelete->setEnabled(s.SchedulerAccess >= 3);
    mnuSessionNote->setEnabled(s.NoteAccess >= 2 && SessionIdColumnExists);
    mnuFReport->setEnabled(HasLGWindow(kLGReportWindow));
}

// The grid needs at least one column, so unticking the last provider puts the tick back and leaves
// the columns and items as they were.
void frmLGAppts::ctList1_CheckClick(int row, int value) {
    int ticked = 0;
    for (int r = 0; r < ctList1->ListCount(); ++r)
        if (ctList1->CellCheck(r, 1) == 1) ++ticked;
    if (ticked == 0) {
        // The last provider stays.
        ctList1->SetCellCheck(row, 1, 1);
        return;
    }
    Q_UNUSED(value);
    resetcols();
    LoadCalendar();
}

// The ticks are set in code, so the columns and items are rebuilt once afterwards, not once per
// row.
void frmLGAppts::SelectAllProviders() {
    for (int r = 0; r < ctList1->ListCount(); ++r) ctList1->SetCellCheck(r, 1, 1);
    resetcols();
    LoadCalendar();
}

}  // namespace vl::practice
