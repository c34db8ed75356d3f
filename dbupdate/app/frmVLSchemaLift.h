#pragma once
// The window of the database update program: start-up (command line, configuration
// folder, veltrane.ini, the two connections, the version read-out), Connect, Update DB,
// the backup links and the closing, which ends the program.
//
// Installation settings it reads: [Database] Login and Password (both connections; never
// shown, never logged) and [Services] BackupSite (scheme and host of the two backup
// documents; without it the links open nothing). The steps read their own [Services] keys
// through StepContext::Setting.
//
// Exit status: 0 after a completed run or the install exit, 1 when a silent run did not
// complete, 2 when the configuration folder or the installation settings are unusable.

#include "dbupdate/app/CommandLine.h"
#include "dbupdate/runner/Runner.h"
#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vl::dbupdate {

// A raised panel with a caption that acts as a link.
class LinkPanel : public QLabel {
    Q_OBJECT
public:
    explicit LinkPanel(const QString& caption, QWidget* parent = nullptr);
signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmVLSchemaLift : public QWidget {
    Q_OBJECT
public:
    enum class State { NotConfigured, UpdateNeeded, UpToDate, Ended };

    // `arguments`: the program's arguments (without the program itself).
    explicit frmVLSchemaLift(const QStringList& arguments, QWidget* parent = nullptr);
    ~frmVLSchemaLift() override;

    // Start-up; runs before the window is shown. The program may end here (HasEnded()).
    void Form_Load();
    // Closing: closes both connections; ends the program with ExitCode().
    void Form_Unload();

    bool HasEnded() const { return ended_; }
    int ExitCode() const { return exitCode_; }
    State CurrentState() const;

    // The connection string for that catalog on the server of veltrane.ini, without the
    // password ("" when the ini names no server).
    QString GetConnectionString(const QString& sDatabase) const;
    // Where the connections point (server, catalog, login); never holds the password.
    vl::db::ConnectionParams ProductTarget() const { return productTarget_; }
    vl::db::ConnectionParams MasterTarget() const { return masterTarget_; }
    static bool FileExists(const QString& filename);

    // The DSM note-section dialog, once it exists: the DSM button stays disabled until a
    // factory is set.
    static void SetDsmDialogFactory(std::function<QDialog*(frmVLSchemaLift&)> factory);
    // The steps Update DB runs (the built steps unless a test sets others).
    void SetSteps(StepRegistry steps) { steps_ = std::move(steps); }

    // Controls.
    QLabel* Label1;
    QLabel* lblcversion;
    QLabel* Label2;
    QLabel* lblnewversion;
    QLabel* Label3;
    QLineEdit* txtserver;
    QPushButton* Command1;
    QPushButton* cmdUpdate;
    QPushButton* cmdDSM5;
    QLabel* Label5;
    LinkPanel* SSPanel1;
    LinkPanel* SSPanel2;
    QLabel* lblStatus;
    QProgressBar* pnlprogress;
    QLabel* Label4;
    QProgressBar* pnlprogress2;

    // Window-level state.
    std::unique_ptr<vl::db::Connection> ProductConnection;
    std::unique_ptr<vl::db::Connection> MasterConnection;
    QString ServerName;
    QString DatabaseName;
    bool SilentMode = false;
    bool InstallMode = false;
    QString ConfigFolder;
    QString IniFilePath;
    int NextSymptomId = 0;
    int NextGoalId = 0;

public slots:
    void Command1_Click();
    void cmdUpdate_Click();
    void cmdDSM5_Click();
    void SSPanel1_Click();
    void SSPanel2_Click();

signals:
    // The program has ended with this exit status.
    void Ended(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    // During a run: input to this window is dropped, so nothing starts meanwhile.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Server and catalog as a connection string would read them, with the login; the
    // password is added only by OpenConnection.
    vl::db::ConnectionParams TargetFor(const QString& server, const QString& catalog) const;
    // Opens a connection with the installation's password; on failure shows `context` +
    // number + ", " + description and gives none.
    std::unique_ptr<vl::db::Connection> OpenConnection(const vl::db::ConnectionParams& target, const QString& context);
    void ShowVersion();
    void SetNotConfigured();
    void LoadICDs();
    void OpenBackupDocument(const QString& path);
    // Ends the program (before or after the window was shown).
    void EndProgram(int exitCode);
    StepContext MakeStepContext();
    // Lets the window repaint while a run holds the thread.
    void KeepPainting();

    vl::db::ConnectionParams productTarget_;
    vl::db::ConnectionParams masterTarget_;
    QStringList arguments_;
    vl::win::InstallSettings settings_;
    StepRegistry steps_;
    bool ended_ = false;
    bool running_ = false;  // Update DB is running
    int exitCode_ = 0;
};

}  // namespace vl::dbupdate
