// The update window driven headless against the test cluster.
#include "dbupdate/app/frmVLSchemaLift.h"
#include "dbupdate/content/tests/ContentTexts.h"
#include "dbupdate/content/Cipher.h"
#include "dbupdate/content/Icd10Content.h"
#include "dbupdate/content/PlannerContent.h"
#include "dbupdate/content/Icd9Content.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Steps.h"
#include "dbupdate/steps/Steps901To904.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>

#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds a printer through the namespace of the argument's type. QString is in the
// global namespace, so this has to stay outside the unnamed one below, or failures would not print
// the text readably.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vl::dbupdate;
using vl::dbupdate::testing::kIcd10NoticeText;
using vl::dbupdate::testing::kPlannerError;
using vl::dbupdate::testing::kPlannerNotice;
using vl::test::ScriptedUi;
namespace ui = vl::ui;

namespace {

// Shown when there is neither an ini file nor a server on the command line. kMsg2 is for an ini
// file that exists but names no server.
const QString kMsg1 = "Veltrane initialization file - VELTRANE.INI - is missing. Enter SQL Server to launch DB Updater.";
const QString kMsg2 =
    "Configuration file, Veltrane.ini has not been set to connect to Veltrane database. Enter SQL Server and then Connect.";
const QString kClickUpdate = "Click Update DB to update Veltrane's database.";
const QString kAlreadyUpdated = "Database has already been updated.";
const QString kRefusedServer = "127.0.0.1:1";  // nothing listens there

// Every row of the query, fields joined by "|".
QStringList Dump(vl::db::Connection& c, const QString& sql) {
    QStringList rows;
    auto rs = c.Query(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        // A null gets its own mark, so that it differs from an empty text in a comparison. A row
        // of two fields comes out as "F41.1|300.02". Rows keep the order of the query, so a caller
        // that compares several needs an ORDER BY.
        for (int i = 0; i < rs.FieldCount(); ++i) fields << (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText());
        rows << fields.join('|');
    }
    return rows;
}

// Each test prepares the ini file and the database, tells ScriptedUi which messages to expect, and
// then starts the window or clicks a button. The expectation has to come first, because the
// message appears inside that call. Folders, settings, program folder, statement faults and the
// ICD-9 list are shared by the whole process, so TearDown puts them back.
class WindowTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        // The base class comes first: database() is needed on the next line to learn the host,
        // user and password of the test cluster.
        DbTest::SetUp();
        target = vl::db::ConnectionParams::Parse(database().ConnectionString());
        vl::win::DataFolders folders;
        folders.separateFolders = true;
        folders.configFolder = folders.dataFolder = folders.scratchFolder = config.Path();
        vl::win::SetDataFoldersOverride(folders);
        vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
        settings.SetValue("Database", "Login", target.user);
        settings.SetValue("Database", "Password", target.password);
        // BackupLinksOpenTheDocuments builds its expected links from this value. The slash at its
        // end is part of that test.
        settings.SetValue("Services", "BackupSite", "https://help.example.test/");
        vl::win::SetInstallSettingsOverride(settings);
    }
    void TearDown() override {
        // Closes the window's sessions while the test database still exists; the base class comes
        // last for the same reason.
        window.reset();
        // A fault that no statement has used up would otherwise strike in a later test.
        vl::db::ClearStatementFaults();
        vl::win::SetDataFoldersOverride(std::nullopt);
        vl::win::SetInstallSettingsOverride(std::nullopt);
        vl::win::SetProgramFolderOverride(std::nullopt);
        // An empty list has loaded == false, which is what the tests of loading start from.
        ICD9CodeList() = Icd9CodeList();
        DbTest::TearDown();
    }

    // A null catalog leaves the InitialCatalog line out, while a pointer to an empty string writes
    // the key without a value. Both forms occur in practice and
    // IniWithoutCatalogSaysSoAndConnectsNowhere tries the two.
    void WriteIni(const QString& server, const QString* catalog) {
        QByteArray text = "[SQLServer]\r\nDataSource=" + server.toUtf8() + "\r\n";
        if (catalog) text += "InitialCatalog=" + catalog->toUtf8() + "\r\n";
        config.Write("veltrane.ini", text);
    }
    // Names the test's own database on the cluster, which is at version 90000 until a test changes
    // it.
    void WriteGoodIni() { WriteIni(target.host, &database().Name()); }

    // Replaces the window of an earlier call, so a reference from that call is dead afterwards.
    // endedWith is not reset here: a test that starts several windows sets it back to -1 itself.
    frmVLSchemaLift& Start(const QStringList& args = {}) {
        window = std::make_unique<frmVLSchemaLift>(args);
        // Connected before Form_Load, because with /INSTALL the program can end inside it and the
        // signal would be missed.
        QObject::connect(window.get(), &frmVLSchemaLift::Ended, [this](int code) { endedWith = code; });
        window->Form_Load();
        return *window;
    }

    // The message a failed open gives: context, number, ", ", description.
    QString OpenError(const QString& server, const QString& catalog, const QString& context) {
        // Makes the same failing attempt as the window and takes the wording from it, so the tests
        // do not depend on how the client library or the server phrases an error. The server and
        // catalog given must be ones that do not open.
        vl::db::Connection c;
        try {
            c.Open("Provider=SQLOLEDB;Data Source=" + server + ";Initial Catalog=" + catalog + ";User Id=" + target.user +
                   ";Password=" + target.password + "; ");
        } catch (const vl::db::DbError& e) {
            return context + e.SqlState() + ", " + e.Description();
        }
        ADD_FAILURE() << "the connection opened";
        return QString();
    }

    // The built steps, with the steps of later work as no-ops, so that a run can complete.
    static StepRegistry FirstFour() {
        // With these four alone a run ends as Incomplete, and Missing() names the steps of the
        // chain that have no function.
        StepRegistry steps;
        steps.Register("Update901", Update901);
        steps.Register("Update902", Update902);
        steps.Register("Update903", Update903);
        steps.Register("Update904", Update904);
        return steps;
    }
    static StepRegistry CompleteChain() {
        StepRegistry steps = FirstFour();
        // The no-ops write nothing, not even a row in SchemaInfo. That is why Marks() lists just
        // 901 to 904 after a complete run, although the version then reads 120005.
        for (const QString& name : steps.Missing()) steps.Register(name, [](StepContext&) {});
        return steps;
    }

    // The steps recorded as done in SchemaInfo. They are read through the fixture's session and
    // not the window's, so the list shows what a run has committed.
    QStringList Marks() {
        QStringList marks;
        auto rs = db().Query("SELECT Version FROM SchemaInfo ORDER BY Version");
        for (; !rs.Eof(); rs.MoveNext()) marks << rs.Text("Version");
        return marks;
    }

    vl::test::TempFolder config;
    vl::db::ConnectionParams target;
    // Declared before the window and so destroyed after it: a window that is still open can reach
    // its user interface to the last.
    ScriptedUi ui;
    std::unique_ptr<frmVLSchemaLift> window;
    // -1 means that Ended has not been emitted; the tests see 0 for success and 1 for a failed
    // silent run.
    int endedWith = -1;
};

TEST_F(WindowTest, LayoutCaptionsFontsAndTabOrder) {
    // Built without Form_Load, so what is checked is the state before any ini file, command line
    // or database is looked at.
    frmVLSchemaLift w({});
    EXPECT_EQ(w.windowTitle(), "Veltrane Pro - DB Update");
    EXPECT_EQ(w.size(), QSize(503, 366));
    // A null caption marks the two progress bars, which have no text to compare. An empty caption
    // is compared, and means that the control starts blank.
    struct Control { QWidget* widget; const char* name; const char* caption; QRect rect; bool bold; } controls[] = {
        {w.Label1, "Label1", "Current Veltrane Database Version", {15, 15, 206, 16}, true},
        {w.lblcversion, "lblcversion", "", {240, 15, 76, 16}, false},
        {w.Label2, "Label2", "New Veltrane Database Version", {15, 40, 206, 16}, true},
        {w.lblnewversion, "lblnewversion", "120005", {240, 40, 66, 16}, false},
        {w.Label3, "Label3", "Server", {25, 80, 51, 16}, true},
        {w.txtserver, "txtserver", "", {85, 75, 276, 21}, false},
        {w.Command1, "Command1", "Connect", {365, 72, 101, 26}, false},
        {w.cmdUpdate, "cmdUpdate", "Update DB", {85, 110, 121, 31}, false},
        {w.cmdDSM5, "cmdDSM5", "Update DSM Screens for DSM-5", {220, 110, 246, 31}, true},
        {w.Label5, "Label5",
         "IMPORTANT: Be sure to backup your database before proceeding with this update. Backing up will ensure your "
         "data is protected in the unlikely event of data loss.",
         {10, 150, 476, 31}, true},
        {w.SSPanel1, "SSPanel1", "How do I backup my database?", {140, 190, 211, 21}, true},
        {w.SSPanel2, "SSPanel2", "How do I backup my database? Video", {130, 220, 251, 21}, true},
        {w.lblStatus, "lblStatus", "", {20, 250, 466, 16}, false},
        {w.pnlprogress, "pnlprogress", nullptr, {5, 275, 481, 21}, false},
        {w.Label4, "Label4", "Updating for ICD Codes", {10, 305, 426, 16}, false},
        {w.pnlprogress2, "pnlprogress2", nullptr, {5, 325, 481, 21}, false},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->objectName(), c.name);
        // The lookup by name has to give the same widget as the member, which also shows that it
        // is a child of the window.
        EXPECT_EQ(w.findChild<QWidget*>(c.name), c.widget) << c.name;
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
        EXPECT_EQ(c.widget->font().family(), "MS Sans Serif") << c.name;
        EXPECT_DOUBLE_EQ(c.widget->font().pointSizeF(), 8.25) << c.name;
        EXPECT_EQ(c.widget->font().bold(), c.bold) << c.name;
        if (!c.caption) continue;
        // The text is read according to the widget's real type: label, button or edit box. The
        // casts that do not fit return null and are passed over.
        if (auto* l = qobject_cast<QLabel*>(c.widget)) {
            EXPECT_EQ(l->text(), c.caption) << c.name;
        }
        if (auto* b = qobject_cast<QPushButton*>(c.widget)) {
            EXPECT_EQ(b->text(), c.caption) << c.name;
        }
        if (auto* e = qobject_cast<QLineEdit*>(c.widget)) {
            EXPECT_EQ(e->text(), c.caption) << c.name;
        }
    }
    EXPECT_EQ(w.Label5->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.cmdDSM5->isEnabled());
    EXPECT_EQ(w.pnlprogress->value(), 0);

    // The focus chain is a ring that also holds widgets which take no Tab, such as labels, hence
    // the filter. The loop tests at its end because it starts on the very widget that stops it.
    QList<QWidget*> order;
    QWidget* at = w.cmdUpdate;
    do {
        if (at->focusPolicy() & Qt::TabFocus) order << at;
        at = at->nextInFocusChain();
    } while (at != w.cmdUpdate);
    EXPECT_EQ(order, (QList<QWidget*>{w.cmdUpdate, w.txtserver, w.Command1, w.cmdDSM5}));
}

TEST_F(WindowTest, Message1WithoutIniOrServer) {
    ui.ExpectMessage(kMsg1, "Critical Error", ui::vbOK, ui::vbCritical);
    frmVLSchemaLift& w = Start();
    // NotConfigured means that there is nothing to connect to yet. Update DB is off, while the
    // server box and Connect stay usable, as they are the way out of this state.
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::NotConfigured);
    EXPECT_EQ(w.lblcversion->text(), "Not Detected");
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.txtserver->isReadOnly());
    EXPECT_FALSE(w.Command1->isHidden());
    EXPECT_FALSE(w.cmdDSM5->isEnabled());
    EXPECT_EQ(w.lblStatus->text(), "");
    EXPECT_FALSE(w.ProductConnection);
    EXPECT_EQ(w.IniFilePath, "");
}

TEST_F(WindowTest, Message2WithAnIniThatNamesNoServer) {
    const QString catalog = database().Name();
    // The file has a catalog but an empty DataSource. The catalog alone does not lead to a
    // connection, neither to the product nor to the master.
    WriteIni("", &catalog);
    ui.ExpectMessage(kMsg2, "VLSchemaLift", ui::vbOK, ui::vbExclamation);
    frmVLSchemaLift& w = Start({"/s"});  // the silent switch changes nothing at start-up
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::NotConfigured);
    EXPECT_EQ(w.lblcversion->text(), "Not Detected");
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.Command1->isHidden());
    EXPECT_FALSE(w.ProductConnection);
    EXPECT_FALSE(w.MasterConnection);
}

TEST_F(WindowTest, Message3WhenTheProductDatabaseDoesNotOpen) {
    const QString catalog = "no_such_catalog";
    WriteIni(target.host, &catalog);
    // OpenError opens its connection here, before the window exists, and has to fail in the same
    // way as the window's own attempt.
    ui.ExpectMessage(OpenError(target.host, catalog, "Error connecting to database! "), "VLSchemaLift", ui::vbOK,
                     ui::vbOKOnly);
    frmVLSchemaLift& w = Start();
    EXPECT_FALSE(w.ProductConnection);
    // The two connections are tried independently: a product database that fails to open does not
    // keep the master from opening. The test cluster therefore needs a CVIMaster database.
    ASSERT_TRUE(w.MasterConnection);  // CVIMaster of the same server
    EXPECT_EQ(w.MasterTarget().database, "CVIMaster");
    // With no connection the version counts as 0, which is below the target, so the window offers
    // the update all the same.
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::UpdateNeeded);
    EXPECT_EQ(w.lblcversion->text(), "0");
    EXPECT_EQ(w.lblStatus->text(), kClickUpdate);
    // Update DB without the product database stops at once.
    ui.ExpectMessage("The database update stopped in Update1100. 08003, The connection to the database is not open.",
                     "VLSchemaLift", ui::vbOK, ui::vbCritical);
    // mouseClick delivers the press and the release directly and the run works on the window's
    // thread, so the run is over when this returns. Version 0 does not lead to the refusal for
    // databases older than 9.0; the message is about the connection.
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(w.lblcversion->text(), "0");
}

TEST_F(WindowTest, Messages3And4ForAWrongServerOnTheCommandLine) {
    WriteGoodIni();  // not read: the command line names the server
    // Two attempts fail, the product first and then the master, and each has its own opening
    // words. The expectations are queued in that order.
    ui.ExpectMessage(OpenError(kRefusedServer, "VeltraneStd", "Error connecting to database! "), "VLSchemaLift", ui::vbOK,
                     ui::vbOKOnly)
        .ExpectMessage(OpenError(kRefusedServer, "CVIMaster", "Error connecting to CVI Master database! "),
                       "VLSchemaLift", ui::vbOK, ui::vbOKOnly);
    frmVLSchemaLift& w = Start({kRefusedServer});
    // The command line gives a server and no database, so the standard name is used. The ini file
    // names the test's database, so this value also shows that the file was not read.
    EXPECT_EQ(w.ProductTarget().database, "VeltraneStd");
    EXPECT_EQ(w.ProductTarget().user, target.user);
    EXPECT_EQ(w.IniFilePath, "");
    EXPECT_EQ(w.txtserver->text(), kRefusedServer);
    // The server was given at start-up, so the box is locked and Connect is hidden even though the
    // connection failed. Compare Message1WithoutIniOrServer, where no server is known.
    EXPECT_TRUE(w.txtserver->isReadOnly());
    EXPECT_TRUE(w.Command1->isHidden());
    EXPECT_EQ(w.lblcversion->text(), "0");
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::UpdateNeeded);
}

TEST_F(WindowTest, StartsFromTheIni) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    ASSERT_TRUE(w.ProductConnection);
    ASSERT_TRUE(w.MasterConnection);
    EXPECT_EQ(w.ProductTarget().database, database().Name());
    EXPECT_EQ(w.IniFilePath, config.File("veltrane.ini"));
    EXPECT_EQ(w.txtserver->text(), target.host);
    EXPECT_TRUE(w.txtserver->isReadOnly());
    EXPECT_TRUE(w.Command1->isHidden());
    // The number packs the version in steps of one hundred: 9.0 is 90000, 8.5 is 80500 and 12.0.5
    // is 12 * 10000 + 0 * 100 + 5 = 120005.
    EXPECT_EQ(w.lblcversion->text(), "90000");
    EXPECT_EQ(w.lblStatus->text(), kClickUpdate);
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.cmdDSM5->isEnabled());
    // The password never reaches a control of the window.
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) EXPECT_FALSE(!target.password.isEmpty() && e->text().contains(target.password));
}

// The update program's sessions wait for a locked row as long as the installation says,
// and have no statement timeout whatever the scheduler's is: its loads are long.
TEST_F(WindowTest, SessionsTakeTheInstallationsLockTimeoutAndNoStatementTimeout) {
    // The override replaces the fixture's settings as a whole, so the login and password have to
    // be given again.
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.SetValue("Database", "Login", target.user);
    settings.SetValue("Database", "Password", target.password);
    settings.lockTimeoutSeconds = 4;
    // A value that would show up as 45s if it were passed on. The session is expected to report 0,
    // which in PostgreSQL means no limit.
    settings.statementTimeoutSeconds = 45;
    vl::win::SetInstallSettingsOverride(settings);
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    // Both timeouts belong to a session, so the product and the master are asked separately.
    for (vl::db::Connection* c : {w.ProductConnection.get(), w.MasterConnection.get()}) {
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Query("SHOW lock_timeout").Field(0).toText(), "4s");
        EXPECT_EQ(c->Query("SHOW statement_timeout").Field(0).toText(), "0");
    }
}

TEST_F(WindowTest, TheIcd9ListIsLoadedOnlyAfterAConnectionAttempt) {
    ICD9CodeList() = Icd9CodeList();
    // With no server there is no attempt to connect, and the list must stay unloaded. The second
    // start in this test has a server, and by then the list must be there.
    WriteIni("", nullptr);
    ui.ExpectMessage(kMsg2, "VLSchemaLift", ui::vbOK);
    Start();
    EXPECT_FALSE(ICD9CodeList().loaded);
    WriteGoodIni();
    Start();
    EXPECT_TRUE(ICD9CodeList().loaded);
}

TEST_F(WindowTest, UpdateDbHoldsTheFocusWhenTheWindowOpens) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    w.show();
    // A widget reports focus only in a window that is shown and active, so the test waits until
    // the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.cmdUpdate->hasFocus());
}

// Without a catalog the server would open its maintenance database in the product's place.
TEST_F(WindowTest, IniWithoutCatalogSaysSoAndConnectsNowhere) {
    const QString empty;
    // Two cases: the key is absent, and the key is there without a value. The cast gives both
    // pointers one type, which the braced list needs.
    for (const QString* catalog : {static_cast<const QString*>(nullptr), &empty}) {
        WriteIni(target.host, catalog);
        ui.ExpectMessage("Configuration file, Veltrane.ini names no Veltrane database: [SQLServer] InitialCatalog is "
                         "empty. Enter the database name there and start the update again, or enter SQL Server and "
                         "then Connect.",
                         "VLSchemaLift", ui::vbOK, ui::vbExclamation);
        frmVLSchemaLift& w = Start();
        EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::NotConfigured);
        EXPECT_FALSE(w.ProductConnection);
        EXPECT_FALSE(w.MasterConnection);
        // A server is known here, unlike in the two messages at the top, but the window still
        // counts as not configured and Connect stays visible.
        EXPECT_FALSE(w.cmdUpdate->isEnabled());
        EXPECT_FALSE(w.Command1->isHidden());
    }
}

TEST_F(WindowTest, InstallExitWhenUpToDate) {
    WriteGoodIni();
    // Written through the fixture's session before the window starts, because the version is read
    // in Form_Load.
    db().Execute("Update version_info set version = ?, DBVersion = ?", {"12.0.5", 120005});
    frmVLSchemaLift& w = Start({"/INSTALL"});
    // With /INSTALL and nothing to update the program ends inside Form_Load: status 0, no window,
    // no message and the product connection released. The exit code is checked twice, as the
    // window keeps it and as the Ended signal carried it.
    EXPECT_TRUE(w.HasEnded());
    EXPECT_EQ(w.ExitCode(), 0);
    EXPECT_EQ(endedWith, 0);
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::Ended);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.ProductConnection);
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(WindowTest, InstallWithAnOlderDatabaseOpensTheWindow) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start({"x", "/INSTALL"});
    // The base database is at 90000, below the target, so the switch that ends the program in the
    // test above leaves it running here.
    EXPECT_FALSE(w.HasEnded());
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::UpdateNeeded);
}

TEST_F(WindowTest, UpToDateWithoutInstall) {
    WriteGoodIni();
    // One above the target of 120005. A newer database counts as up to date, so the check must not
    // ask for equality. The version text is left alone, as the number decides.
    db().Execute("Update version_info set DBVersion = ?", {120006});
    frmVLSchemaLift& w = Start();
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::UpToDate);
    EXPECT_EQ(w.lblStatus->text(), kAlreadyUpdated);
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.cmdDSM5->isEnabled());  // no dialog to open
}

TEST_F(WindowTest, DsmButtonOpensAFreshDialogEachTime) {
    int made = 0;
    // The factory belongs to the class and not to a window, and this one refers to a local
    // variable. It is taken away again in the last line, before that variable goes out of scope.
    frmVLSchemaLift::SetDsmDialogFactory([&made](frmVLSchemaLift& owner) -> QDialog* {
        auto* d = new QDialog(&owner);
        d->setObjectName("frmNewDSM");
        // Numbers the dialogs in the order they are made, so the test can tell a new one from one
        // that is shown again.
        d->setProperty("serial", ++made);
        return d;
    });
    WriteGoodIni();
    db().Execute("Update version_info set DBVersion = ?", {120005});
    frmVLSchemaLift& w = Start();
    // The button needs both things: a database at the target version and a factory.
    // UpToDateWithoutInstall has the first without the second and finds it off.
    ASSERT_TRUE(w.cmdDSM5->isEnabled());
    QList<int> shown;
    // Plays the user who closes the dialog, and notes which one was shown.
    auto record = [&shown](QDialog* d) { shown << d->property("serial").toInt(); return int(QDialog::Rejected); };
    ui.ExpectDialog("frmNewDSM", record).ExpectDialog("frmNewDSM", record);
    QTest::mouseClick(w.cmdDSM5, Qt::LeftButton);
    QTest::mouseClick(w.cmdDSM5, Qt::LeftButton);
    // A dialog kept and shown twice would give 1, 1.
    EXPECT_EQ(shown, (QList<int>{1, 2}));
    EXPECT_TRUE(w.findChildren<QDialog*>().isEmpty());  // each is discarded when closed
    frmVLSchemaLift::SetDsmDialogFactory({});
}

TEST_F(WindowTest, NoFolderConfigurationEndsWithAFailureStatus) {
    vl::win::DataFolders none;
    // The reason is expected at the end of the message, so the user learns which file was looked
    // for.
    none.notConfiguredReason = "No folders file at /nowhere/folders.ini.";
    vl::win::SetDataFoldersOverride(none);
    ui.ExpectMessage("The configuration folder of Veltrane is not set up, so the database update cannot start. "
                     "No folders file at /nowhere/folders.ini.",
                     "VLSchemaLift", ui::vbOK, ui::vbCritical);
    frmVLSchemaLift& w = Start();
    EXPECT_TRUE(w.HasEnded());
    EXPECT_NE(w.ExitCode(), 0);
}

TEST_F(WindowTest, ConnectToATypedServer) {
    // Databases are created and dropped from a session in another one, since PostgreSQL cannot
    // drop the database a session is connected to.
    vl::db::Connection admin;
    admin.Open(vl::test::ClusterConnectionString("postgres"));
    // A run that was cut short may have left the database behind. FORCE also ends sessions that
    // are still open in it.
    admin.Execute("DROP DATABASE IF EXISTS \"VeltraneStd\" WITH (FORCE)");
    admin.Execute("CREATE DATABASE \"VeltraneStd\" TEMPLATE vl_base STRATEGY FILE_COPY");
    // Settings made with ALTER DATABASE are not copied from a template. Without this the
    // unqualified table names would not be looked up in the dbo schema.
    admin.Execute("ALTER DATABASE \"VeltraneStd\" SET search_path = dbo, public");

    ui.ExpectMessage(kMsg1, "Critical Error", ui::vbOK);
    frmVLSchemaLift& w = Start();
    w.txtserver->setText(target.host);
    // Connect takes the typed server with the standard database name, as a server on the command
    // line does.
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    ASSERT_TRUE(w.ProductConnection);
    EXPECT_TRUE(w.MasterConnection);
    EXPECT_EQ(w.ProductTarget().database, "VeltraneStd");
    EXPECT_EQ(w.lblcversion->text(), "90000");
    EXPECT_EQ(w.lblStatus->text(), kClickUpdate);
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    // After a typed name the box and the button stay usable, so another server can be tried. After
    // a start from the ini file they are locked and hidden.
    EXPECT_FALSE(w.Command1->isHidden());
    EXPECT_FALSE(w.txtserver->isReadOnly());

    // A typed name with ";" opens nothing and keeps the connections the window has.
    vl::db::Connection* open = w.ProductConnection.get();
    w.txtserver->setText(target.host + ";Initial Catalog=postgres");
    ui.ExpectMessage("The server name contains \";\" and cannot be used. Enter the server name without it and then "
                     "Connect.",
                     "VLSchemaLift", ui::vbOK, ui::vbExclamation);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(w.ProductConnection.get(), open);
    EXPECT_EQ(w.ProductTarget().database, "VeltraneStd");
    EXPECT_EQ(w.lblcversion->text(), "90000");

    // A second Connect to a server that refuses: the message, no product connection, the rest unchanged.
    w.txtserver->setText(kRefusedServer);
    // The opening words differ from those at start-up, as they name the database. One message is
    // queued and not two.
    ui.ExpectMessage(OpenError(kRefusedServer, "VeltraneStd", "Error connecting to VeltraneStd database! "),
                     "VLSchemaLift", ui::vbOK, ui::vbOKOnly);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    // The old connection is gone although the new one failed, while the label still shows the
    // version read from the earlier server.
    EXPECT_FALSE(w.ProductConnection);
    EXPECT_EQ(w.lblcversion->text(), "90000");
    window.reset();
    admin.Execute("DROP DATABASE \"VeltraneStd\" WITH (FORCE)");
}

// Update DB on the 9.0 base database with the steps that are built so far.
TEST_F(WindowTest, UpdateDbReportsTheStepsNotBuiltYet) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    w.SetSteps(FirstFour());
    // The expected message is made from a result with the same outcome and the same list of steps,
    // so the test follows as steps are added to the chain.
    RunResult expected;
    expected.outcome = RunResult::Outcome::Incomplete;
    expected.notBuilt = FirstFour().Missing();
    ui.ExpectMessage(expected.Message(), "VLSchemaLift", ui::vbOK, ui::vbExclamation);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(w.lblcversion->text(), "90000");
    // The four steps have been done and recorded although the run is incomplete. The version
    // number stays at 90000, since it moves only with a complete chain.
    EXPECT_EQ(Marks(), (QStringList{"901", "902", "903", "904"}));
    EXPECT_EQ(getdbversion(&db()), 90000);

    // A second Update DB changes neither the schema nor the seeded rows.
    auto snapshot = [this] {
        QStringList s;
        for (const char* sql : {"SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || "
                                "coalesce(character_maximum_length, 0) || ' ' || is_nullable || ' ' || "
                                "coalesce(column_default, '') FROM information_schema.columns "
                                "WHERE table_schema = 'dbo' ORDER BY 1",
                                "SELECT indexname || ' ' || indexdef FROM pg_indexes WHERE schemaname = 'dbo' ORDER BY 1",
                                "SELECT CAST(Version AS text) FROM SchemaInfo ORDER BY 1",
                                "SELECT CallService || CallCode || CallDescription || CallCategory FROM CourtesyCallCodes ORDER BY 1",
                                "SELECT UP_ID || UP_UserID || UP_Pref_Detail || coalesce(UP_PD_Value, '') || UP_DateCreated "
                                "FROM User_Preferences ORDER BY UP_ID",
                                "SELECT coalesce(ALEnabled, -1) || '' FROM Settings"}) {
            auto rs = db().Query(sql);
            for (; !rs.Eof(); rs.MoveNext()) s << rs.Field(0).toText();
        }
        return s;
    };
    const QStringList before = snapshot();
    ui.ExpectMessage(expected.Message(), "VLSchemaLift", ui::vbOK, ui::vbExclamation);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowTest, FailureRuleThenARerunCompletes) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    w.SetSteps(CompleteChain());
    // The statement belongs to Update903, so two steps succeed before the run stops. The code and
    // the text given here come back in the message.
    vl::db::FailNextStatement("Update Settings Set ALEnabled", "XX000", "injected failure");
    ui.ExpectMessage("The database update stopped in Update903. XX000, injected failure", "VLSchemaLift", ui::vbOK,
                     ui::vbCritical);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(w.lblcversion->text(), "90000");
    // The bar stays where the run stopped, whereas a complete run sets it back to 0.
    EXPECT_EQ(w.pnlprogress->value(), 15);
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.cmdDSM5->isEnabled());
    // A step gets its mark once it has succeeded, so 903 is absent. The marks of the two earlier
    // steps survive the failure.
    EXPECT_EQ(Marks(), (QStringList{"901", "902"}));
    EXPECT_EQ(getdbversion(&db()), 90000);

    ui.ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
    // The fault was used up by the first run, so the same window can go on without a restart.
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(w.lblcversion->text(), "120005");
    EXPECT_EQ(w.pnlprogress->value(), 0);
    EXPECT_EQ(Marks(), (QStringList{"901", "902", "903", "904"}));
    // A complete run writes the version twice, as a text here and as the number that getdbversion
    // reads.
    EXPECT_EQ(db().Query("SELECT version FROM version_info").Text("version"), "12.0.5");
    EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::UpdateNeeded);  // the status line is left as it was
}

// A session lost in the middle of a run stops it under the failure rule, without a stamp and
// without opening a new session behind the run's back; the next Update DB opens a fresh one
// and completes.
TEST_F(WindowTest, ALostSessionStopsTheRunAndTheNextRunOpensAFreshSession) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    w.SetSteps(CompleteChain());
    // Here the session itself is lost at the statement, while FailNextStatement in the test above
    // leaves it usable.
    vl::db::LoseNextAnswer("Update Settings Set ALEnabled");
    ui.ExpectMessage("The database update stopped in Update903. 08006, The connection to the database was lost; run "
                     "the update again.",
                     "VLSchemaLift", ui::vbOK, ui::vbCritical);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(w.lblcversion->text(), "90000");
    EXPECT_FALSE(w.cmdDSM5->isEnabled());
    // No reopening inside the run: a new session would carry on without whatever the lost one had
    // held, such as its transaction or the update lock.
    EXPECT_EQ(w.ProductConnection->Reopens(), 0);
    EXPECT_EQ(Marks(), (QStringList{"901", "902"}));
    EXPECT_EQ(getdbversion(&db()), 90000);

    // The window and its steps are the same as before. Pressing the button again is enough, with
    // no need for Connect or a restart.
    ui.ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(w.lblcversion->text(), "120005");
    EXPECT_EQ(Marks(), (QStringList{"901", "902", "903", "904"}));
}

TEST_F(WindowTest, SilentRunsEndWithTheirStatus) {
    WriteGoodIni();
    {
        // With /s nobody is there to answer a message box, so the failure goes to standard error
        // and the program ends with status 1. The same failure in a window that is not silent
        // leaves it open for another try.
        frmVLSchemaLift& w = Start({"/s"});
        w.SetSteps(CompleteChain());
        vl::db::FailNextStatement("Update Settings Set ALEnabled", "XX000", "injected failure");
        ::testing::internal::CaptureStderr();
        QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
        // Taken before the checks, so that standard error is back in place when they report
        // something.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("The database update stopped in Update903. XX000, injected failure"), std::string::npos) << err;
        EXPECT_TRUE(w.HasEnded());
        EXPECT_EQ(endedWith, 1);
        EXPECT_TRUE(ui.Messages().isEmpty());
    }
    // Start does not reset it, and the 1 from the first run would still be there if the second
    // never ended.
    endedWith = -1;
    // The first window has ended, so the second run needs a new one. A success is reported by
    // status 0 alone.
    frmVLSchemaLift& w = Start({"/s"});
    w.SetSteps(CompleteChain());
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_TRUE(w.HasEnded());
    EXPECT_EQ(endedWith, 0);
    EXPECT_EQ(getdbversion(&db()), 120005);
    EXPECT_TRUE(ui.Messages().isEmpty());
}

// The whole chain as the program has it, on the 9.0 base schema and a master of the master
// schema, run by a person: the publisher's planner file is missing, which is reported, and
// the run still completes at the target version.
TEST_F(WindowTest, TheWholeChainCompletesOnTheBaseSchemaWithoutThePlannerFile) {
    WriteGoodIni();
    // Stands for the folder of the installed program. It gets the two code lists and no planner
    // file, which is the case under test.
    vl::test::TempFolder program;
    program.Write(kIcd9FileName, "0\t300.02\tGeneralized anxiety disorder\r\n");
    // Enciphered with the same passphrase that the settings below carry; the step has to read the
    // file back with it.
    program.Write(kIcd10EncipheredFileName,
                  EncipherSalted("F41.1\t300.02\tGeneralized anxiety disorder\tGeneralized anxiety disorder\r\n",
                                 "window test list"));
    vl::win::SetProgramFolderOverride(program.Path());
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.SetValue("Database", "Login", target.user);
    settings.SetValue("Database", "Password", target.password);
    settings.SetValue("Content", "ICD10Passphrase", "window test list");
    vl::win::SetInstallSettingsOverride(settings);
    vl::test::TestDatabase master("vl_master");

    // No SetSteps here: the window runs the chain it comes with.
    frmVLSchemaLift& w = Start();
    ASSERT_EQ(w.lblcversion->text(), "90000");
    // Start connected to the CVIMaster that the cluster shares. The chain also changes the master,
    // so the window gets a database of this test's own instead.
    w.MasterConnection = std::make_unique<vl::db::Connection>();
    w.MasterConnection->Open(master.ConnectionString());
    // The order is that of the run: the ICD-10 notice, the planner notice, the planner error and
    // the completion. The error about the planner does not stop the chain, unlike the two content
    // loads in AContentLoadThatCannotCompleteStopsAndTheNextRunLoadsIt.
    ui.ExpectMessage(kIcd10NoticeText, "Veltrane Update", ui::vbOK)
        .ExpectMessage(kPlannerNotice, "Veltrane Update", ui::vbOK)
        .ExpectMessage(kPlannerError + "Could not find file '" + PlannerFilePath() + "'.", "Veltrane Update Error",
                       ui::vbOK, ui::vbOKOnly | ui::vbCritical)
        .ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);

    EXPECT_EQ(w.lblcversion->text(), "120005");
    EXPECT_EQ(getdbversion(&db()), 120005);
    // Each list has one row, so a count of 1 shows that it was loaded and not loaded twice.
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM ICD9CMDiagnosis WHERE ICDCode = '300.02'").Int("n"), 1);
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM ICD10 WHERE ICD10Code = 'F41.1'").Int("n"), 1);
    // The planner table is created even though there is nothing to fill it with.
    EXPECT_TRUE(IsTableThere(&db(), "W_Problem"));
    EXPECT_FALSE(TableHasRows(&db(), "W_Problem"));
    EXPECT_TRUE(IsColThere(&master.Conn(), "Settings", "wpp_amt"));
    EXPECT_TRUE(IsTableThere(&master.Conn(), "WPP"));
}

TEST_F(WindowTest, RefusesADatabaseOlderThanNine) {
    WriteGoodIni();
    db().Execute("Update version_info set version = ?, DBVersion = ?", {"8.5", 80500});
    frmVLSchemaLift& w = Start();
    ui.ExpectMessage("The database version 80500 is older than 9.0. Only databases of version 9.0 or later can be "
                     "updated; nothing was changed.",
                     "VLSchemaLift", ui::vbOK, ui::vbCritical);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    // The first steps leave their marks in SchemaInfo, so its absence shows that the refusal came
    // before any of them.
    EXPECT_FALSE(IsTableThere(&db(), "SchemaInfo"));
}

TEST_F(WindowTest, ThePasswordStaysOutOfConnectionStringsAndSteps) {
    // The cluster trusts its clients, so a password the server never asks for still opens.
    const QString password = "pw-only-for-the-open";
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.SetValue("Database", "Login", target.user);
    settings.SetValue("Database", "Password", password);
    settings.SetValue("Services", "RxInfoHost", "rx.example.test");
    settings.SetValue("Services", "BackupSite", "https://help.example.test/");
    vl::win::SetInstallSettingsOverride(settings);
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    ASSERT_TRUE(w.ProductConnection);
    const QString product = w.GetConnectionString(database().Name());
    // An empty string would pass the next check without showing anything.
    EXPECT_FALSE(product.isEmpty());
    EXPECT_FALSE(product.contains(password)) << product.toStdString();
    EXPECT_FALSE(w.ProductConnection->ConnectionString().contains(password));
    // The password is also cleared from the target the window keeps, so nobody can read it there
    // after the open.
    EXPECT_EQ(w.ProductTarget().password, "");

    // The steps get the [Services] values they read, and nothing else of the settings.
    QStringList seen;
    StepRegistry steps = CompleteChain();
    // Registering a name again replaces its function, here the no-op from CompleteChain. The new
    // one collects what a step can see of the settings.
    steps.Register("Update1100", [&seen](StepContext& ctx) {
        // The two spellings of the first key show that case does not matter. BackupSite is set
        // above as well but comes back empty, and so does the password.
        for (const char* key : {"RxInfoHost", "rxinfohost", "BackupSite", "Password", "ICD10Passphrase"})
            seen << ctx.Setting(key);
    });
    w.SetSteps(steps);
    ui.ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{"rx.example.test", "rx.example.test", "", "", ""}));
}

// A ";" would start another part of a connection string: such a name opens nothing.
TEST_F(WindowTest, NamesWithASemicolonAreRefusedAtStartUp) {
    const QString refused = "The server or database name given on the command line or in Veltrane.ini contains \";\" "
                            "and cannot be used. Enter SQL Server and then Connect.";
    const QString goodCatalog = database().Name();
    // Inside a connection string this would add a second Data Source and send the connection to
    // another server.
    const QString badCatalog = goodCatalog + ";Data Source=elsewhere";
    // An empty iniServer means that the case has no ini file. The command line cases come first,
    // so no file from an earlier case is lying in the folder when they run.
    struct Case {
        QStringList args;
        QString iniServer;
        const QString* iniCatalog;
    } cases[] = {
        // (a command line cannot carry the cluster's socket folder: "/" starts a switch)
        {{"localhost;Initial Catalog=postgres"}, "", nullptr},
        {{"/svr=localhost", "/db=" + badCatalog}, "", nullptr},
        {{}, target.host + ";Initial Catalog=postgres", &goodCatalog},
        {{}, target.host, &badCatalog},
    };
    ICD9CodeList() = Icd9CodeList();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(' ') + " | " + c.iniServer).toStdString());
        if (!c.iniServer.isEmpty()) WriteIni(c.iniServer, c.iniCatalog);  // else the command line names the server
        ui.ExpectMessage(refused, "VLSchemaLift", ui::vbOK, ui::vbCritical);
        frmVLSchemaLift& w = Start(c.args);
        // Checked inside the loop, so that a refusal that was not shown is reported for its own
        // case.
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(w.CurrentState(), frmVLSchemaLift::State::NotConfigured);
        EXPECT_FALSE(w.ProductConnection);
        EXPECT_FALSE(w.MasterConnection);
        EXPECT_FALSE(w.cmdUpdate->isEnabled());
        EXPECT_FALSE(w.Command1->isHidden());
        EXPECT_FALSE(w.txtserver->isReadOnly());
        // The list is loaded only after an attempt to connect, so this shows that none was made.
        EXPECT_FALSE(ICD9CodeList().loaded);
    }
}

TEST_F(WindowTest, BackupLinksOpenTheDocuments) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    QTest::mouseClick(w.SSPanel1, Qt::LeftButton);
    QTest::mouseClick(w.SSPanel2, Qt::LeftButton);
    // Both paths are fixed and are put after the site from the settings. That value already ends
    // in a slash, and exactly one may stand between the two. ScriptedUi records what would be
    // opened.
    EXPECT_EQ(ui.Opened(), (QStringList{"https://help.example.test/docs/EnsureYourDatabaseBackedUpCorrectly.pdf",
                                        "https://help.example.test/recordings/VLDatabaseBackup20140122.wmv"}));
}

// The content files of a 9.0 installation beside the program; `icd9` and `passphrase`
// leave one of them out.
struct InstalledContent {
    // The program folder points in here, so the object has to live until the last run that reads
    // it. The destructor does not undo that override or the settings; the fixture's TearDown does.
    vl::test::TempFolder program;
    InstalledContent(const vl::db::ConnectionParams& target, bool icd9, bool passphrase) {
        if (icd9) PlaceIcd9();
        program.Write(kIcd10EncipheredFileName,
                      EncipherSalted("F41.1\t300.02\tGeneralized anxiety disorder\tGeneralized anxiety disorder\r\n",
                                     "window test list"));
        vl::win::SetProgramFolderOverride(program.Path());
        vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
        settings.SetValue("Database", "Login", target.user);
        settings.SetValue("Database", "Password", target.password);
        // Without it the key is left unset, which is what makes the ICD-10 load stop in Update955.
        if (passphrase) settings.SetValue("Content", "ICD10Passphrase", "window test list");
        vl::win::SetInstallSettingsOverride(settings);
        // An empty planner library in memory stands in for the publisher's file, so the planner
        // step finds a source and has no error to report.
        SetPlannerSourceFactory([] { return std::make_unique<PlannerMemorySource>(EmptyPlannerLibrary()); });
    }
    // The factory is shared by the process, so it is cleared for the tests that follow.
    ~InstalledContent() { SetPlannerSourceFactory({}); }
    // Separate from the constructor, so that a test can add the list between two runs. The file is
    // looked for when the step runs.
    void PlaceIcd9() { program.Write(kIcd9FileName, "0\t300.02\tGeneralized anxiety disorder\r\n"); }
};

// The 9.x steps run once, so a content load they cannot complete stops the run before its
// stamp: the version stays 9.x, and the next run (told so by the message) loads it. Shown
// as an administrator meets it: a first run without the file or setting, then it is put
// in place and the update started again.
TEST_F(WindowTest, AContentLoadThatCannotCompleteStopsAndTheNextRunLoadsIt) {
    WriteGoodIni();
    vl::test::TestDatabase master("vl_master");
    // Starts the window and exchanges the shared CVIMaster for this test's own master, which the
    // chain may then change.
    auto start = [&](const QStringList& args) -> frmVLSchemaLift& {
        frmVLSchemaLift& w = Start(args);
        w.MasterConnection = std::make_unique<vl::db::Connection>();
        w.MasterConnection->Open(master.ConnectionString());
        return w;
    };
    auto rows = [this](const char* table) { return db().Query(QStringLiteral("SELECT count(*) AS n FROM %1").arg(table)).Int("n"); };
    {
        // No ICD-9 list, and nobody to click: standard error and a failure status.
        InstalledContent content(target, false, true);
        frmVLSchemaLift& w = start({"/s"});
        ASSERT_EQ(w.lblcversion->text(), "90000");
        ::testing::internal::CaptureStderr();
        QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
        const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
        // Compared whole: the prefix with the program's name, the step, the path in the platform's
        // spelling and the line end. Nothing else may reach standard error.
        EXPECT_EQ(err, "VLSchemaLift: The database update stopped in Update905. The ICD-9 code list " +
                           QDir::toNativeSeparators(content.program.File(kIcd9FileName)) +
                           " was not found. Place ICD9Diagnosis.txt beside the update program and run the update "
                           "again: the database keeps its version, and the next update loads the ICD-9 codes.\n");
        EXPECT_EQ(endedWith, 1);
        EXPECT_EQ(getdbversion(&db()), 90000);
        EXPECT_EQ(rows("ICD9CMDiagnosis"), 0);
        // Without a mark for 905 the next run takes the step up again. Had it been marked, the
        // codes would never be loaded, as these steps run once.
        EXPECT_FALSE(IsValueThere(&db(), "SchemaInfo", "version", "905"));

        // The list placed, the update started again by a person: the codes are there.
        content.PlaceIcd9();
        endedWith = -1;
        frmVLSchemaLift& again = start({});
        ui.ExpectMessage(kIcd10NoticeText, "Veltrane Update", ui::vbOK)
            .ExpectMessage(kPlannerNotice, "Veltrane Update", ui::vbOK)
            .ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
        EXPECT_EQ(again.Label4->text(), "Updating for ICD Codes");
        QTest::mouseClick(again.cmdUpdate, Qt::LeftButton);
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(getdbversion(&db()), 120005);
        // The planner copy captioned the second panel and hid it when it was done.
        EXPECT_EQ(again.Label4->text(), "Updating for Wiley Treatment Planner Content");
        EXPECT_TRUE(again.pnlprogress2->isHidden());
        // One row, so the stopped run left nothing behind that the second could double.
        EXPECT_EQ(Dump(db(), "SELECT ICDCode, ICDDescription FROM ICD9CMDiagnosis"),
                  QStringList{"300.02|Generalized anxiety disorder"});
    }
    {
        // No passphrase for the ICD-10 list: the window says so and keeps its state.
        vl::test::TestDatabase other;
        WriteIni(target.host, &other.Name());
        InstalledContent content(target, true, false);
        frmVLSchemaLift& w = start({});
        // The notice comes before the passphrase is looked for, so it appears in this run and
        // again in the next.
        ui.ExpectMessage(kIcd10NoticeText, "Veltrane Update", ui::vbOK)
            .ExpectMessage("The database update stopped in Update955. The ICD-10 content was not loaded: the "
                           "installation setting [Content] ICD10Passphrase is not set in " +
                               QDir::toNativeSeparators(vl::win::LoadInstallSettings().sourceFile) +
                               ". Put this right and run the update again: the database keeps its version, and the "
                               "next update loads the ICD-10 codes.",
                           "VLSchemaLift", ui::vbOK, ui::vbCritical);
        QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
        EXPECT_EQ(w.lblcversion->text(), "90000");
        EXPECT_EQ(getdbversion(&other.Conn()), 90000);
        EXPECT_TRUE(w.cmdUpdate->isEnabled());

        // Starts from the settings in force and not from the defaults, so that the login and
        // password are kept.
        vl::win::InstallSettings settings = vl::win::LoadInstallSettings();
        settings.SetValue("Content", "ICD10Passphrase", "window test list");
        vl::win::SetInstallSettingsOverride(settings);
        ui.ExpectMessage(kIcd10NoticeText, "Veltrane Update", ui::vbOK)
            .ExpectMessage(kPlannerNotice, "Veltrane Update", ui::vbOK)
            .ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
        // The window is still the same one, so the step has to read the setting anew in each run
        // and not just at start-up.
        QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
        EXPECT_EQ(getdbversion(&other.Conn()), 120005);
        EXPECT_EQ(Dump(other.Conn(), "SELECT ICD10Code, ICD9Code FROM ICD10 WHERE ICD10Code = 'F41.1'"),
                  QStringList{"F41.1|300.02"});
        // The window holds a session in the second database, which is removed at the end of this
        // block.
        window.reset();
    }
}

// What cannot be a product database is not changed: no version to read, or another run
// already at work on it.
TEST_F(WindowTest, RefusesWithoutAVersionAndWhileAnotherUpdateRuns) {
    WriteGoodIni();
    const QString notProduct = "The version of this database cannot be read from its version_info table, so it is not "
                               "a Veltrane database the update can take. Check the server and the database the update "
                               "connects to; nothing was changed.";
    const QString busy = "Another update of this database is in progress. Wait until it has finished, then start the "
                         "update again; nothing was changed.";
    // A null fixture leaves the database as it is. The first two cases damage the version in
    // different ways and expect the same message, while the third has a good version and a lock
    // held by someone else.
    const struct {
        const char* name;
        const char* fixture;
        bool otherHoldsTheLock;
        const QString* message;
    } cases[] = {
        {"no version_info", "DROP TABLE version_info", false, &notProduct},
        {"an empty version", "UPDATE version_info SET DBVersion = NULL", false, &notProduct},
        {"another run", nullptr, true, &busy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vl::test::TestDatabase fresh;
        WriteIni(target.host, &fresh.Name());
        if (c.fixture) fresh.Conn().Execute(c.fixture);
        std::unique_ptr<vl::db::Connection> holder;
        if (c.otherHoldsTheLock) {
            // An advisory lock belongs to a session, and the one that holds it could take it
            // again. A second session is needed to stand for another run.
            holder = fresh.OpenSecond();
            holder->Query("SELECT pg_advisory_lock(?)", {kUpdateLockKey});
        }
        // The names of the ordinary tables. A step that got as far as creating SchemaInfo would
        // show up in the comparison below.
        const QStringList tablesBefore = Dump(fresh.Conn(), "SELECT relname FROM pg_class WHERE relkind = 'r' ORDER BY 1");
        // Both ways of reporting are tried on the same database, which works because a refusal
        // changes nothing.
        for (bool silent : {false, true}) {
            frmVLSchemaLift& w = Start(silent ? QStringList{"/s"} : QStringList{});
            // The real steps and not the no-ops, so that a run that was not refused would leave
            // traces.
            w.SetSteps(BuiltSteps());
            endedWith = -1;
            if (silent) {
                ::testing::internal::CaptureStderr();
                QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
                EXPECT_EQ(QString::fromStdString(::testing::internal::GetCapturedStderr()), "VLSchemaLift: " + *c.message + "\n");
                EXPECT_EQ(endedWith, 1);
            } else {
                ui.ExpectMessage(*c.message, "VLSchemaLift", ui::vbOK, ui::vbCritical);
                QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
                EXPECT_EQ(ui.Pending(), 0);
            }
            // Ends the window's sessions before the next round and before the database goes away.
            window.reset();
        }
        EXPECT_EQ(Dump(fresh.Conn(), "SELECT relname FROM pg_class WHERE relkind = 'r' ORDER BY 1"), tablesBefore);
        // Once the other run has ended, the lock is free again.
        if (holder) {
            // Released by the session that took it, as PostgreSQL requires. The update then has to
            // complete, which shows that the refused runs did not keep the lock themselves.
            holder->Query("SELECT pg_advisory_unlock(?)", {kUpdateLockKey});
            frmVLSchemaLift& w = Start();
            w.SetSteps(CompleteChain());
            ui.ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
            QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
            EXPECT_EQ(getdbversion(&fresh.Conn()), 120005);
            window.reset();
        }
    }
}

// A run holds the window's thread: the panels are drawn as the chain moves, while a click,
// a key or a close meant for the window is dropped rather than kept for after the run.
TEST_F(WindowTest, DuringARunThePanelsRepaintAndInputIsDropped) {
    WriteGoodIni();
    frmVLSchemaLift& w = Start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Counts the paint events and returns false, so that the label still receives them.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    w.Label5->installEventFilter(&counter);
    int runs = 0, dsmClicks = 0;
    QObject::connect(w.cmdDSM5, &QPushButton::clicked, [&] { ++dsmClicks; });
    // Switched on by hand, since the base database leaves it off. A disabled button would ignore
    // the click anyway and the test would prove nothing.
    w.cmdDSM5->setEnabled(true);
    bool shownDuringRun = false;
    int paintsDuringRun = 0;
    StepRegistry steps = CompleteChain();
    // This step runs inside the click on Update DB, on the window's thread. What it posts waits in
    // the queue, as input from a user would during a long run.
    steps.Register("Update1100", [&](StepContext& ctx) {
        ++runs;
        const int before = counter.paints;
        w.Label5->update();  // as an uncovered part of the window would need
        // Posted and not sent, so that the events arrive when the window next handles its queue.
        // Qt takes ownership of each posted event and deletes it.
        for (QWidget* target : {static_cast<QWidget*>(w.cmdUpdate), static_cast<QWidget*>(w.cmdDSM5)}) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        }
        // Space presses the button that has the focus, so this would be one more way to start a
        // second run.
        QCoreApplication::postEvent(w.cmdUpdate, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(w.cmdUpdate, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(&w, new QCloseEvent);
        // The step hands control to the window at these calls, where it can repaint. The label was
        // marked for painting above, so its count has to rise here.
        ctx.Progress(57);
        ctx.showProgress2(true);
        shownDuringRun = w.pnlprogress2->isVisible();
        paintsDuringRun = counter.paints - before;
    });
    w.SetSteps(steps);
    ui.ExpectMessage("Database Update Complete.", "Veltrane Database Update", ui::vbOK, ui::vbInformation);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    // Gives input that was held back a chance to act before the counters are read.
    QCoreApplication::processEvents();  // whatever had been kept would arrive now
    // A kept click or key on Update DB would have started a second run and made this 2.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dsmClicks, 0);
    EXPECT_GT(paintsDuringRun, 0);
    EXPECT_TRUE(shownDuringRun);
    // The posted close was dropped too: the window is still open and the program has not ended.
    EXPECT_FALSE(w.HasEnded());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(getdbversion(&db()), 120005);
    // After the run the window takes input again.
    w.cmdDSM5->setEnabled(true);
    QTest::mouseClick(w.cmdDSM5, Qt::LeftButton);
    EXPECT_EQ(dsmClicks, 1);
}

}  // namespace
