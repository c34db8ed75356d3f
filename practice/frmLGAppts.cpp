#include "practice/frmLGAppts.h"

#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PopupMenu.h"
#include "practice/frmLGAppt.h"
#include "practice/frmLGClients.h"
#include "practice/frmLGEvents.h"
#include "practice/lgappt.h"
#include "practice/lgdata.h"
#include "practice/lgevent.h"
#include "practice/lgload.h"
#include "practice/lgnote.h"
#include "practice/lgprefs.h"
#include "practice/lgwindows.h"
#include "shell/AboutDialog.h"
#include "shell/SchedulerView.h"
#include "shell/frmaopts.h"
#include "shell/frmpopts.h"
#include "views/common/GridForm.h"
#include "views/common/PrintLayout.h"

#include <QLabel>
#include <QLocale>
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

namespace {

const QString kNoRights = QStringLiteral("You do not have rights to modify appointments or events.");
const QString kSelectColumn = QStringLiteral("Select a provider by clicking in the column.");

LGLoadOptions OptionsFromState(bool sessionColumn) {
    const auto& s = State();
    LGLoadOptions o;
    o.sessionIdColumnExists = sessionColumn;
    o.schedulerAccess = s.SchedulerAccess;
    o.hidePatientNames = s.HidePatientNames;
    o.dayStart = s.DayStart;
    o.dayEnd = s.DayEnd;
    return o;
}

QString Money(double v, int decimals) {
    return QStringLiteral("$") + QLocale(QLocale::English).toString(v, 'f', decimals);
}

}  // namespace

frmLGAppts::frmLGAppts(vl::shell::ViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("frmLGAppts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    BuildMenus();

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
    SSSplitter1->setStretchFactor(1, 1);
    layout->addWidget(SSSplitter1, 1);

    ctMDay2 = new ctMDay(this);
    ctMDay2->setObjectName(QStringLiteral("ctMDay2"));
    ctMDay2->SetColumns(7);
    ctMDay2->hide();
    layout->addWidget(ctMDay2, 1);

    connect(ctList1, &vl::controls::ctList::CheckClick, this, [this](int row, int, int value) { ctList1_CheckClick(row, value); });
    connect(ctList1, &vl::controls::ctList::RightClick, this, [this](int, int) { vl::ui::ShowPopupMenu(mnuProviders); });
    connect(ctMDay1, &ctMDay::ItemClick, this, [this](int i) { Grid_ItemClick(i); });
    connect(ctMDay1, &ctMDay::Click, this, [this] { Grid_Click(); });
    for (ctMDay* g : {ctMDay1, ctMDay2}) {
        connect(g, &ctMDay::ItemDblClick, this, [this, g](int) { Grid_DblClick(g); });
        connect(g, &ctMDay::MouseUp, this, [this, g](int& b, int, int, int) { Grid_MouseUp(g, b); });
        connect(g, &ctMDay::BeforeDrag, this, [this, g](int& i) { Grid_BeforeDrag(g, i); });
        connect(g, &ctMDay::ItemMoved, this,
                [this, g](int i, const QString&, int s, int e, int c) { Grid_ItemMoved(g, i, s, e, c); });
    }
}

frmLGAppts::~frmLGAppts() {
    Unload();
    // Grid and list events must not reach a half-destroyed window.
    for (QObject* o : std::initializer_list<QObject*>{ctList1, ctMDay1, ctMDay2}) o->disconnect(this);
}

void frmLGAppts::BuildMenus() {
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
            const bool day = pnlView->isHidden();
            mnuDay->setChecked(day);
            mnuWeek->setChecked(!day);
        });
    mnuView->addSeparator();
    mnuVHideTP = action(mnuView, "mnuVHideTP", QStringLiteral("&Hide Task Pane"), nullptr);
    mnuVHideTP->setCheckable(true);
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

    mnuProviders = new QMenu(QStringLiteral("Providers"), this);
    mnuProviders->setObjectName(QStringLiteral("mnuProviders"));
    mnuProvSelectAll = action(mnuProviders, "mnuProvSelectAll", QStringLiteral("Select All"), &frmLGAppts::SelectAllProviders);
}

void frmLGAppts::Load() {
    auto& s = State();
    QString fontName;
    std::int16_t fontSize = 0;
    vl::controls::ApplyInterfaceFont(this, fontName, fontSize);
    s.LGLedgerAccess = vl::core::CanUseLGLedger(s.UserId);
    lblCPT->clear();
    const int slot = vl::views::TimeIntervalOf(s.TimeUnit);
    for (ctMDay* g : {ctMDay1, ctMDay2}) {
        if (slot >= 0) g->SetTimeInterval(slot);
        g->SetUse24Hour(s.MilitaryTime);
    }
    SessionIdColumnExists = IsVLSessionIDColThere();
    // A Ledgora database that cannot be read was told by the provider load; no second
    // message sends the user to the provider pairing.
    const bool read = LoadProviders();
    if (!List1.empty()) {
        LoadCalendar();
    } else if (read) {
        MsgBox(QStringLiteral("No matching or paired provider in Ledgora for current user. Unable to load schedule."),
               vl::ui::vbExclamation, QStringLiteral("Veltrane"));
    }
    if (s.SchedulerAccess <= 1) ctMDay1->SetReadOnly(true);
    setmenuaccess();
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
}

void frmLGAppts::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    SaveTherapistList();
}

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

void frmLGAppts::setmenuaccess() {
    const auto& s = State();
    mnuAddAppt->setEnabled(s.SchedulerAccess >= 2);
    mnuAddEvent->setEnabled(s.SchedulerAccess >= 2);
    mnuModify->setEnabled(s.SchedulerAccess >= 2);
    mnuDelete->setEnabled(s.SchedulerAccess >= 3);
    mnuSessionNote->setEnabled(s.NoteAccess >= 2 && SessionIdColumnExists);
    mnuFReport->setEnabled(HasLGWindow(kLGReportWindow));
}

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

void frmLGAppts::SelectAllProviders() {
    for (int r = 0; r < ctList1->ListCount(); ++r) ctList1->SetCellCheck(r, 1, 1);
    resetcols();
    LoadCalendar();
}

void frmLGAppts::LoadCalendar() {
    const QDate day = host_.CurrentDate();
    ctMDay1->SetShownDate(day);
    QList<LGColumn> columns;
    for (std::size_t i = 0; i < List2.size(); ++i) columns.push_back({List2[i].provId, static_cast<int>(i) + 1});
    const LGLoadOptions options = OptionsFromState(SessionIdColumnExists);
    try {
        auto lg = OpenLG();
        LoadLGItems(*lg, *ctMDay1, columns, day, day, options);
    } catch (const DbError& e) {
        ctMDay1->ClearItems();
        MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
    ClearPanel();
}

void frmLGAppts::LoadWeekView(std::int32_t provId) {
    weekProvider_ = provId;
    std::unique_ptr<vl::db::Connection> lg;
    try {
        lg = OpenLG();
    } catch (const DbError& e) {
        // The week keeps what it showed.
        MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
        return;
    }
    ctMDay2->SetShownDate(host_.CurrentDate());
    ctMDay2->SetWeekStart(1);
    const QDate first = ctMDay2->ShownDate();
    try {
        LoadLGItems(*lg, *ctMDay2, {LGColumn{provId, 0}}, first, first.addDays(6), OptionsFromState(SessionIdColumnExists));
    } catch (const DbError& e) {
        ctMDay2->ClearItems();
        MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
}

bool frmLGAppts::ColumnInRange(int column) const {
    return column >= 1 && column <= static_cast<int>(List2.size());
}

std::int32_t frmLGAppts::SelectedColumnProvider(bool tell) const {
    const int c = ctMDay1->SelColumn();
    if (!ColumnInRange(c)) {
        if (tell) MsgBox(kSelectColumn, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
        return 0;
    }
    return List2[static_cast<std::size_t>(c - 1)].provId;
}

bool frmLGAppts::DayMode() const {
    return mnuDay->isChecked();
}

void frmLGAppts::mnuWeek_Click() {
    const int c = ctMDay1->SelColumn();
    if (!ColumnInRange(c)) {
        MsgBox(kSelectColumn, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
        mnuWeek->setChecked(!DayMode() && !pnlView->isHidden());
        return;
    }
    const ProviderRow& p = List2[static_cast<std::size_t>(c - 1)];
    pnlView->setText(QStringLiteral(" Week Schedule for: ") + p.name);
    SSSplitter1->hide();
    ctMDay2->show();
    pnlView->show();
    mnuDay->setChecked(false);
    mnuWeek->setChecked(true);
    mnuAShow->setText(QStringLiteral("&Show Day View"));
    LoadWeekView(p.provId);
}

void frmLGAppts::mnuDay_Click() {
    mnuAShow->setText(QStringLiteral("&Show Week View"));
    SSSplitter1->show();
    ctMDay2->hide();
    pnlView->hide();
    mnuDay->setChecked(true);
    mnuWeek->setChecked(false);
}

void frmLGAppts::mnuAShow_Click() {
    if (mnuAShow->text() == QLatin1String("&Show Week View"))
        mnuWeek_Click();
    else
        mnuDay_Click();
}

ctMDay* frmLGAppts::ShownGrid() const {
    return DayMode() ? ctMDay1 : ctMDay2;
}

void frmLGAppts::ReloadWeekForSelectedColumn() {
    if (const std::int32_t p = SelectedColumnProvider(false)) LoadWeekView(p);
}

void frmLGAppts::ReloadAfterChange() {
    LoadCalendar();
    if (!DayMode()) ReloadWeekForSelectedColumn();
}

// ---- information panel ----

void frmLGAppts::AddPanelRow(const QString& label, const QString& value) {
    // A ";" inside a stored value must not move the value into another cell.
    const int row = ctListInfo->AddItem(QStringLiteral(";"));
    ctListInfo->SetCellText(row, 1, label);
    ctListInfo->SetCellText(row, 2, value);
}

void frmLGAppts::EditLabels(int) {
    ctListInfo->ClearRows();
    txtnote->clear();
}

void frmLGAppts::ClearPanel() {
    EditLabels(1);
    lblCPT->clear();
    ctListInfo->ClearRows();
    AddPanelRow(QStringLiteral("Appointment"), QStringLiteral("No Appointment Selected"));
    txtnote->clear();
}

void frmLGAppts::setclientdetails(std::int32_t ctrnId) {
    const bool hidden = State().HidePatientNames;
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT c.*, t.ctrnNotes, t.CtrnCallStatus, t.appt_status FROM Clients c "
                           "JOIN ClientTransactions t ON t.ClntID = c.ClntId WHERE t.CtrnId = ?"),
            {ctrnId});
        int status = -1;
        if (rs.RecordCount() > 0) {
            const auto clientId = static_cast<std::int32_t>(rs.Int("ClntId"));
            // While names are hidden the panel leaves out who the client is and how to reach them.
            if (!hidden) {
                QString name = rs.Text("clntMr") + QLatin1Char(' ') + rs.Text("ClntFirstName") + QLatin1Char(' ');
                if (!rs.Text("clntmiddleinitial").isEmpty()) name += rs.Text("clntmiddleinitial") + QLatin1Char(' ');
                name += rs.Text("clntlastname") + QLatin1Char(' ') + rs.Text("clntsuffix");
                AddPanelRow(QStringLiteral("Name"), name);
                AddPanelRow(QStringLiteral("Address"), rs.Text("clntaddressone"));
                if (!rs.Text("clntaddresstwo").isEmpty()) AddPanelRow(QString(), rs.Text("clntaddresstwo"));
                AddPanelRow(QString(), rs.Text("clntcity") + QStringLiteral(", ") + rs.Text("clntstate") +
                                           QStringLiteral("  ") + rs.Text("clntzipcode"));
                auto phone = [&](const char* number, const char* ext) {
                    QString v = rs.Text(QString::fromLatin1(number));
                    if (!rs.Text(QString::fromLatin1(ext)).isEmpty()) v += QStringLiteral(" x:") + rs.Text(QString::fromLatin1(ext));
                    return v;
                };
                AddPanelRow(QStringLiteral("Home Phone"), phone("clntHomePhone", "clnthomeext"));
                AddPanelRow(QStringLiteral("Work Phone"), phone("clntworkphone", "clntworkext"));
                AddPanelRow(QStringLiteral("E-Mail"), rs.Text("clntemailaddress"));
            }
            if (!rs.Field("clntusualfee").isNull())
                LoadCoPayDetails(*lg, clientId, rs.Field("clntusualfee").toNumber(),
                                 rs.Field("ClntFeeAdjustment").isNull() ? 0.0 : rs.Field("ClntFeeAdjustment").toNumber());
            // The balance is ledger information: only users with the ledger right see it.
            if (State().LGLedgerAccess && !rs.Field("clntcurrentbalance").isNull())
                AddPanelRow(QStringLiteral("Balance"), Money(rs.Field("clntcurrentbalance").toNumber(), 0));
            const QString call = rs.Text("CtrnCallStatus").trimmed();
            if (!call.isEmpty()) AddPanelRow(QStringLiteral("Courtesy Call Status"), vl::core::GetCallDescription(call));
            txtnote->setPlainText(QStringLiteral("Note: ") + rs.Text("ctrnNotes"));
            status = rs.Field("appt_status").isNull() ? 0 : static_cast<int>(rs.Int("appt_status"));

            vl::db::Recordset ins = lg->Query(
                QStringLiteral("SELECT i.insrname, p.cpoltype FROM InsuranceCompanies i "
                               "JOIN ClientInsurancePolicies p ON p.insrid = i.insrid "
                               "WHERE p.clntid = ? AND p.cpolactiveind = 1 ORDER BY p.cpoltype, i.insrname"),
                {clientId});
            for (; !ins.Eof(); ins.MoveNext())
                AddPanelRow(ins.Text("cpoltype").trimmed() == QLatin1String("P") ? QStringLiteral("Insurance (P)")
                                                                                 : QStringLiteral("Insurance (S)"),
                            ins.Text("insrname"));
        }
        vl::db::Recordset svc = lg->Query(
            QStringLiteral("SELECT tc.TranName, tc.TranDescription FROM TransactionCodes tc "
                           "JOIN ClientTransactions t ON t.TranID = tc.TranId WHERE t.CtrnId = ?"),
            {ctrnId});
        if (svc.RecordCount() > 0) {
            const QString service = svc.Text("TranName") + QLatin1Char(' ') + svc.Text("TranDescription");
            lblCPT->setText(service);
            AddPanelRow(QStringLiteral("Service"), service);
        }
        static const char* const kStatus[] = {"Not Seen", "Not Seen", "Cancelled", "Missed", "Arrived", "Seen"};
        if (status >= 0 && status <= 5) AddPanelRow(QStringLiteral("Appointment Status"), QString::fromLatin1(kStatus[status]));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error occurred getting Client Info. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
    }
}

void frmLGAppts::LoadCoPayDetails(vl::db::Connection& lg, std::int32_t clientId, double usualFee, double feeAdjustment) {
    const double base = usualFee - feeAdjustment;
    auto share = [base](const vl::db::Recordset& rs, bool* has) {
        const vl::db::Value& pct = rs.Field("cdispercentdue");
        const vl::db::Value& fixed = rs.Field("cdisfixedamount");
        *has = true;
        if (!pct.isNull() && pct.toNumber() > 0) return pct.toNumber() / 100.0 * base;
        if (!fixed.isNull()) return fixed.toNumber();
        *has = false;
        return 0.0;
    };
    try {
        double total = 0;
        vl::db::Recordset own = lg.Query(
            QStringLiteral("SELECT cdispercentdue, cdisfixedamount FROM ClientChargeDistributions "
                           "WHERE CDisType = 0 AND ClntID = ? ORDER BY CDisId"),
            {clientId});
        double client = 0;
        bool has = false;
        if (own.RecordCount() > 0) client = share(own, &has);
        AddPanelRow(QStringLiteral("Co-Pay"), QStringLiteral("Client: ") + Money(has ? client : 0.0, 2));
        total = has ? client : 0.0;
        vl::db::Recordset parties = lg.Query(
            QStringLiteral("SELECT d.cdispercentdue, d.cdisfixedamount, p.PartMr, p.PartFirstName, p.PartMiddleInitial, "
                           "p.PartLastName, p.PartSuffix FROM ClientChargeDistributions d "
                           "JOIN ClientParties p ON p.PartId = d.PartId WHERE p.clntid = ? ORDER BY d.CDisId"),
            {clientId});
        for (; !parties.Eof(); parties.MoveNext()) {
            bool partyHas = false;
            const double v = share(parties, &partyHas);
            total += v;
            const QString who = QStringList{parties.Text("PartMr"), parties.Text("PartFirstName"),
                                            parties.Text("PartMiddleInitial"), parties.Text("PartLastName"),
                                            parties.Text("PartSuffix")}
                                    .join(QLatin1Char(' '));
            AddPanelRow(QStringLiteral("Co-Pay"), who + QStringLiteral(": ") + Money(v, 2));
        }
        AddPanelRow(QStringLiteral("Co-Pay Total"), Money(total, 0).remove(QLatin1Char(',')));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error occurred getting CoPay Details. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
    }
}

void frmLGAppts::SetEventDetails(std::int32_t eventId) {
    const int sel = ctMDay1->SelectedItem();
    AddPanelRow(QStringLiteral("Event"), sel > 0 ? ctMDay1->ItemText(sel) : QString());
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT p.ProvLastName, p.ProvFirstName, e.CEveAllProvidersInd, e.CEveAllDayInd "
                           "FROM CalendarEvents e JOIN CalendarProviderEvents cp ON cp.CEveId = e.CEveId "
                           "JOIN Providers p ON p.ProvId = cp.ProvId WHERE e.CEveId = ? "
                           "ORDER BY lower(p.ProvLastName), lower(p.ProvFirstName)"),
            {eventId});
        if (rs.RecordCount() > 0) {
            // The row reports the event's own all-day mark under its label.
            const QString allDay = rs.Int("CEveAllDayInd") == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
            AddPanelRow(QStringLiteral("All Day?"), allDay);
            lblCPT->setText(allDay);
            if (rs.Int("CEveAllProvidersInd") > 0) {
                AddPanelRow(QStringLiteral("Providers"), QStringLiteral("All Providers"));
            } else {
                bool firstRow = true;
                for (; !rs.Eof(); rs.MoveNext()) {
                    AddPanelRow(firstRow ? QStringLiteral("Providers") : QString(),
                                LastFirst(rs.Text("ProvLastName"), rs.Text("ProvFirstName")));
                    firstRow = false;
                }
            }
        }
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error Occurred getting event info. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
    }
}

// ---- grid interaction ----

void frmLGAppts::Grid_ItemClick(int index) {
    if (!ctMDay1->ItemExists(index)) return;
    const LGItemKind kind = KindOfColor(ctMDay1->ItemColor(index));
    EditLabels(kind == LGItemKind::Event ? 2 : 1);
    const std::int32_t id = ParseLGKey(ctMDay1->ItemData(index));
    if (id <= 0) return;
    if (kind == LGItemKind::Event)
        SetEventDetails(id);
    else if (IsAppointmentKind(kind))
        setclientdetails(id);
}

void frmLGAppts::Grid_Click() {
    if (ctMDay1->SelectedItem() < 1) ClearPanel();
}

void frmLGAppts::Grid_DblClick(ctMDay* grid) {
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        return;
    }
    Q_UNUSED(grid);
    mnuModify_Click();
}

void frmLGAppts::Grid_MouseUp(ctMDay* grid, int button) {
    if (button != 2) return;
    // The right button selects as the left one does: the panel names the entry the menu's
    // commands then act on, or nothing.
    if (grid == ctMDay1) {
        const int i = grid->SelectedItem();
        if (i >= 1)
            Grid_ItemClick(i);
        else
            ClearPanel();
    }
    vl::ui::ShowPopupMenu(mnuAppointments);
}

void frmLGAppts::Grid_BeforeDrag(ctMDay* grid, int index) {
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        grid->CancelDrag();
        return;
    }
    dragColumn_ = grid->ItemExists(index) ? grid->ItemColumn(index) : 0;
    dragDate_ = QDate();
    if (!grid->ItemExists(index)) return;
    dragDate_ = grid == ctMDay2 ? grid->ShownDate().addDays(std::max(dragColumn_, 1) - 1) : grid->ShownDate();
    dragStart_ = grid->ItemStart(index);
    dragEnd_ = grid->ItemEnd(index);
}

void frmLGAppts::Grid_ItemMoved(ctMDay* grid, int index, int newStart, int newEnd, int newColumn) {
    if (!grid->ItemExists(index)) return;
    if (KindOfColor(grid->ItemColor(index)) != LGItemKind::Scheduled) return;
    if (grid->ItemStatusIcon(index) == kLGRecurringIcon) return;
    const std::int32_t ctrnId = ParseLGKey(grid->ItemData(index));
    if (ctrnId <= 0) return;
    const bool week = grid == ctMDay2;
    if (newStart < 0 || newStart > 1439 || newEnd > 1440 || newEnd <= newStart) {
        MsgBox(QStringLiteral("An appointment must start and end within one day."), vl::ui::vbExclamation);
        ReloadAfterChange();
        return;
    }

    // In the day grid a move across columns replaces only the provider whose column was
    // left; a move inside a column, and any move in the week grid, keeps the providers.
    std::int32_t leftProv = 0, newProv = 0;
    QDate date = grid->ShownDate();
    if (week) {
        const int dayColumn = newColumn >= 1 ? newColumn : 1;
        date = grid->ShownDate().addDays(dayColumn - 1);
    } else {
        if (!ColumnInRange(newColumn) || !ColumnInRange(dragColumn_)) {
            MsgBox(kSelectColumn, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
            LoadCalendar();
            return;
        }
        if (newColumn != dragColumn_) {
            leftProv = List2[static_cast<std::size_t>(dragColumn_ - 1)].provId;
            newProv = List2[static_cast<std::size_t>(newColumn - 1)].provId;
        }
    }

    LGApptMove move;
    move.date = date;
    move.start = newStart;
    move.end = newEnd;
    move.leftProv = leftProv;
    move.newProv = newProv;
    move.shownDate = dragDate_;
    move.shownStart = dragStart_;
    move.shownEnd = dragEnd_;
    move.shownProv = week || !ColumnInRange(dragColumn_) ? 0 : List2[static_cast<std::size_t>(dragColumn_ - 1)].provId;
    move.user = State().LGProviderId;
    QString failure;
    LGWriteOutcome outcome = LGWriteOutcome::Written;
    try {
        if (leftProv != 0 && grid->ItemNoteIcon(index) == 1) {
            auto lg = OpenLG();
            if (GetProviderForAppt(*lg, ctrnId) == leftProv)
                MsgBox(QStringLiteral("This appointment has a corresponding note in Veltrane.\r\n\r\n"
                                      "The change you made to the provider will not be reflected in the note."),
                       vl::ui::vbExclamation, QStringLiteral("Veltrane-Ledgora"));
        }
        outcome = MoveLGAppointment(ctrnId, move);
    } catch (const DbError& e) {
        failure = QStringLiteral("Error updating appointment in Ledgora. Error ") + e.Description();
    }
    if (outcome == LGWriteOutcome::Changed)
        failure = QStringLiteral("Another user has changed this appointment in Ledgora since it was shown. It was not moved: "
                                 "the calendar now shows it as it is stored.");
    else if (outcome == LGWriteOutcome::Gone)
        failure = QStringLiteral("This appointment was charged or deleted in Ledgora by another user, so it was not "
                                 "changed. The calendar now shows it as it is stored.");
    if (!failure.isEmpty() || outcome == LGWriteOutcome::Refused) {
        // A refusal was told by the writer; the grid shows the stored place again.
        if (!failure.isEmpty()) MsgBox(failure, vl::ui::vbExclamation);
        if (week) LoadWeekView(weekProvider_);
        LoadCalendar();
    }
}

// ---- commands ----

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
    const std::int32_t prov = SelectedColumnProvider();
    if (prov == 0) return;
    SelectedClientId = 0;
    SelectedClientName.clear();
    {
        frmLGClients picker(*this);
        picker.SelectedProvId = prov;
        picker.lblProvider->setText(QStringLiteral("Provider: ") + List2[static_cast<std::size_t>(ctMDay1->SelColumn() - 1)].name);
        picker.Load();
        vl::ui::ShowModal(&picker);
    }
    if (SelectedClientId <= 0) return;
    {
        frmLGAppt dlg(*this);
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
    if (i < 1 || !grid->ItemExists(i)) {
        MsgBox(QStringLiteral("No appointment selected."), vl::ui::vbInformation);
        return;
    }
    ModifyItem(grid, i);
}

void frmLGAppts::ModifyItem(ctMDay* grid, int i) {
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        return;
    }
    const bool recurring = grid->ItemStatusIcon(i) == kLGRecurringIcon;
    const std::int32_t id = ParseLGKey(grid->ItemData(i));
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
    case LGEventDeletion::Whole:
    case LGEventDeletion::Attendee: break;
    }
    if (!told.isEmpty()) MsgBox(told, vl::ui::vbInformation);
    return true;
}

void frmLGAppts::mnuSessionNote_Click() {
    RunSessionNote(*this);
}

void frmLGAppts::mnuFReport_Click() {
    vl::ui::BusyPointer busy;
    State().ReportKind = 8;
    OpenLGWindow(kLGReportWindow);
}

void frmLGAppts::SetUpPrint() {
    const auto& s = State();
    const vl::views::PrintLayout layout = vl::views::ReadPrintLayout(s.SchedulerIni);
    const bool day = DayMode();
    ctMDay& g = day ? *ctMDay1 : *ctMDay2;
    g.SetPrintTaskbar(layout.taskbar);
    if (!day) g.SetPrintDayFormat(QStringLiteral("D m/n"));
    g.SetPrintTitleFont(layout.titleFont);
    g.SetPrintTitleAlign(layout.titleAlign);
    g.SetPrintTimeFont(layout.timeFont);
    g.SetPrintTextFont(layout.timeFont);
    g.SetPrintTitle(QStringLiteral("Schedule - Ledgora"));
    g.SetPrintSubtitle(QLocale(QLocale::English).toString(host_.CurrentDate(), QStringLiteral("dddd  MMMM d, yyyy")));
    // The printout covers every loaded item, as the grid does.
    int from = s.DayStart * 60, to = s.DayEnd * 60;
    for (int i = 1; i <= g.ItemCount(); ++i) {
        if (!g.ItemExists(i)) continue;
        from = std::min(from, g.ItemStart(i));
        to = std::max(to, g.ItemEnd(i));
    }
    g.SetPrintStart(from);
    g.SetPrintEnd(to);
    g.SetPrintColumnsPerPage(layout.allViewCols);
    g.SetPrintStartIndex(1);
    g.SetPrintFlag(false);
    g.SetPrintTimeUnits(layout.timeUnits);
}

void frmLGAppts::printS() {
    vl::ui::BusyPointer busy;
    const bool day = DayMode();
    ctMDay& g = day ? *ctMDay1 : *ctMDay2;
    SetUpPrint();
    if (!day && g.PrintColumnsPerPage() == 7)
        MsgBox(QStringLiteral("To print in Landscape mode, select Printer Properties from Print dialog window."),
               vl::ui::vbInformation, QStringLiteral("Veltrane"));
    // A printer failure is told by the print engine; a cancelled dialog prints nothing.
    g.PrintSchedule();
    g.SetPrintTaskbar(true);
    if (!day) g.SetPrintDayFormat(QStringLiteral("D M n"));
}

}  // namespace vl::practice
