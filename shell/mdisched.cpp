/*
 * Runs the scheduler's main window from start-up to shutdown: Load finds the folders and ini
 * files, connects, signs the user in and reads the settings, and from then on the window hosts one
 * view at a time. The signed-in user, the shown provider and the active view live in the shared
 * State(), which the dialogs write and the methods here read back. changeview replaces the view
 * and its menus, while date changes end in ReloadView, which sets the calendar, the remembered day
 * and the status text before the view loads. BuildWindow must run before Load, and at shutdown the
 * view goes before the database connection closes.
 */
#include "shell/mdisched.h"

#include "core/lglink.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"
#include "platform/win/MachinePolicy.h"
#include "shell/AboutDialog.h"
#include "shell/ProgramInfo.h"
#include "shell/TaskPane.h"
#include "shell/frmCheckedIn.h"
#include "shell/frmaopts.h"
#include "shell/frmcleg.h"
#include "shell/frmpopts.h"
#include "shell/frmsltpv.h"
#include "shell/frmvlspl.h"
#include "shell/signin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

namespace vl::shell {

using namespace vl::ui;
using vl::core::SchedulerState;
using vl::core::State;

namespace {

const QString kNoProvider =
    QStringLiteral("No Provider name associated with this UID. See your System Administrator.");
const QString kNoSchedulerAccess = QStringLiteral(
    "The User associated with this logon does not have access to the Scheduler. Please see your system "
    "administrator.");

// The fixed texts and keys of one view. `item` and `group` are its keys in the task pane; `back`
// and `forward` are the tooltips of the two day buttons.
struct ViewInfo {
    const char* caption;
    const char* item;
    const char* group;
    const char* back;
    const char* forward;
    const char* menuText;
};

// The order is a contract: row i belongs to ViewKind i + 1 and to CurrentView i + 1, where 0 means
// no view yet. The month view is row 2 and CurrentView 3. The menu names, icons, button states and
// menu table below use the same order, so a new view must be added to each of them at the same
// place.
const ViewInfo kViews[6] = {
    {"Day View", "DAY", "VLVIEWS", "Previous Day", "Next Day", "&Day View"},
    {"Week View", "WEEK", "VLVIEWS", "Previous Week", "Next Week", "&Week View"},
    {"Month View", "MONTH", "VLVIEWS", "Previous Month", "Next Month", "&Month View"},
    {"All Providers View", "ALL", "VLVIEWS", "Previous Day", "Next Day", "&All Providers View"},
    {"Room Scheduler", "ROOM", "VLVIEWS", "Previous Day", "Next Day", "&Room Scheduler"},
    {"Ledgora Schedule", "LG", "LGVIEWS", "Previous Day", "Next Day", "&Ledgora Calendar"},
};

// The caller still has to put the button on the bar; the parent given here only owns it and
// supplies the style for the icon. Without a text the button shows its icon alone.
QToolButton* ToolButton(QWidget* parent, const QString& name, const QString& toolTip, QStyle::StandardPixmap icon,
                        const QString& text = QString()) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    b->setIcon(parent->style()->standardIcon(icon));
    if (!text.isEmpty()) {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    return b;
}

// A whole number of the text; 0 when it is none (a preference like "8" or "13").
int NumberOf(const QString& text) {
    // " 13 " gives 13, while "8.5", "abc" and an empty text give 0, so a caller cannot tell a
    // stored 0 from a missing value.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

StatusPanel::StatusPanel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMargin(2);
}

// A click is the release of the left button over a panel that took the press; the label's own
// handling runs first.
void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit Click();
}

// Only builds the window. Start-up is left to Load, which can report failure where a constructor
// could not.
mdisched::mdisched(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mdisched"));
    SetProgramTitle(QString::fromLatin1(kProgramTitle));
    setWindowTitle(QStringLiteral("Veltrane Scheduler"));
    BuildWindow();
}

// The view goes first, because it was created with a reference to this window. The checked-in list
// is created without naming this window as its parent, so it is deleted here by hand.
mdisched::~mdisched() {
    UnloadView();
    if (checkedIn_) delete checkedIn_.data();
    // A focused date box ends its entry as the window goes: not on the half-destroyed window.
    vl::controls::DetachChildren(this);
}

void mdisched::BuildWindow() {
    // Menus.
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFPrefs = mnuFile->addAction(QStringLiteral("&Preferences..."), this, [this] { mnuFPrefs_Click(); });
    mnuFPrefs->setObjectName(QStringLiteral("mnuFPrefs"));
    mnuFPrintO = mnuFile->addAction(QStringLiteral("Print &Options..."), this, [this] { mnuFPrintO_Click(); });
    mnuFPrintO->setObjectName(QStringLiteral("mnuFPrintO"));
    mnuFile->addSeparator();
    mnuFExit = mnuFile->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    mnuFExit->setObjectName(QStringLiteral("mnuFExit"));
    mnuAppts = menuBar()->addMenu(QStringLiteral("&Appointments"));
    mnuAppts->setObjectName(QStringLiteral("mnuAppts"));
    mnuToDo = menuBar()->addMenu(QStringLiteral("&To Do"));
    mnuToDo->setObjectName(QStringLiteral("mnuToDo"));
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    static const char* const viewMenuNames[6] = {"mnuVDay", "mnuVWeek", "mnuVMonth", "mnuVAll", "mnuVRooms", "mnuVLG"};
    for (int i = 0; i < 6; ++i) {
        // The index is captured by value, since the loop variable is gone when the user picks the
        // item.
        mnuViewItem[i] = mnuView->addAction(QString::fromLatin1(kViews[i].menuText), this, [this, i] { changeview(i); });
        mnuViewItem[i]->setObjectName(QString::fromLatin1(viewMenuNames[i]));
        mnuViewItem[i]->setCheckable(true);
    }
    mnuView->addSeparator();
    mnuVHideTP = mnuView->addAction(QStringLiteral("Hide &Task Pane"));
    mnuVHideTP->setObjectName(QStringLiteral("mnuVHideTP"));
    mnuVHideTP->setCheckable(true);
    // Bound to triggered, not toggled: ToggleTaskPane sets the check mark itself, and setChecked
    // sends no triggered, so the two do not call each other in a circle. A checked item means
    // hidden, hence the negation.
    connect(mnuVHideTP, &QAction::triggered, this, [this](bool checked) { ToggleTaskPane(!checked); });
    mnuVLegend = mnuView->addAction(QStringLiteral("Color &Legend..."), this, [this] { mnuVLegend_Click(); });
    mnuVLegend->setObjectName(QStringLiteral("mnuVLegend"));
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHAbout = mnuHelp->addAction(QStringLiteral("&About Veltrane Scheduler..."), this, [this] { mnuHAbout_Click(); });
    mnuHAbout->setObjectName(QStringLiteral("mnuHAbout"));

    // Toolbar and navigation strip.
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    cmdtoday = ToolButton(bar, QStringLiteral("cmdtoday"), QStringLiteral("Go to Today"), QStyle::SP_DialogResetButton, QStringLiteral("Today"));
    cmdadd = ToolButton(bar, QStringLiteral("cmdadd"), QStringLiteral("Add Appointment"), QStyle::SP_FileDialogNewFolder, QStringLiteral("Add"));
    cmdfind = ToolButton(bar, QStringLiteral("cmdfind"), QStringLiteral("Find"), QStyle::SP_FileDialogContentsView, QStringLiteral("Find"));
    cmdprint = ToolButton(bar, QStringLiteral("cmdprint"), QStringLiteral("Print"), QStyle::SP_DialogSaveButton, QStringLiteral("Print"));
    cmdCheckedin = ToolButton(bar, QStringLiteral("cmdCheckedin"), QStringLiteral("Checked-In"), QStyle::SP_DialogApplyButton, QStringLiteral("Checked-In"));
    btnHidePats = ToolButton(bar, QStringLiteral("btnHidePats"), QStringLiteral("Hide Patient Names"), QStyle::SP_DialogNoButton, QStringLiteral("Hide Names"));
    btnHidePats->setCheckable(true);
    for (QToolButton* b : {cmdtoday, cmdadd, cmdfind, cmdprint, cmdCheckedin, btnHidePats}) {
        QAction* a = bar->addWidget(b);
        // A widget on a toolbar is shown and hidden through the action that addWidget returns, so
        // this one is kept for SetAddButtonVisible.
        if (b == cmdadd) cmdaddAction_ = a;
    }
    bar->addSeparator();
    btnNav[0] = ToolButton(bar, QStringLiteral("btnNav(0)"), QStringLiteral("Back"), QStyle::SP_ArrowBack);
    btnNav[1] = ToolButton(bar, QStringLiteral("btnNav(1)"), QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    cmdday[0] = ToolButton(bar, QStringLiteral("cmdday(0)"), QStringLiteral("Previous Day"), QStyle::SP_MediaSeekBackward);
    cmdday[1] = ToolButton(bar, QStringLiteral("cmdday(1)"), QStringLiteral("Next Day"), QStyle::SP_MediaSeekForward);
    txtdate = new vl::controls::ctDEdit(vl::controls::ctDEdit::Kind::Date, bar);
    txtdate->setObjectName(QStringLiteral("txtdate"));
    txtdate->setMinimumWidth(120);
    txtdate->setMaximumWidth(160);
    bar->addWidget(btnNav[0]);
    bar->addWidget(btnNav[1]);
    bar->addSeparator();
    bar->addWidget(cmdday[0]);
    bar->addWidget(txtdate);
    bar->addWidget(cmdday[1]);

    connect(txtdate, &vl::controls::ctDEdit::EntryDone, this, [this] { txtdate_EntryDone(); });
    connect(txtdate, &vl::controls::ctDEdit::InvalidEntry, this, [this](int reason) { txtdate_InvalidEntry(reason); });
    connect(txtdate, &vl::controls::ctDEdit::Spin, this, [this](int direction) { txtdate_Spin(direction); });
    connect(txtdate, &vl::controls::ctDEdit::DropDown, this, [this] { txtdate_DropDown(); });
    connect(cmdtoday, &QToolButton::clicked, this, [this] { cmdtoday_Click(); });
    connect(cmdadd, &QToolButton::clicked, this, [this] { cmdadd_Click(); });
    connect(cmdfind, &QToolButton::clicked, this, [this] { cmdfind_Click(); });
    connect(cmdprint, &QToolButton::clicked, this, [this] { cmdprint_Click(); });
    connect(cmdCheckedin, &QToolButton::clicked, this, [this] { cmdCheckedin_Click(); });
    connect(btnHidePats, &QToolButton::clicked, this, [this] { btnHidePats_Click(); });
    // Both pairs of arrows do the same: index 0 goes back and 1 forward, by the step of the active
    // view.
    for (int i = 0; i < 2; ++i) {
        connect(btnNav[i], &QToolButton::clicked, this, [this, i] { cycledate(i); });
        connect(cmdday[i], &QToolButton::clicked, this, [this, i] { cycledate(i); });
    }

    // Task pane beside the hosted view.
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splMain"));
    auto* scroll = new QScrollArea(splitter);
    scroll->setObjectName(QStringLiteral("TaskPaneArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    TaskPane1 = new TaskPane(scroll);
    scroll->setWidget(TaskPane1);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(250);
    scroll->setMaximumWidth(320);
    ctDate1 = new vl::controls::ctDate(this);
    ctDate1->setObjectName(QStringLiteral("ctDate1"));
    // Stays hidden until InitTaskPane places it in the task pane.
    ctDate1->hide();
    connect(ctDate1, &vl::controls::ctDate::DatePicked, this, [this] { ctDate1_DatePicked(); });
    connect(TaskPane1, &TaskPane::ItemClick, this, [this](const QString& key) { TaskPane1_ItemClick(key); });
    host_ = new QStackedWidget(splitter);
    host_->setObjectName(QStringLiteral("ViewHost"));
    splitter->addWidget(scroll);
    splitter->addWidget(host_);
    // Extra width goes to the view; the pane stays between 250 and 320 pixels.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    // The pane stays out of sight until InitTaskPane has filled it, which happens after sign-in.
    TaskPane1->setVisible(false);
    scroll->setVisible(false);

    // Status line.
    SSPanel2 = new StatusPanel(QStringLiteral("SSPanel2"), this);
    pnluser = new StatusPanel(QStringLiteral("pnluser"), this);
    pnlsched = new StatusPanel(QStringLiteral("pnlsched"), this);
    pnlaccess = new StatusPanel(QStringLiteral("pnlaccess"), this);
    SSPanel4 = new StatusPanel(QStringLiteral("SSPanel4"), this);
    pnlsdb = new StatusPanel(QStringLiteral("pnlsdb"), this);
    statusBar()->addWidget(SSPanel2);
    statusBar()->addWidget(pnluser);
    statusBar()->addWidget(pnlsched);
    statusBar()->addWidget(pnlaccess, 1);
    statusBar()->addPermanentWidget(SSPanel4);
    statusBar()->addPermanentWidget(pnlsdb);
    connect(pnlsched, &StatusPanel::Click, this, [this] { pnlsched_Click(); });

    // Runs once now, with an empty pane, and again when InitTaskPane has added the groups, because
    // the result depends on them.
    UpdateViewAvailability();
}

// Brings the View menu and the task pane into line with what can be opened. Visible and enabled
// are separate: a view that is not available stays in the menu, greyed, while one the user has no
// right to, or whose link is off, is not shown.
void mdisched::UpdateViewAvailability() {
    for (int i = 0; i < 6; ++i) {
        const bool available = IsViewAvailable(static_cast<ViewKind>(i + 1));
        mnuViewItem[i]->setEnabled(available && (i != 5 || TaskPane1->HasGroup(QStringLiteral("LGVIEWS"))));
        // The Ledgora calendar is offered only while the link is on (its task-pane group).
        const bool shown = i == 3   ? State().AllProvidersAccess == 1
                           : i == 5 ? TaskPane1->HasGroup(QStringLiteral("LGVIEWS"))
                                    : true;
        // The all-providers view needs level 1 exactly, whereas the provider picker opens for any
        // level above 0.
        mnuViewItem[i]->setVisible(shown);
        TaskPane1->SetItemEnabled(QString::fromLatin1(kViews[i].item), available);
    }
}

// ---------------------------------------------------------------------------------------
// Start-up

bool mdisched::Load(const QString& commandLine) {
    // Returns false when the program cannot go on: an ini file is missing or the sign-in did not
    // succeed. A failed database connection is reported but does not end the method by itself. The
    // steps build on each other: folders give the ini paths, these give the connection, the
    // sign-in gives the provider, and the provider decides on the Ledgora link and the first view.
    SchedulerState& s = State();
    vl::controls::FormPosition(this, QStringLiteral("GET"));

    const vl::win::DataFolders folders = vl::win::GetDataFolders();
    s.ProgramFolder = vl::win::ProgramFolder();
    if (folders.separateFolders) {
        s.ConfigFolder = folders.configFolder;
        s.DataFolder = folders.dataFolder;
        s.ScratchFolder = folders.scratchFolder;
    } else {
        // Without separate folders everything lies beside the program, the two ini files included.
        s.ConfigFolder = s.DataFolder = s.ScratchFolder = s.ProgramFolder;
    }
    SetHelpFile(s.ProgramFolder + QStringLiteral("/Veltrane.chm"));
    s.WinXPOrLater = vl::controls::IsWinXPOrLater();
    s.ProductIni = s.ConfigFolder + QStringLiteral("/veltrane.ini");
    s.WindowsUser = vl::core::GetWindowsUserName();
    s.ComputerName = vl::core::GetComputerName();
    s.DateOrder = static_cast<std::int16_t>(vl::core::GetSystemDateOrder());
    // The date box needs the system's day, month and year order before anything is typed into it.
    txtdate->SetEntryDateOrder(s.DateOrder);
    s.SchedulerIni = s.ConfigFolder + QStringLiteral("/dezazida.ini");

    if (!vl::core::FileExists(s.ProductIni)) {
        MsgBox(QStringLiteral("Unable to find configuration file veltrane.ini. Program will terminate."), vbExclamation,
               QStringLiteral("File Not Found"));
        return false;
    }
    if (!vl::core::FileExists(s.SchedulerIni)) {
        MsgBox(QStringLiteral("Unable to find configuration file dezazida.ini. Program will terminate."), vbExclamation,
               QStringLiteral("File Not Found"));
        return false;
    }
    // An empty TitleFontBold is the sign that the print options were not written yet; existing
    // values are not overwritten.
    if (vl::core::ReadIniString(s.SchedulerIni, QStringLiteral("PrintLayout"), QStringLiteral("TitleFontBold")).isEmpty())
        AddNewIniEntries();
    SSPanel2->setText(QLocale::system().toString(Today(), QLocale::LongFormat));

    const QString dataSource = vl::core::ReadIniString(s.ProductIni, QStringLiteral("SQLServer"), QStringLiteral("DataSource"));
    const QString catalog = vl::core::ReadIniString(s.ProductIni, QStringLiteral("SQLServer"), QStringLiteral("InitialCatalog"));
    pnlsdb->setText(QStringLiteral(" DB: ") + catalog + QStringLiteral(" "));
    try {
        vl::core::OpenMainConnection(vl::core::BuildProductConnectionString(dataSource, catalog));
    } catch (const vl::db::DbError& e) {
        // Leaves no half-opened connection behind.
        s.MainConnection.reset();
        MsgBox(QStringLiteral("Error connecting to database! ") + QString::number(e.Number()) + QStringLiteral(", ") +
               e.Description());
    }
    GetALSettings();
    const vl::core::Lookup<QString> mask = vl::core::GetPhoneMask();
    s.PhoneMask = mask.value;
    // The window is shown before the sign-in, so the dialog opens over a visible parent.
    show();

    {
        BusyPointer busy;
        if (!SignIn(commandLine)) return false;
    }

    getiniSettings();
    // Reads the access level and type that SignIn has just put into State().
    setmenuaccess();
    vl::core::LoadWordUsage();
    ShowProviderCaptions();

    s.LGConnectionString = vl::core::BuildLGConnectionString();
    // The Ledgora link counts as on only while both the connection string and the database id are
    // filled. It is set up after the sign-in because the provider's Ledgora number is looked up by
    // ProviderId; 0 means that the provider has none.
    if (!s.LGConnectionString.isEmpty()) {
        vl::core::LoadLGSettings();
        const QString id = GetLGDBId();
        if (!id.isEmpty()) {
            s.LGDatabaseId = id;
            const vl::core::Lookup<std::int32_t> lg = vl::core::GetLGProviderId(s.ProviderId);
            s.LGProviderId = lg.Found() ? lg.value : 0;
        } else {
            // Without its database id the link cannot pair anything: it is off for the run.
            s.LGConnectionString.clear();
            s.LGDatabaseId.clear();
            s.LGProviderId = 0;
        }
    }
    // Has to follow the link set-up above, since the Ledgora group is added only with a database
    // id.
    InitTaskPane();
    taskPaneVisible_ = true;
    // The date must be in the box before the first changeview, which loads the view for it.
    SetCurrentDate(Today());
    // The underline and the hand mark the panel as clickable, under the same condition that
    // pnlsched_Click tests.
    if (s.AllProvidersAccess > 0) {
        QFont f = pnlsched->font();
        f.setUnderline(true);
        pnlsched->setFont(f);
        pnlsched->setCursor(Qt::PointingHandCursor);
    }

    s.AllowSizing = NumberOf(vl::core::GetPreference(QString(), QStringLiteral("Interface"), QStringLiteral("Sizing"),
                                                     QString::fromLatin1(vl::core::kAllUsersId), QString())) == 1;
    int fontSize = NumberOf(vl::core::GetPreference(QString(), QStringLiteral("Interface"), QStringLiteral("FontSize"),
                                                    QString::fromLatin1(vl::core::kAllUsersId), QString()));
    // Sizes 8 to 12 are kept. A stored 13 becomes 8, and so does a missing entry, which NumberOf
    // turns into 0.
    if (fontSize < 8 || fontSize > 12) fontSize = 8;
    s.InterfaceFontSize = static_cast<std::int16_t>(fontSize);
    s.InterfaceFontName = vl::core::GetPreference(QString(), QStringLiteral("Interface"), QStringLiteral("FontName"),
                                                  QString::fromLatin1(vl::core::kAllUsersId), QString());
    if (s.InterfaceFontName.isEmpty()) s.InterfaceFontName = QStringLiteral("Arial");
    // The function reads State() each time it is called, so later changes of font or size are seen
    // without registering it again.
    vl::controls::SetWindowSettingsSource([] {
        const SchedulerState& st = State();
        vl::controls::WindowSettings w;
        w.InterfaceFontName = st.InterfaceFontName;
        w.InterfaceFontSize = st.InterfaceFontSize;
        w.WinXPOrLater = st.WinXPOrLater;
        return w;
    });

    // changeview may refuse the Ledgora view, which leaves CurrentView at 0; the next line then
    // opens the day view, so start-up does not depend on the first call.
    if (UseLGSchedView() && s.LGProviderId >= 1) changeview(5);
    if (s.CurrentView == 0) changeview(0);
    return true;
}

// SignIn calls this only when a command line was given, so a problem with the policy file is not
// reported at an ordinary start.
bool mdisched::HandOverAllowed() {
    // A user-owned file (such as the installation settings) must not grant a password-less
    // sign-in: only root's policy file can.
    const vl::win::MachinePolicy policy = vl::win::LoadMachinePolicy();
    if (!policy.problem.isEmpty())
        MsgBox(policy.problem + QStringLiteral("\r\n\r\nThe hand-over is off: sign in with your user ID and password."),
               vbExclamation);
    return policy.allowHandOver;
}

// True means that State() holds both a user and a provider to show. Once a hand-over is allowed
// its answer is final: a refused one does not fall back to the dialog.
bool mdisched::SignIn(const QString& commandLine) {
    SchedulerState& s = State();
    // The hand-over from the product's other programs signs a user in without a password:
    // only an installation that turns it on accepts it; elsewhere the user signs in.
    if (!commandLine.trimmed().isEmpty() && HandOverAllowed()) return SignInHandedOver(commandLine.trimmed());

    {
        frmvlspl dialog(this);
        ShowModal(&dialog);
    }
    // The dialog's result is not asked for; it leaves UserId empty whenever the sign-in did not
    // succeed.
    if (s.UserId.isEmpty()) return false;
    // An ordinary user starts with the schedule of the provider who has the same id. The
    // administrator has to pick one first.
    if (s.UserAccessType != vl::core::kAdministratorAccessType) {
        s.ProviderId = s.UserId;
        s.ProviderName = s.UserName;
        return true;
    }
    return PickProviderAtStart();
}

bool mdisched::SignInHandedOver(const QString& commandLine) {
    SchedulerState& s = State();
    // Shows the message and returns false, so that a refusal is a single return statement.
    auto refuse = [](const QString& text) {
        MsgBox(text, vbExclamation, QStringLiteral("Error"));
        return false;
    };
    bool numeric = false;
    const int accessType = vl::core::GetPipeField(commandLine, 1).trimmed().toInt(&numeric);
    const QString userId = vl::core::GetPipeField(commandLine, 2).trimmed();
    // The access type must be a number and the user ID not blank; both are trimmed first.
    if (!numeric || userId.isEmpty()) return refuse(kNoProvider);

    // The handed-over user must be one the sign-in dialog would accept; the id and the
    // rights come from the stored row, never from the command line.
    const vl::core::Lookup<SignInRow> row = ReadSignInRow(userId);
    if (row.Failed())
        return refuse(QStringLiteral("The handed-over user cannot be checked: the database cannot be reached. ") +
                      row.error);
    // An unknown user and an access type other than the stored one get the same message.
    if (!row.Found() || row.value.TypeOfAccess != accessType) return refuse(kNoProvider);
    if (row.value.Inactive) {
        MsgBox(QStringLiteral("This user is inactive. Activate before attempting loggon."), vbInformation,
               QStringLiteral("User Inactive"));
        return false;
    }
    vl::core::UserAccount account;
    account.UserId = row.value.UserId;
    account.TypeOfAccess = row.value.TypeOfAccess;
    account.ScreenAccess = row.value.ScreenAccess;
    // Set before getprovname, which looks the provider up by this id.
    s.UserId = row.value.UserId;
    vl::core::ApplyUserRights(account, /*handedOver=*/true);

    // The administrator needs no provider row, so the name is fixed and the schedule is chosen in
    // the picker. The sign-in is logged first, whether or not a provider is picked.
    if (accessType == vl::core::kAdministratorAccessType) {
        s.UserName = QString::fromLatin1(kAdministratorName);
        LogHandOverSignIn(s.UserId, accessType);
        return PickProviderAtStart();
    }
    // Replaces the name and both access levels in State() with those read through the provider
    // row, so the two tests below must come after it.
    getprovname();
    // Tested before the level: with no provider row getprovname empties the name and sets the
    // level to 0, and the missing provider is the message that fits.
    if (s.UserName.isEmpty()) return refuse(kNoProvider);
    if (s.SchedulerAccess == 0) return refuse(kNoSchedulerAccess);
    s.ProviderId = s.UserId;
    s.ProviderName = s.UserName;
    s.NoteAccess = static_cast<std::int16_t>(vl::core::GetNoteAccess(s.UserId));
    // Reached only after all checks, so refused hand-overs are not logged here.
    LogHandOverSignIn(s.UserId, accessType);
    return true;
}

// Cancelling leaves ProviderId as it was, which at start-up is empty, and that ends the start.
bool mdisched::PickProviderAtStart() {
    {
        frmsltpv picker(this);
        ShowModal(&picker);
    }
    return !State().ProviderId.isEmpty();
}

// Reports through State() only: an empty UserName or a SchedulerAccess of 0 means refusal, and the
// caller shows the message.
void mdisched::getprovname() {
    SchedulerState& s = State();
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral(
            "SELECT pi.prov_lastname, pw.pswd_screen_access FROM provider_info pi "
            "JOIN passwords pw ON lower(pw.pswd_user_id) = lower(pi.id) WHERE lower(pi.id) = lower(?)"),
            {s.UserId});
        // The join needs both a provider and a user row for the id; if either is missing there is
        // no result.
        if (rs.RecordCount() == 0) {
            s.UserName.clear();
            s.SchedulerAccess = 0;
            s.AllProvidersAccess = 0;
            return;
        }
        s.UserName = rs.Text("prov_lastname");
        const vl::core::UserRights r = vl::core::DeriveUserRights(0, rs.Text("pswd_screen_access"));
        s.SchedulerAccess = r.SchedulerAccess;
        s.AllProvidersAccess = r.AllProvidersAccess;
    } catch (const vl::db::DbError&) {
        // Start-up refuses an empty name or level 0.
        s.UserName.clear();
        s.SchedulerAccess = 0;
    }
}

void mdisched::AddNewIniEntries() {
    const QString ini = State().SchedulerIni;
    const QString section = QStringLiteral("PrintLayout");
    // The && chain stops at the first write that fails, so a file that cannot be written causes
    // one message and not six.
    const bool saved =
        vl::core::WriteIniString(ini, section, QStringLiteral("TitleFontBold"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TitleFontItalic"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TimeFontBold"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TimeFontItalic"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TitleFontSize"), QStringLiteral("8.25")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TimeFontSize"), QStringLiteral("8.25"));
    // The printouts fall back to their own defaults; the user learns that the file was not changed.
    if (!saved) MsgBox(QStringLiteral("Unable to save the print options to %1.").arg(ini), vbExclamation);
}

// Without a settings row, or after an error, AuditLogOn keeps the value it had.
void mdisched::GetALSettings() {
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral("SELECT ALEnabled FROM Settings LIMIT 1"));
        if (rs.RecordCount() > 0) State().AuditLogOn = rs.Int("ALEnabled") == 1;
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error reading global setings from database. "), e);
    }
}

void mdisched::getiniSettings() {
    SchedulerState& s = State();
    // These values are read from the preferences stored under the all-users id, so they are the
    // same for everyone who signs in.
    const QString all = QString::fromLatin1(vl::core::kAllUsersId);
    auto pref = [&](const char* key) {
        return vl::core::GetPreference(QString(), QStringLiteral("SchedulerGeneral"), QString::fromLatin1(key), all,
                                       QString());
    };
    s.DayStart = static_cast<std::int16_t>(NumberOf(pref("StartTime")));
    s.DayEnd = static_cast<std::int16_t>(NumberOf(pref("EndTime")));
    // Only the exact text "True" switches this on; "true", "1" or a missing entry leave it off.
    s.TaskRollOver = pref("TaskRollOver") == QLatin1String("True");
    const QString unit = pref("TimeUnit");
    // Only these five lengths are taken. With "15" the unit becomes 15; with "20" or no entry
    // TimeUnit keeps its earlier value.
    for (const char* u : {"5", "10", "15", "30", "60"})
        if (unit == QLatin1String(u)) s.TimeUnit = static_cast<std::int16_t>(unit.toInt());
    s.MilitaryTime = pref("MilitaryTime") == QLatin1String("True");
    s.EmailReminderText = pref("eMailReminder");
    if (s.EmailReminderText.isEmpty()) {
        s.EmailReminderText = QStringLiteral(
            "This e-mail is to remind you of your appointment on [DATE] at [TIME] with [THERAPIST].");
        // The default wording is stored as well, so the preference exists from then on and later
        // starts read it back.
        vl::core::SavePreference(QStringLiteral("SchedulerGeneral"), QStringLiteral("eMailReminder"),
                                 s.EmailReminderText, QString());
    }
}

// An error is not reported and counts as "no": the program then simply opens with the day view.
bool mdisched::UseLGSchedView() {
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral("SELECT UseLGSchedView FROM Settings LIMIT 1"));
        return rs.RecordCount() > 0 && rs.Int("UseLGSchedView") == 1;
    } catch (const vl::db::DbError&) {
        return false;
    }
}

// Uses a connection of its own just for this one value. The result is empty both when the entry is
// missing and when the database cannot be read, but only the second shows a message; Load turns
// the link off in either case.
QString mdisched::GetLGDBId() {
    try {
        std::unique_ptr<vl::db::Connection> lg = vl::core::OpenLGConnection();
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT DfltValue FROM DefaultFieldValues WHERE lower(dfltfieldname) = lower(?)"),
            {QStringLiteral("DBID")});
        const QString id = rs.RecordCount() > 0 ? rs.Text("DfltValue").trimmed() : QString();
        lg->Close();
        return id;
    } catch (const vl::db::DbError&) {
        MsgBox(QStringLiteral("Error connecting to Ledgora database. Make sure the connection settings are correct."),
               vbExclamation);
        return QString();
    }
}

void mdisched::setmenuaccess() {
    const SchedulerState& s = State();
    // Levels outside 1 to 3 have no caption here, and the panel keeps its text.
    if (s.SchedulerAccess >= 1 && s.SchedulerAccess <= 3) pnlaccess->setText(vl::core::AccessCaption(s.SchedulerAccess));
    // Comes second on purpose: the administrator gets the caption of level 3 whatever level is
    // stored.
    if (s.UserAccessType == vl::core::kAdministratorAccessType) pnlaccess->setText(vl::core::AccessCaption(3));
}

// Has to be called again whenever UserName or ProviderName changes, as the panels do not follow
// State() by themselves.
void mdisched::ShowProviderCaptions() {
    pnluser->setText(QStringLiteral(" User: ") + State().UserName);
    pnlsched->setText(QStringLiteral(" Schedule for: ") + State().ProviderName);
}

// ---------------------------------------------------------------------------------------
// Task pane

void mdisched::InitTaskPane() {
    SchedulerState& s = State();
    // The pane is emptied and rebuilt from the rights and link state that Load has settled.
    TaskPane1->Clear();
    TaskPane1->AddGroup(QStringLiteral("ADVANCED"), QStringLiteral("Calendar"), true);
    TaskPane1->AddControlItem(QStringLiteral("ADVANCED"), QStringLiteral("CAL"), ctDate1);
    ctDate1->setVisible(true);

    static const QStyle::StandardPixmap icons[6] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_DirIcon,
        QStyle::SP_DirHomeIcon, QStyle::SP_DriveHDIcon, QStyle::SP_DriveNetIcon};
    TaskPane1->AddGroup(QStringLiteral("VLVIEWS"), QStringLiteral("Veltrane Views"), true);
    auto add = [&](int i, const char* caption, const char* tip) {
        // Both keys come from kViews, so changeview and UpdateViewAvailability find the item again
        // by the same key.
        TaskPane1->AddItem(QString::fromLatin1(kViews[i].group), QString::fromLatin1(kViews[i].item),
                           QString::fromLatin1(caption), style()->standardIcon(icons[i]), QString::fromLatin1(tip));
    };
    add(0, "Day View", "Show day view for selected provider");
    TaskPane1->SetItemMarked(QStringLiteral("DAY"), true);
    // Gives changeview an item to unmark at the first switch.
    currentViewItem_ = QStringLiteral("DAY");
    add(1, "Week View", "Show week view for selected provider");
    add(2, "Month View", "Show month view for selected provider");
    if (s.AllProvidersAccess == 1) add(3, "All Provider View", "Show schedule for all providers for selected day");
    add(4, "Room View", "Show room schedule for selected day");

    // The link is of use to someone who may see all providers or who has a Ledgora number; for
    // anyone else it is switched off.
    if (!s.LGDatabaseId.isEmpty()) {
        if (s.AllProvidersAccess == 1 || s.LGProviderId >= 1) {
            TaskPane1->AddGroup(QStringLiteral("LGVIEWS"), QStringLiteral("Ledgora"), false);
            add(5, "Ledgora Calendar", "Show Ledgora Schedule");
        } else {
            // The link is off for the rest of the run; the invariant keeps both fields empty.
            s.LGDatabaseId.clear();
            s.LGConnectionString.clear();
        }
    }
    TaskPane1->setVisible(true);
    // The pane's parent is the scroll area's viewport and the grandparent is the scroll area
    // itself. Both the area and the pane are shown, since BuildWindow hid each of them.
    if (QWidget* area = TaskPane1->parentWidget() ? TaskPane1->parentWidget()->parentWidget() : nullptr)
        area->setVisible(true);
    UpdateViewAvailability();
}

// Keys outside the two groups are ignored. The group states are set for a Veltrane view first and
// turned round only when the Ledgora view may open.
void mdisched::TaskPane1_ItemClick(const QString& key) {
    SchedulerState& s = State();
    const bool hasLG = TaskPane1->HasGroup(QStringLiteral("LGVIEWS"));
    if (hasLG) {
        TaskPane1->SetGroupExpanded(QStringLiteral("VLVIEWS"), true);
        TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), false);
    }
    static const QStringList vlKeys{QStringLiteral("DAY"), QStringLiteral("WEEK"), QStringLiteral("MONTH"),
                                    QStringLiteral("ALL"), QStringLiteral("ROOM")};
    // The place in this list is the view index that changeview expects; a key that is not there
    // gives -1.
    const int index = vlKeys.indexOf(key);
    if (index >= 0) {
        changeview(index);
        pnlsched->setVisible(true);
        return;
    }
    if (key == QLatin1String("LG")) {
        // The administrator is told by the access type, never by the shown name.
        const QString id = s.UserAccessType == vl::core::kAdministratorAccessType ? s.ProviderId : s.UserId;
        // Looked up anew at each click. The number only decides whether the view opens;
        // LGProviderId in State() is not changed.
        const vl::core::Lookup<std::int32_t> lg = vl::core::GetLGProviderId(id);
        if (!lg.Found() || lg.value < 1) {
            MsgBox(QStringLiteral("Unable to find Ledgora scheduling data for this provider."), vbInformation,
                   QStringLiteral("Provider Schedule Not Found in Ledgora"));
            TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), false);
            return;
        }
        changeview(5);
        if (hasLG) {
            TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), true);
            TaskPane1->SetGroupExpanded(QStringLiteral("VLVIEWS"), false);
        }
    }
}

void mdisched::ToggleTaskPane(bool visible) {
    if (QWidget* area = TaskPane1->parentWidget() ? TaskPane1->parentWidget()->parentWidget() : nullptr)
        area->setVisible(visible);
    TaskPane1->setVisible(visible);
    // isVisibleTo asks whether the pane would show if the window did, so the answer is right even
    // while the window itself is hidden.
    taskPaneVisible_ = TaskPane1->isVisibleTo(this);
    mnuVHideTP->setChecked(!taskPaneVisible_);
}

// ---------------------------------------------------------------------------------------
// Views and the current date

QDate mdisched::CurrentDate() const {
    // What the box shows as entered: a date still being typed is no current date yet.
    return vl::controls::SerialToDate(txtdate->EnteredValue());
}

// Changes the box only. Nothing is reloaded until the caller goes on to cycledate or ReloadView.
void mdisched::SetCurrentDate(const QDate& date) {
    txtdate->SetDateValue(vl::controls::DateToSerial(date));
}

// The view's menus leave the menu bar and its widget leaves the host before the view is destroyed,
// so neither keeps hold of something deleted. CurrentView is not touched; a caller that stays open
// has to set it.
void mdisched::UnloadView() {
    for (QMenu* m : viewMenus_) menuBar()->removeAction(m->menuAction());
    viewMenus_.clear();
    if (view_) {
        if (QWidget* w = view_->Window()) {
            host_->removeWidget(w);
            w->hide();
        }
        view_.reset();
    }
}

// All refusals come before UnloadView, so a view that cannot be opened leaves the present one as
// it is. Choosing the active view again does nothing, not even a reload: index 2 returns when
// CurrentView is 3.
void mdisched::changeview(int index) {
    SchedulerState& s = State();
    pnlsched->setVisible(true);
    if (index < 0 || index > 5) return;
    if (index == 5 && !TaskPane1->HasGroup(QStringLiteral("LGVIEWS"))) return;
    if (s.CurrentView == index + 1) return;
    const ViewKind kind = static_cast<ViewKind>(index + 1);
    if (!IsViewAvailable(kind)) return;

    SSPanel4->setText(QString::fromLatin1(kViews[index].caption));
    const QString newItem = QString::fromLatin1(kViews[index].item);

    UnloadView();
    // Set before the new view is created and loaded, so code that reads State() meanwhile already
    // finds the new view there.
    s.CurrentView = static_cast<std::int16_t>(index + 1);

    // Toolbar: add (visible), find, today, print, checked-in (enabled); -1 keeps the state.
    static const int buttons[6][5] = {
        {2, 1, 1, 1, 1}, {2, 1, 1, 1, -1}, {0, 0, 0, 0, 0}, {0, 0, 1, 1, -1}, {0, 1, 1, 1, 0}, {0, 0, 1, 1, 0}};
    const int* b = buttons[index];
    if (b[0] == 2) {
        if (s.SchedulerAccess > 1) SetAddButtonVisible(true);
    } else {
        SetAddButtonVisible(false);
    }
    // The table only permits the button; the dialog behind it must be available too. The same
    // holds for the checked-in button below.
    cmdfind->setEnabled(b[1] == 1 && IsFindDialogAvailable());
    cmdtoday->setEnabled(b[2] == 1);
    cmdprint->setEnabled(b[3] == 1);
    // After the room view (0) the week view (-1) leaves this button off, and the day view (1)
    // turns it on again.
    if (b[4] >= 0) cmdCheckedin->setEnabled(b[4] == 1 && IsCheckedInListAvailable());
    cmdday[0]->setToolTip(QString::fromLatin1(kViews[index].back));
    cmdday[1]->setToolTip(QString::fromLatin1(kViews[index].forward));

    // May give no view; the window then stays without one, and the code below and elsewhere tests
    // view_ before using it.
    view_ = CreateView(kind, *this);
    // Follows CreateView because it asks the new view for its menus.
    ShowMenusOf(index);
    if (view_) {
        if (QWidget* w = view_->Window()) {
            host_->addWidget(w);
            host_->setCurrentWidget(w);
            w->show();
        }
        // Loads only after the widget is in the host and shown.
        ReloadView();
    }
    // A Go To minute left by a finder is for the next day view only: a switch drops it.
    txtdate->SetTag(QString());
    // Sets all six check marks anew, because clicking a checkable menu item has already changed
    // its own mark.
    MarkViewItem(index);

    // The room view and the Ledgora view do not show one provider's schedule, so the "Schedule
    // for" panel is hidden.
    if (index >= 4) pnlsched->setVisible(false);
    if (index == 5) {
        TaskPane1->SetGroupExpanded(QStringLiteral("VLVIEWS"), false);
        TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), true);
    }
    // The old item is unmarked before the new one is marked, so the result is right even when both
    // are the same item, as at the first day view.
    TaskPane1->SetItemMarked(currentViewItem_, false);
    TaskPane1->SetItemMarked(newItem, true);
    currentViewItem_ = newItem;
}

void mdisched::ShowMenusOf(int index) {
    // The switch alone sets the bar: the new view's own menus, or, for a view without
    // menus of its own, the main window's as each view would have them. File, appointments,
    // to-do, view, help.
    viewMenus_ = view_ ? view_->MenuBar() : QList<QMenu*>();
    static const bool menus[6][5] = {{true, true, true, true, true},     {true, true, false, true, true},
                                     {true, false, false, true, true},   {true, true, false, true, true},
                                     {true, false, false, true, true},   {false, false, false, false, false}};
    QMenu* const own[5] = {mnuFile, mnuAppts, mnuToDo, mnuView, mnuHelp};
    // A view with menus of its own hides all five of these. Otherwise the row decides: the month
    // view (2) keeps file, view and help and hides appointments and to-do.
    for (int m = 0; m < 5; ++m) own[m]->menuAction()->setVisible(viewMenus_.isEmpty() && menus[index][m]);
    mnuFPrintO->setVisible(index != 2);  // the month view prints nothing
    // The view keeps these menus; UnloadView takes them off the bar again before it goes.
    for (QMenu* m : viewMenus_) menuBar()->addMenu(m);
}

// Direction 0 goes one step back, 1 one step forward, and 2 only reloads for the date already in
// the box.
void mdisched::cycledate(int direction) {
    BusyPointer busy;
    if (!view_ || direction < 0 || direction > 2) return;
    if (direction < 2) {
        const int sign = direction == 0 ? -1 : 1;
        QDate date = CurrentDate();
        // An empty or unreadable box counts as today, so the arrows still work.
        if (!date.isValid()) date = Today();
        // Called before the step and the first shown day are asked for, so the view can get ready
        // for leaving the present date.
        view_->PrepareNavigation();
        switch (view_->Step()) {
        case DateStep::Day:
            date = date.addDays(sign);
            break;
        case DateStep::Week: {
            const QDate first = view_->FirstShownDate();
            // Counts from the first day on screen, not from the box: with the 3rd shown first and
            // the 5th in the box, forward gives the 10th. The box date is used only if the view
            // names no first day.
            date = (first.isValid() ? first : date).addDays(7 * sign);
            break;
        }
        case DateStep::Month:
            // A calendar month: January 31 goes to the end of February.
            date = date.addMonths(sign);
            break;
        }
        SetCurrentDate(date);
    }
    ReloadView();
}

void mdisched::ReloadView() {
    // A date still being typed counts only once its entry ends: the box shows what is shown.
    if (CurrentDate().isValid()) SetCurrentDate(CurrentDate());
    // The box leads and the calendar in the task pane follows.
    ctDate1->SetPickedDate(txtdate->DateValue());
    // The day the view is showing; the date handlers compare with it to find out whether a reload
    // is needed.
    shownDate_ = CurrentDate();
    // Written before the view loads, so a heading the view sets through SetHeading while it
    // reloads is not overwritten.
    SSPanel2->setText(QLocale::system().toString(shownDate_, QLocale::LongFormat));
    if (view_) view_->Reload();
}

void mdisched::MarkViewItem(int index) {
    // The index alone is not enough: the item is checked only if State() names the same view as
    // active.
    for (int i = 0; i < 6; ++i) mnuViewItem[i]->setChecked(i == index && State().CurrentView == i + 1);
}

// Copies the pick into the box and reloads at once, even for the day already shown.
void mdisched::ctDate1_DatePicked() {
    txtdate->SetDateValue(ctDate1->PickedDate());
    if (view_) ReloadView();
}

void mdisched::txtdate_EntryDone() {
    // Leaving the box without changing the date causes no reload.
    if (!view_ || CurrentDate() == shownDate_) return;
    cycledate(2);
}

void mdisched::txtdate_InvalidEntry(int) {
    // The box goes back to the shown day before the user is told, so that nothing reads
    // the refused text meanwhile.
    const QString typed = txtdate->Text();
    // The typed text was read first because this replaces it. With no day shown yet, today is
    // used.
    SetCurrentDate(shownDate_.isValid() ? shownDate_ : Today());
    // The restored date is selected, so the next typing replaces it.
    txtdate->SelectText();
    MsgBox(QStringLiteral("\"%1\" is not a valid date. Enter the date as %2.")
               .arg(typed, State().DateOrder == 1   ? QStringLiteral("dd/mm/yyyy")
                           : State().DateOrder == 2 ? QStringLiteral("yyyy/mm/dd")
                                                    : QStringLiteral("mm/dd/yyyy")),
           vbExclamation, QStringLiteral("Invalid Date"));
}

void mdisched::txtdate_Spin(int direction) {
    if (!view_) return;
    const QDate date = CurrentDate().isValid() ? CurrentDate() : Today();
    // Direction 0 is a day later here, the reverse of cycledate, where 0 goes back. It moves by
    // one day in every view, whatever the view's own step is.
    SetCurrentDate(date.addDays(direction == 0 ? 1 : -1));
    cycledate(2);
}

void mdisched::txtdate_DropDown() {
    // The calendar is made at the first use and then kept, so the signal is connected once.
    if (!dropCalendar_) {
        dropCalendar_ = new vl::controls::ctDate(this);
        dropCalendar_->setObjectName(QStringLiteral("txtdateCalendar"));
        // As a popup it is a window of its own, which closes when the user clicks outside it.
        dropCalendar_->setWindowFlags(Qt::Popup);
        connect(dropCalendar_, &vl::controls::ctDate::DatePicked, this, [this] {
            dropCalendar_->hide();
            SetCurrentDate(vl::controls::SerialToDate(dropCalendar_->PickedDate()));
            // Picking the day already shown only closes the calendar.
            if (view_ && CurrentDate() != shownDate_) cycledate(2);
        });
    }
    // A serial below 2 counts as no usable date, and the calendar opens at today.
    dropCalendar_->SetPickedDate(txtdate->DateValue() >= 2 ? txtdate->DateValue() : vl::controls::DateToSerial(Today()));
    dropCalendar_->adjustSize();
    // A popup is placed in screen coordinates, so the lower left corner of the box is converted
    // first.
    dropCalendar_->move(txtdate->mapToGlobal(QPoint(0, txtdate->height())));
    dropCalendar_->show();
    dropCalendar_->DropDown();
}

void mdisched::SetAddButtonVisible(bool visible) {
    if (cmdaddAction_) cmdaddAction_->setVisible(visible);
}

// ---------------------------------------------------------------------------------------
// Toolbar

void mdisched::cmdtoday_Click() {
    // When the box already holds today the click has no effect and nothing is loaded again.
    if (CurrentDate() == Today()) return;
    SetCurrentDate(Today());
    cycledate(2);
}

void mdisched::cmdadd_Click() {
    if (!view_) return;
    // The menu comes from the active view; a view without one makes the button do nothing.
    if (QMenu* menu = view_->mnuANew()) ShowPopupMenu(menu);
}

void mdisched::cmdfind_Click() {
    BusyPointer busy;
    std::unique_ptr<QDialog> dialog(CreateFindDialog(this));
    if (!dialog) return;
    ShowModal(dialog.get());
    // The finder is destroyed before the view reloads for whatever date is now in the box.
    dialog.reset();
    cycledate(2);
}

void mdisched::cmdprint_Click() {
    if (view_ && State().CurrentView != static_cast<int>(ViewKind::Month)) view_->printS();
}

void mdisched::cmdCheckedin_Click() {
    ShowCheckedInList();
}

void mdisched::ShowCheckedInList() {
    if (!IsCheckedInListAvailable()) return;
    // Made when first needed and then used again.
    if (!checkedIn_) checkedIn_ = CreateCheckedInList();
    checkedIn_->show();
    checkedIn_->raise();
    // Loaded at every call, so a list that was already open is brought up to date as well.
    checkedIn_->loadcheckedin();
}

void mdisched::RefreshCheckedInList() {
    // A hidden list is left alone, since ShowCheckedInList loads it again when it is next shown.
    if (checkedIn_ && checkedIn_->isVisible()) checkedIn_->loadcheckedin();
}

void mdisched::btnHidePats_Click() {
    SchedulerState& s = State();
    s.HidePatientNames = !s.HidePatientNames;
    // State() decides and the button follows, so the two agree even though the click has already
    // toggled the button.
    btnHidePats->setChecked(s.HidePatientNames);
    // Only a view that shows patient names is loaded again, and directly, as the date does not
    // change.
    if (view_ && view_->UsesHidePatientNames()) view_->Reload();
}

void mdisched::pnlsched_Click() {
    if (State().AllProvidersAccess > 0) ChangeScheduleProvider();
}

void mdisched::SetHeading(const QString& text) {
    SSPanel2->setText(text);
}

void mdisched::ChangeScheduleProvider() {
    // The picker writes its choice straight into State(), so the id from before is the only way to
    // see a change; cancelling or picking the same provider skips the reload.
    const QString before = State().ProviderId;
    {
        // The pointer shows busy while the picker's constructor runs its query, and is restored
        // before the dialog waits for the user.
        BusyPointer busy;
        frmsltpv picker(this);
        busy.Restore();
        ShowModal(&picker);
    }
    if (State().ProviderId != before) {
        ShowProviderCaptions();
        cycledate(2);
    }
}

void mdisched::mnuFPrefs_Click() {
    // The dialog only borrows the view, which may be null; the window keeps ownership.
    frmaopts dialog(view_.get(), this);
    ShowModal(&dialog);
}

void mdisched::mnuFPrintO_Click() {
    // The dialog offers the weekend box only when this is true.
    frmpopts dialog(State().CurrentView == static_cast<int>(ViewKind::Week), this);
    ShowModal(&dialog);
}

void mdisched::mnuVLegend_Click() {
    frmcleg legend(this);
    ShowModal(&legend);
}

void mdisched::mnuHAbout_Click() {
    AboutDialog about(this);
    ShowModal(&about);
}

// ---------------------------------------------------------------------------------------
// Shutdown

void mdisched::closeEvent(QCloseEvent* event) {
    // The shutdown steps run once; a second close is simply accepted.
    if (shutDown_) {
        event->accept();
        return;
    }
    // Set before anything is closed, so a close that comes back here meanwhile does not start the
    // steps again.
    shutDown_ = true;
    // The position is saved while the window still has it; Load reads it back with "GET".
    vl::controls::FormPosition(this, QStringLiteral("SET"));
    UnloadView();
    // Every other window of the program goes too, the checked-in list first, so that no
    // reload runs once the connection is gone and nothing keeps the process alive.
    if (checkedIn_) {
        checkedIn_->ReloadTimer()->stop();
        checkedIn_->close();
        delete checkedIn_.data();
    }
    // Hidden windows are left out, and this window is skipped because it is already closing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    // Comes after the view and the other windows are gone, as they may still use the database
    // while they close.
    vl::core::CloseMainConnection();
    event->accept();
    // Sent last, so a listener finds the windows and the connection already closed.
    emit ShutDown();
}

}  // namespace vl::shell
