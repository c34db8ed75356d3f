#pragma once
// The Ledgora calendar view: the practice-management product's calendar read live from its
// own database. A day grid with one column per ticked provider (ctMDay1, beside the provider
// list and the information panel) and a week grid of one provider (ctMDay2). Every Ledgora
// operation opens a connection of its own and closes it before it returns.

#include "practice/lgdata.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;

namespace vl::controls {
class ctList;
class ctMDay;
}  // namespace vl::controls

namespace vl::shell {
class ViewHost;
}

namespace vl::db {
class Connection;
}

namespace vl::practice {

class frmLGAppts : public QWidget {
    Q_OBJECT

public:
    explicit frmLGAppts(vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~frmLGAppts() override;

    // The window's load: grids from the state, the linked-note probe, the providers with the
    // saved choice, the first day, the menus by the user's rights.
    void Load();
    // The unload: saves the choice of ticked providers.
    void Unload();

    // false when the Ledgora providers could not be read (the user was told why).
    bool LoadProviders();
    QString GetTherapistList();
    void SaveTherapistList();
    void resetcols();
    void setmenuaccess();

    // Reloads the day grid for the main window's date; the week grid for a provider.
    void LoadCalendar();
    void LoadWeekView(std::int32_t provId);
    // The provider of the day grid's selected column (0 and a message when no column is).
    std::int32_t SelectedColumnProvider(bool tell = true) const;
    // Reload after a command: the day grid, and in week mode the week grid too.
    void ReloadAfterChange();

    bool DayMode() const;
    void mnuDay_Click();
    void mnuWeek_Click();
    void mnuAShow_Click();

    // Information panel.
    void ClearPanel();
    void EditLabels(int kind);
    void setclientdetails(std::int32_t ctrnId);
    void LoadCoPayDetails(vl::db::Connection& lg, std::int32_t clientId, double usualFee, double feeAdjustment);
    void SetEventDetails(std::int32_t eventId);

    // Grid events.
    void Grid_ItemClick(int index);
    void Grid_Click();
    void Grid_DblClick(vl::controls::ctMDay* grid);
    void Grid_MouseUp(vl::controls::ctMDay* grid, int button);
    void Grid_BeforeDrag(vl::controls::ctMDay* grid, int index);
    void Grid_ItemMoved(vl::controls::ctMDay* grid, int index, int newStart, int newEnd, int newColumn);

    // Commands.
    void mnuAddAppt_Click();
    void mnuAddEvent_Click();
    void mnuModify_Click();
    void mnuDelete_Click();
    void mnuSessionNote_Click();
    void mnuFReport_Click();
    void printS();
    // printS without the printout: the shown grid's print settings from dezazida.ini.
    void SetUpPrint();
    bool DeleteLGAppointment(std::int32_t ctrnId);
    // Deletes the event for the provider: the whole event only when that provider is its
    // one attendee (and it is no event of every provider), else that provider's row.
    bool DeleteLGEvent(std::int32_t eventId, std::int32_t provId);

    // The shown grid.
    vl::controls::ctMDay* ShownGrid() const;

    // Hand-over with the client picker and the appointment dialog.
    std::int32_t SelectedClientId = 0;
    QString SelectedClientName;
    bool SessionIdColumnExists = false;

    // One provider of the list (List1 and the provider rows) and one day-grid column (List2).
    using ProviderRow = LGProvider;
    std::vector<ProviderRow> List1;
    std::vector<ProviderRow> List2;

    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuAppointments = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuProviders = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuFReport = nullptr;
    QAction* mnuPrntOpts = nullptr;
    QAction* mnuFPrefs = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuAddAppt = nullptr;
    QAction* mnuAddEvent = nullptr;
    QAction* mnuModify = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuSessionNote = nullptr;
    QAction* mnuAShow = nullptr;
    QAction* mnuDay = nullptr;
    QAction* mnuWeek = nullptr;
    QAction* mnuVHideTP = nullptr;
    QAction* mnuHelpTops = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuProvSelectAll = nullptr;

    QLabel* pnlView = nullptr;
    QSplitter* SSSplitter1 = nullptr;
    vl::controls::ctList* ctList1 = nullptr;
    vl::controls::ctMDay* ctMDay1 = nullptr;
    vl::controls::ctMDay* ctMDay2 = nullptr;
    vl::controls::ctList* ctListInfo = nullptr;
    QPlainTextEdit* txtnote = nullptr;
    QLabel* lblCPT = nullptr;

    vl::shell::ViewHost& Host() const { return host_; }

private:
    // Texts that more than one of the window's files tell.
    inline static const QString kNoRights = QStringLiteral("You do not have rights to modify appointments or events.");
    inline static const QString kSelectColumn = QStringLiteral("Select a provider by clicking in the column.");

    void BuildMenus();
    void ctList1_CheckClick(int row, int value);
    void SelectAllProviders();
    void AddPanelRow(const QString& label, const QString& value);
    void ModifyItem(vl::controls::ctMDay* grid, int index);
    bool ColumnInRange(int column) const;
    void ReloadWeekForSelectedColumn();

    vl::shell::ViewHost& host_;
    std::int32_t weekProvider_ = 0;
    int dragColumn_ = 0;  // the column the dragged item stood in when the drag began
    // Where the dragged item stood when the drag began (an invalid date: not known).
    QDate dragDate_;
    int dragStart_ = 0;
    int dragEnd_ = 0;
    bool unloaded_ = false;
};

}  // namespace vl::practice
