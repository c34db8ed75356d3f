#pragma once
// The scheduler's main window. It carries the whole start-up (folders, configuration files,
// the database connection, the sign-in, preferences, the Ledgora link, the task pane and
// the first view), hosts one calendar view at a time, owns the system's one current date
// (the date box txtdate) and shuts the program down when it closes.
//
// The members are written by job: mdisched_Window (construction), mdisched_StartUp (start-up
// and shutdown), mdisched_SignIn, mdisched_TaskPane, mdisched_Views (switching),
// mdisched_Date (the current date) and mdisched_Commands (tool bar and menu items).

#include "shell/SchedulerView.h"
#include "shell/frmCheckedIn.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace vl::controls {
class ctDate;
class ctDEdit;
}  // namespace vl::controls

namespace vl::shell {

class TaskPane;

// A panel of the status line; the provider panel takes clicks.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit StatusPanel(const QString& name, QWidget* parent = nullptr);
signals:
    void Click();
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class mdisched : public QMainWindow, public ViewHost {
    Q_OBJECT

public:
    explicit mdisched(QWidget* parent = nullptr);
    ~mdisched() override;

    // The start-up. `commandLine` is the whole command line ("access type|user id" hands a
    // signed-in user over; "" shows the sign-in dialog). False: the program must end now
    // (a missing configuration file, a refused hand-over, a cancelled sign-in, no provider).
    bool Load(const QString& commandLine);

    // Parts of the start-up, public for the views and the dialogs that call them.
    void AddNewIniEntries();
    void GetALSettings();
    void getiniSettings();
    bool UseLGSchedView();
    QString GetLGDBId();
    void getprovname();
    void InitTaskPane();

    // ViewHost.
    void changeview(int index) override;
    void cycledate(int direction) override;
    void ToggleTaskPane(bool visible) override;
    bool TaskPaneVisible() const override { return taskPaneVisible_; }
    vl::controls::ctDEdit* DateBox() override { return txtdate; }
    QDate CurrentDate() const override;
    void SetCurrentDate(const QDate& date) override;
    QToolButton* AddButton() override { return cmdadd; }
    void SetAddButtonVisible(bool visible) override;
    void ChangeScheduleProvider() override;
    void ShowProviderCaptions() override;
    void setmenuaccess() override;
    void ShowCheckedInList() override;
    void RefreshCheckedInList() override;
    void SetHeading(const QString& text) override;
    void ShowPreferences() override { mnuFPrefs_Click(); }
    void ShowPrintOptions() override { mnuFPrintO_Click(); }

    // The view shown now (nullptr before the first view and after shutdown).
    SchedulerView* CurrentViewObject() const { return view_.get(); }
    // The task-pane item of the shown view.
    QString CurrentViewItem() const { return currentViewItem_; }
    frmCheckedIn* CheckedInList() const { return checkedIn_.data(); }

    // Controls (object names as the members).
    TaskPane* TaskPane1 = nullptr;
    vl::controls::ctDate* ctDate1 = nullptr;
    vl::controls::ctDEdit* txtdate = nullptr;
    QToolButton* cmdtoday = nullptr;
    QToolButton* cmdadd = nullptr;
    QToolButton* cmdfind = nullptr;
    QToolButton* cmdprint = nullptr;
    QToolButton* cmdCheckedin = nullptr;
    QToolButton* btnHidePats = nullptr;
    QToolButton* btnNav[2] = {nullptr, nullptr};
    QToolButton* cmdday[2] = {nullptr, nullptr};
    StatusPanel* SSPanel2 = nullptr;  // today's date
    StatusPanel* SSPanel4 = nullptr;  // the view's caption
    StatusPanel* pnluser = nullptr;
    StatusPanel* pnlsched = nullptr;
    StatusPanel* pnlaccess = nullptr;
    StatusPanel* pnlsdb = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuAppts = nullptr;
    QMenu* mnuToDo = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuFPrefs = nullptr;
    QAction* mnuFPrintO = nullptr;
    QAction* mnuFExit = nullptr;
    QAction* mnuViewItem[6] = {};  // the views, by changeview index
    QAction* mnuVHideTP = nullptr;
    QAction* mnuVLegend = nullptr;
    QAction* mnuHAbout = nullptr;

    // Event handlers.
    void TaskPane1_ItemClick(const QString& key);
    void cmdtoday_Click();
    void cmdadd_Click();
    void cmdfind_Click();
    void cmdprint_Click();
    void cmdCheckedin_Click();
    void btnHidePats_Click();
    void ctDate1_DatePicked();
    // The date box: a typed date shown when the entry ends, a date that is none refused,
    // the spin buttons a day on or back, the drop-down a calendar under the box.
    void txtdate_EntryDone();
    void txtdate_InvalidEntry(int reason);
    void txtdate_Spin(int direction);
    void txtdate_DropDown();
    // The calendar the date box drops down (created on first use).
    vl::controls::ctDate* DropCalendar() const { return dropCalendar_; }
    void pnlsched_Click();
    void mnuFPrefs_Click();
    void mnuFPrintO_Click();
    void mnuVLegend_Click();
    void mnuHAbout_Click();

signals:
    // The main window has closed and the connection is released: the program ends.
    void ShutDown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    bool SignIn(const QString& commandLine);
    bool SignInHandedOver(const QString& commandLine);
    // [SignIn] AllowHandOver of the machine policy file (off unless root's file sets it).
    static bool HandOverAllowed();
    bool PickProviderAtStart();
    void UnloadView();
    // Puts the menus of the view just created for the index into the bar.
    void ShowMenusOf(int index);
    void UpdateViewAvailability();
    // Reloads the shown view for the date box's date; the calendar, the date panel and the
    // View menu's check follow.
    void ReloadView();
    void MarkViewItem(int index);

    std::unique_ptr<SchedulerView> view_;
    QStackedWidget* host_ = nullptr;
    QList<QMenu*> viewMenus_;  // the shown view's own menus, standing in the bar
    QPointer<frmCheckedIn> checkedIn_;
    QString currentViewItem_;
    QAction* cmdaddAction_ = nullptr;  // the tool-bar action that shows cmdadd
    vl::controls::ctDate* dropCalendar_ = nullptr;
    QDate shownDate_;  // the date the shown view was last loaded for
    bool taskPaneVisible_ = false;
    bool shutDown_ = false;
};

}  // namespace vl::shell
