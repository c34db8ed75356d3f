// The update window: its start-up and connections, Connect, Update DB running the chain, the
// DSM dialog, the backup links and the closing.
#include "dbupdate/app/frmVLSchemaLift.h"

#include "dbupdate/content/Icd9Content.h"
#include "dbupdate/steps/Steps.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/ProfileString.h"
#include "platform/win/SessionSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>

namespace vl::dbupdate {

using vl::ui::MsgBox;

namespace {

// Every size and position in the constructor is given in twips; at 15 twips to the pixel the form
// of 7545 by 5490 becomes 503 by 366 pixels.
constexpr int kTwipsPerPixel = 15;

// Converts each number to the nearest pixel by adding half a pixel before the integer division: 22
// twips give 29 / 15 = 1, 23 give 30 / 15 = 2. The rounding holds for values of zero or more.
QRect Twips(int left, int top, int width, int height) {
    auto px = [](int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont FormFont(bool bold) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

const QString kClickUpdate = QStringLiteral("Click Update DB to update Veltrane's database.");
// This text is also state: Form_Load and CurrentState compare lblStatus with it, so the label must
// be set from this constant and not from a retyped copy.
const QString kAlreadyUpdated = QStringLiteral("Database has already been updated.");
// Shown in place of a version number; CurrentState recognises an unconfigured window by finding
// exactly this text in lblcversion.
const QString kNotDetected = QStringLiteral("Not Detected");

// One factory shared by all windows of the process, created on first use. While it is empty it
// converts to false, which is what keeps the DSM button disabled.
std::function<QDialog*(frmVLSchemaLift&)>& DsmFactory() {
    static std::function<QDialog*(frmVLSchemaLift&)> factory;
    return factory;
}

// ";" separates the parts of a connection string; no server or catalog name holds one.
bool UsableName(const QString& name) { return !name.contains(';'); }

const QString kUnusableStartName = QStringLiteral(
    "The server or database name given on the command line or in Veltrane.ini contains \";\" and cannot be used. "
    "Enter SQL Server and then Connect.");
const QString kNoCatalog = QStringLiteral(
    "Configuration file, Veltrane.ini names no Veltrane database: [SQLServer] InitialCatalog is empty. Enter the "
    "database name there and start the update again, or enter SQL Server and then Connect.");
const QString kUnusableTypedServer =
    QStringLiteral("The server name contains \";\" and cannot be used. Enter the server name without it and then Connect.");

}  // namespace

LinkPanel::LinkPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

// The signal goes out on release, after QLabel has handled the event; the window connects it to
// the slots that open the backup documents.
void LinkPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    emit Click();
}

// Builds the controls and wires the slots only. Reading settings and opening connections is left
// to Form_Load, so the caller can learn that the program has ended before showing anything. The
// steps come from BuiltSteps unless SetSteps replaces them before a run.
frmVLSchemaLift::frmVLSchemaLift(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), arguments_(arguments), steps_(BuiltSteps()) {
    setObjectName(QStringLiteral("frmVLSchemaLift"));
    setWindowTitle(QStringLiteral("Veltrane Pro - DB Update"));
    setFixedSize(Twips(0, 0, 7545, 5490).size());
    setFont(FormFont(false));
    vl::ui::SetProgramTitle(QStringLiteral("VLSchemaLift"));

    // The three helpers below give each control this window as parent, so Qt deletes the controls
    // with it and the raw pointers in the class own nothing.
    auto label = [this](const char* name, const QString& caption, QRect where, bool bold) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(where);
        l->setFont(FormFont(bold));
        return l;
    };
    auto button = [this](const char* name, const QString& caption, QRect where, bool bold) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(where);
        b->setFont(FormFont(bold));
        return b;
    };
    auto progress = [this](const char* name, QRect where) {
        auto* p = new QProgressBar(this);
        p->setObjectName(QLatin1String(name));
        p->setGeometry(where);
        // Steps report percentages; QProgressBar ignores a value outside this range, so the bar
        // would simply stay where it was.
        p->setRange(0, 100);
        p->setValue(0);
        p->setAlignment(Qt::AlignCenter);
        return p;
    };

    Label1 = label("Label1", QStringLiteral("Current Veltrane Database Version"), Twips(225, 225, 3090, 240), true);
    lblcversion = label("lblcversion", QString(), Twips(3600, 225, 1140, 240), false);
    Label2 = label("Label2", QStringLiteral("New Veltrane Database Version"), Twips(225, 600, 3090, 240), true);
    lblnewversion = label("lblnewversion", QString::number(kTargetVersion), Twips(3600, 600, 990, 240), false);
    Label3 = label("Label3", QStringLiteral("Server"), Twips(375, 1200, 765, 240), true);
    txtserver = new QLineEdit(this);
    txtserver->setObjectName(QStringLiteral("txtserver"));
    txtserver->setGeometry(Twips(1275, 1125, 4140, 315));
    txtserver->setFont(FormFont(false));
    Command1 = button("Command1", QStringLiteral("Connect"), Twips(5475, 1080, 1515, 390), false);
    cmdUpdate = button("cmdUpdate", QStringLiteral("Update DB"), Twips(1275, 1650, 1815, 465), false);
    cmdDSM5 = button("cmdDSM5", QStringLiteral("Update DSM Screens for DSM-5"), Twips(3300, 1650, 3690, 465), true);
    cmdDSM5->setEnabled(false);
    Label5 = label("Label5",
                   QStringLiteral("IMPORTANT: Be sure to backup your database before proceeding with this update. "
                                  "Backing up will ensure your data is protected in the unlikely event of data loss."),
                   Twips(150, 2250, 7140, 465), true);
    Label5->setWordWrap(true);
    QPalette red = Label5->palette();
    red.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    Label5->setPalette(red);
    SSPanel1 = new LinkPanel(QStringLiteral("How do I backup my database?"), this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setGeometry(Twips(2100, 2850, 3165, 315));
    SSPanel1->setFont(FormFont(true));
    SSPanel2 = new LinkPanel(QStringLiteral("How do I backup my database? Video"), this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setGeometry(Twips(1950, 3300, 3765, 315));
    SSPanel2->setFont(FormFont(true));
    lblStatus = label("lblStatus", QString(), Twips(300, 3750, 6990, 240), false);
    pnlprogress = progress("pnlprogress", Twips(75, 4125, 7215, 315));
    Label4 = label("Label4", QStringLiteral("Updating for ICD Codes"), Twips(150, 4575, 6390, 240), false);
    pnlprogress2 = progress("pnlprogress2", Twips(75, 4875, 7215, 315));

    // Focus moves Update DB, server box, Connect, DSM button; nothing else takes it.
    for (QWidget* w : findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
    // These four get their focus back after the loop has taken it from every child. A control
    // created after the loop would keep its default policy.
    cmdUpdate->setFocusPolicy(Qt::StrongFocus);
    txtserver->setFocusPolicy(Qt::StrongFocus);
    Command1->setFocusPolicy(Qt::StrongFocus);
    cmdDSM5->setFocusPolicy(Qt::StrongFocus);
    // Each call places its second widget right after its first, so the pairs have to be chained in
    // this order to give one continuous sequence.
    setTabOrder(cmdUpdate, txtserver);
    setTabOrder(txtserver, Command1);
    setTabOrder(Command1, cmdDSM5);

    connect(Command1, &QPushButton::clicked, this, &frmVLSchemaLift::Command1_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmVLSchemaLift::cmdUpdate_Click);
    connect(cmdDSM5, &QPushButton::clicked, this, &frmVLSchemaLift::cmdDSM5_Click);
    connect(SSPanel1, &LinkPanel::Click, this, &frmVLSchemaLift::SSPanel1_Click);
    connect(SSPanel2, &LinkPanel::Click, this, &frmVLSchemaLift::SSPanel2_Click);
}

// Covers a window destroyed without having gone through EndProgram: the connections are closed,
// but Ended is not emitted.
frmVLSchemaLift::~frmVLSchemaLift() {
    if (!ended_) Form_Unload();
}

// The button's state is worked out only in ShowVersion and after a completed run, so a factory set
// later than Form_Load does not enable the button by itself.
void frmVLSchemaLift::SetDsmDialogFactory(std::function<QDialog*(frmVLSchemaLift&)> factory) {
    DsmFactory() = std::move(factory);
}

// False for a folder and for a missing file, and also for a name made only of white space.
bool frmVLSchemaLift::FileExists(const QString& filename) {
    const QFileInfo info(filename);
    return info.isFile() && !info.fileName().trimmed().isEmpty();
}

// Builds a target without touching the network. Catalog and login are assigned as fields after
// parsing, so their text is never interpreted as connection string syntax. It needs settings_ to
// be loaded, or the login would be empty.
vl::db::ConnectionParams frmVLSchemaLift::TargetFor(const QString& server, const QString& catalog) const {
    // Only the server is read as a connection string would ("host:port"); callers have
    // refused a ";" in it already.
    vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse("Data Source=" + server);
    p.database = catalog.trimmed();
    p.user = settings_.databaseLogin.trimmed();
    p.password.clear();
    return p;
}

// Reads the ini file again on each call, so the answer follows the file and not a server typed
// into the window. A server or catalog name containing ";" also gives an empty string.
QString frmVLSchemaLift::GetConnectionString(const QString& sDatabase) const {
    const QString server = vl::win::ReadIniString(IniFilePath, "SQLServer", "DataSource");
    if (server.isEmpty() || !UsableName(server) || !UsableName(sDatabase)) return QString();
    return TargetFor(server, sDatabase).ToStringWithoutPassword();
}

// Nothing stores this state separately; it is derived from the label texts. The order of the tests
// matters: an ended program reports Ended whatever its labels still show.
frmVLSchemaLift::State frmVLSchemaLift::CurrentState() const {
    if (ended_) return State::Ended;
    if (lblcversion->text() == kNotDetected) return State::NotConfigured;
    return lblStatus->text() == kAlreadyUpdated ? State::UpToDate : State::UpdateNeeded;
}

// Gives the caller sole ownership of an open connection, or null after the user has seen the
// error. Only DbError is handled here; any other exception passes to the caller. Callers store the
// null, so both connection members may be empty later.
std::unique_ptr<vl::db::Connection> frmVLSchemaLift::OpenConnection(const vl::db::ConnectionParams& target,
                                                                     const QString& context) {
    vl::ui::BusyPointer busy;
    auto conn = std::make_unique<vl::db::Connection>();
    try {
        // The password goes into this local copy, so the stored targets, which ProductTarget and
        // MasterTarget hand out, stay without it.
        vl::db::ConnectionParams withPassword = target;
        withPassword.password = settings_.databasePassword;
        vl::win::ApplySessionSettings(withPassword, settings_, vl::win::SessionUse::Update);
        conn->Open(withPassword);
        return conn;
    } catch (const vl::db::DbError& e) {
        // The normal pointer has to be back before the message box opens, since the box waits for
        // the user while this object is still in scope.
        busy.Restore();
        MsgBox(ErrorText(context, e), vl::ui::vbOKOnly);
        return nullptr;
    }
}

// The server box stays editable and Connect stays visible, because Form_Load hides and locks them
// only once it has a usable server. Command1_Click is the way out of this state: it replaces the
// text and enables Update DB again.
void frmVLSchemaLift::SetNotConfigured() {
    lblcversion->setText(kNotDetected);
    cmdUpdate->setEnabled(false);
}

// Settles where to connect, from the command line first and veltrane.ini second, then opens both
// connections and shows the version. Each early return leaves either an ended program or a window
// waiting for Connect.
void frmVLSchemaLift::Form_Load() {
    lblStatus->clear();
    // The arguments are joined and then split again at "/", so "/s", "/svr=SQLBOX", "/db=Clinic"
    // give silent mode, server SQLBOX and catalog Clinic.
    const CommandLine cl = ParseCommandLine(CommandLineText(arguments_));
    ServerName = cl.serverName;
    DatabaseName = cl.databaseName;
    SilentMode = cl.silentMode;
    InstallMode = cl.installMode;

    // Without a configuration folder there is no veltrane.ini and no login to use.
    const vl::win::DataFolders folders = vl::win::GetDataFolders();
    if (!folders.separateFolders) {
        MsgBox("The configuration folder of Veltrane is not set up, so the database update cannot start. " +
                   folders.notConfiguredReason,
               vl::ui::vbCritical);
        // At this point main has not yet connected to Ended; it finds out through HasEnded and
        // returns the exit code without entering the event loop.
        EndProgram(2);
        return;
    }
    // Trailing slashes are removed because the file name is appended with its own: "/cfg/" becomes
    // "/cfg" and then "/cfg/veltrane.ini".
    ConfigFolder = folders.configFolder;
    while (ConfigFolder.size() > 1 && ConfigFolder.endsWith('/')) ConfigFolder.chop(1);
    // Must come before the first TargetFor and OpenConnection, which take the login and the
    // password from settings_.
    settings_ = vl::win::LoadInstallSettings();
    if (!settings_.Ok()) {
        MsgBox("The installation settings cannot be used, so the database update cannot start. " + settings_.problem,
               vl::ui::vbCritical);
        EndProgram(2);
        return;
    }

    // A name that cannot be used leaves the window as if no server were known.
    auto refuse = [this] {
        MsgBox(kUnusableStartName, vl::ui::vbCritical);
        SetNotConfigured();
    };
    // A server on the command line wins and veltrane.ini is not looked at, so IniFilePath stays
    // empty and the steps receive it empty.
    if (!ServerName.isEmpty()) {
        // Only a missing catalog falls back to VeltraneStd: "/svr=SQLBOX" alone opens VeltraneStd,
        // while adding "/db=Clinic" opens Clinic.
        const QString catalog = DatabaseName.isEmpty() ? QStringLiteral("VeltraneStd") : DatabaseName;
        if (!UsableName(ServerName) || !UsableName(catalog)) return refuse();
        txtserver->setText(ServerName);
        // With the server known from the start, the box only displays it and Connect is hidden, so
        // the target cannot be changed from the window.
        txtserver->setReadOnly(true);
        Command1->setVisible(false);
        productTarget_ = TargetFor(ServerName, catalog);
        masterTarget_ = TargetFor(ServerName, QStringLiteral("CVIMaster"));
    } else if (FileExists(ConfigFolder + "/veltrane.ini")) {
        // Set before the checks that follow, so GetConnectionString can read the file even when
        // start-up stops at one of them.
        IniFilePath = ConfigFolder + "/veltrane.ini";
        const QString server = vl::win::ReadIniString(IniFilePath, "SQLServer", "DataSource");
        if (server.isEmpty()) {
            MsgBox(QStringLiteral("Configuration file, Veltrane.ini has not been set to connect to Veltrane database. "
                                  "Enter SQL Server and then Connect."),
                   vl::ui::vbExclamation);
            SetNotConfigured();
            return;
        }
        const QString catalog = vl::win::ReadIniString(IniFilePath, "SQLServer", "InitialCatalog");
        // Both names are tested before any target is built, because TargetFor relies on its
        // callers for this.
        if (!UsableName(server) || !UsableName(catalog)) return refuse();
        if (catalog.trimmed().isEmpty()) {
            // An empty catalog would open the server's maintenance database in its place.
            MsgBox(kNoCatalog, vl::ui::vbExclamation);
            SetNotConfigured();
            return;
        }
        txtserver->setText(server);
        txtserver->setReadOnly(true);
        Command1->setVisible(false);
        productTarget_ = TargetFor(server, catalog);
        masterTarget_ = TargetFor(server, QStringLiteral("CVIMaster"));
    } else {
        MsgBox(QStringLiteral("Veltrane initialization file - VELTRANE.INI - is missing. Enter SQL Server to launch DB "
                              "Updater."),
               vl::ui::vbCritical, QStringLiteral("Critical Error"));
        SetNotConfigured();
        return;
    }

    // The second connection is tried even when the first fails, and each failure shows its own
    // message. Start-up then goes on with whichever connections are open.
    ProductConnection = OpenConnection(productTarget_, QStringLiteral("Error connecting to database! "));
    MasterConnection = OpenConnection(masterTarget_, QStringLiteral("Error connecting to CVI Master database! "));

    // Has to run before the install check below, which reads the status text that ShowVersion
    // sets.
    ShowVersion();
    // An install run with nothing to update ends here with status 0, before the window is ever
    // shown. If an update is needed, the window opens as usual.
    if (lblStatus->text() == kAlreadyUpdated && InstallMode) {
        try {
            // A failure while closing is swallowed so that it cannot keep the program from ending;
            // EndProgram then releases both connections.
            if (ProductConnection) ProductConnection->Close();
        } catch (...) {
        }
        EndProgram(0);
        return;
    }
    LoadICDs();
}

// A database at or above the target version counts as updated; only a lower one gets the prompt to
// update. The DSM button is offered only in the updated case, and only when a factory exists.
void frmVLSchemaLift::ShowVersion() {
    const int version = getdbversion(ProductConnection.get());
    lblcversion->setText(QString::number(version));
    if (kTargetVersion > version) {
        cmdUpdate->setEnabled(true);
        lblStatus->setText(kClickUpdate);
    } else {
        lblStatus->setText(kAlreadyUpdated);
        cmdDSM5->setEnabled(static_cast<bool>(DsmFactory()));
    }
}

// The qualified name is needed: a plain LoadICDs() would find this member first and call itself
// without end.
void frmVLSchemaLift::LoadICDs() { vl::dbupdate::LoadICDs(); }

// Connects to the server typed by the user, always with the catalogs VeltraneStd and CVIMaster,
// whatever veltrane.ini or the command line named.
void frmVLSchemaLift::Command1_Click() {
    const QString server = txtserver->text();
    if (!UsableName(server)) {
        // Nothing is opened or closed: the window keeps the connections it has.
        MsgBox(kUnusableTypedServer, vl::ui::vbExclamation);
        return;
    }
    productTarget_ = TargetFor(server, QStringLiteral("VeltraneStd"));
    // Releases the previous connection before the new one is opened; assigning directly would keep
    // the old one alive until the new one had been made.
    ProductConnection.reset();
    ProductConnection = OpenConnection(productTarget_, QStringLiteral("Error connecting to VeltraneStd database! "));
    // Without the product database there is no version to read, so the labels and the Update DB
    // button keep what they had. A failed master connection, in contrast, does not stop the rest.
    if (!ProductConnection) return;
    masterTarget_ = TargetFor(server, QStringLiteral("CVIMaster"));
    MasterConnection.reset();
    MasterConnection = OpenConnection(masterTarget_, QStringLiteral("Error connecting to CVIMaster database! "));
    const int version = getdbversion(ProductConnection.get());
    lblcversion->setText(QString::number(version));
    lblStatus->setText(kTargetVersion > version ? kClickUpdate : kAlreadyUpdated);
    LoadICDs();
    // Undoes the disabling done by SetNotConfigured.
    cmdUpdate->setEnabled(true);
}

// The context borrows the two connections and the callbacks capture this window, so it must not
// outlive either. Replacing a connection after this call would leave the context with a dangling
// pointer, which is why cmdUpdate_Click reopens lost ones first.
StepContext frmVLSchemaLift::MakeStepContext() {
    StepContext ctx;
    ctx.product = ProductConnection.get();
    ctx.master = MasterConnection.get();
    ctx.silentMode = SilentMode;
    ctx.iniFilePath = IniFilePath;
    // Only the [Services] values the steps read: the context must not carry the database
    // password or the content passphrases along.
    QHash<QString, QString> services;
    // Keys are put in lower case here and again on lookup, so the steps may write them in any
    // case. A key not in the list gives an empty string.
    for (const QString& key : StepServiceKeys()) services.insert(key.toLower(), settings_.Value("Services", key));
    // The table is captured by value because the local one is gone once this method returns.
    ctx.setting = [services](const QString& key) { return services.value(key.toLower()); };
    // Like the other three display callbacks, this one ends in KeepPainting; without it a change
    // would not show until the run gave the thread back.
    ctx.setProgress = [this](int p) {
        pnlprogress->setValue(p);
        KeepPainting();
    };
    ctx.setProgress2 = [this](int p) {
        pnlprogress2->setValue(p);
        KeepPainting();
    };
    ctx.showProgress2 = [this](bool shown) {
        pnlprogress2->setVisible(shown);
        KeepPainting();
    };
    ctx.setCaption2 = [this](const QString& caption) {
        Label4->setText(caption);
        KeepPainting();
    };
    return ctx;
}

// Installed on the application for the length of a run, so it sees the events of every object, not
// only this window's. Returning true drops an event; paint, timer and other kinds not listed go
// through, which keeps the window drawn.
bool frmVLSchemaLift::eventFilter(QObject* watched, QEvent* event) {
    if (running_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // Only input for this window is dropped (a message box of the run takes its own).
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Handles pending events for at most about 50 ms per call, so frequent progress reports cannot
// stall a step for long. Outside a run it does nothing.
void frmVLSchemaLift::KeepPainting() {
    // The run is synchronous on this thread: the window is drawn here while input to it
    // is dropped by the filter the run installs.
    if (running_) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Runs the whole chain of steps before returning. The order is: reopen lost connections, build the
// context, run under the input filter, then report once the filter and the busy pointer are gone.
void frmVLSchemaLift::cmdUpdate_Click() {
    // KeepPainting handles events in the middle of a run, so this slot could otherwise be entered
    // a second time.
    if (running_) return;
    // A session that an earlier run lost is opened afresh: this run takes its own lock on it.
    if (ProductConnection && ProductConnection->IsLost())
        ProductConnection = OpenConnection(productTarget_, QStringLiteral("Error connecting to database! "));
    if (MasterConnection && MasterConnection->IsLost())
        MasterConnection = OpenConnection(masterTarget_, QStringLiteral("Error connecting to CVI Master database! "));
    // Both counters start from 0 in each run. The context holds its own copies, which are read
    // back after the run.
    NextSymptomId = 0;
    NextGoalId = 0;
    StepContext ctx = MakeStepContext();
    ctx.nextSymptomId = NextSymptomId;
    ctx.nextGoalId = NextGoalId;

    RunResult result;
    {
        // The inner block ends before anything is reported, so the message box appears with the
        // normal pointer and the window accepts input again.
        vl::ui::BusyPointer busy;
        // Ties the flag and the filter to the scope, so both are undone even if UpdateDatabase
        // throws; otherwise the window would stay deaf to input and refuse to close.
        struct Running {
            frmVLSchemaLift* w;
            explicit Running(frmVLSchemaLift* window) : w(window) {
                w->running_ = true;
                qApp->installEventFilter(w);
            }
            ~Running() {
                qApp->removeEventFilter(w);
                w->running_ = false;
            }
        } running(this);
        // The starting version is taken from the label, as last written by ShowVersion, Connect or
        // a completed run; text that is not a number would count as 0.
        result = UpdateDatabase(ctx, steps_, lblcversion->text().toInt());
        NextSymptomId = ctx.nextSymptomId;
        NextGoalId = ctx.nextGoalId;
        if (result.outcome == RunResult::Outcome::Completed) {
            lblcversion->setText(QString::number(result.version));
            pnlprogress->setValue(100);
        }
    }
    if (result.outcome == RunResult::Outcome::Completed) {
        // A silent run ends with status 0 and shows no message, as nobody may be there to confirm
        // one.
        if (SilentMode) {
            EndProgram(0);
            return;
        }
        MsgBox(result.Message(), vl::ui::vbInformation, QStringLiteral("Veltrane Database Update"));
        // Reached only after the message box has been closed, so the full bar stays visible behind
        // it until then.
        pnlprogress->setValue(0);
        cmdDSM5->setEnabled(static_cast<bool>(DsmFactory()));
        return;
    }
    // The run did not finish: nothing is stamped and the window keeps its state. An
    // unattended run must not wait for anybody: it reports and ends with a failure status.
    if (SilentMode) {
        std::fprintf(stderr, "VLSchemaLift: %s\n", qPrintable(result.Message()));
        // Pushes the message out before the program starts to end, even if the stream is buffered.
        std::fflush(stderr);
        EndProgram(1);
        return;
    }
    MsgBox(result.Message(),
           result.outcome == RunResult::Outcome::Incomplete ? vl::ui::vbExclamation : vl::ui::vbCritical);
}

void frmVLSchemaLift::cmdDSM5_Click() {
    if (!DsmFactory()) return;
    // The window takes ownership of what the factory returns and deletes it once the modal dialog
    // has closed, so the factory must not keep the pointer. It may return null, and then nothing
    // opens.
    std::unique_ptr<QDialog> dialog(DsmFactory()(*this));
    if (dialog) vl::ui::ShowModal(dialog.get());
}

// The paths passed in start with "/", so trailing slashes of the site are removed first: a site
// ending in "/" plus "/docs/a.pdf" gets one slash at the join, not two.
void frmVLSchemaLift::OpenBackupDocument(const QString& path) {
    QString site = settings_.Value("Services", "BackupSite").trimmed();
    if (site.isEmpty()) return;
    while (site.endsWith('/')) site.chop(1);
    vl::ui::ShellOpen(site + path);
}

void frmVLSchemaLift::SSPanel1_Click() { OpenBackupDocument(QStringLiteral("/docs/EnsureYourDatabaseBackedUpCorrectly.pdf")); }

void frmVLSchemaLift::SSPanel2_Click() { OpenBackupDocument(QStringLiteral("/recordings/VLDatabaseBackup20140122.wmv")); }

// Each connection has its own try block, so an error while closing the first does not leave the
// second open. Both pointers end up null, which makes a second call harmless.
void frmVLSchemaLift::Form_Unload() {
    for (auto* conn : {&ProductConnection, &MasterConnection}) {
        try {
            if (*conn) (*conn)->Close();
        } catch (...) {
        }
        conn->reset();
    }
}

// The single way to end the program: it closes the connections, hides the window and emits Ended.
// A repeated call stores its exit code but does not emit again.
void frmVLSchemaLift::EndProgram(int exitCode) {
    exitCode_ = exitCode;
    if (ended_) return;
    Form_Unload();
    // Set before the signal goes out, so a slot that asks HasEnded or CurrentState already sees
    // the program as ended.
    ended_ = true;
    hide();
    emit Ended(exitCode);
}

void frmVLSchemaLift::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Closing would take the connections from under the steps.
        event->ignore();
        return;
    }
    // Passes the stored code on, so closing the window by hand ends with 0 unless another status
    // was set before.
    EndProgram(exitCode_);
    event->accept();
}

void frmVLSchemaLift::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Puts the keyboard on Update DB when there is something to run; a disabled button could not
    // take the focus.
    if (cmdUpdate->isEnabled()) cmdUpdate->setFocus();
}

}  // namespace vl::dbupdate
