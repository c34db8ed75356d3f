#pragma once
// The day view: one provider's day in the calendar grid ctMDay1, the information pane
// (ctListInfo and txtnote) beside it and the task list under it, with the day view's menus.
// It keeps no data of its own: LoadDayView reads the whole day again; drags and status
// commands change the one item in place.

#include "views/common/GridForm.h"
#include "views/day/frmtodo.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QSplitter;

namespace vl::controls {
class ctList;
class ctMDay;
}  // namespace vl::controls

namespace vl::shell {
class ViewHost;
}

namespace vl::print {
class VSPrinter;
}

namespace vl::views::day {

struct DayItem;

class frmsched : public vl::views::GridForm, public vl::views::ListAndReportMenus {
    Q_OBJECT

public:
    explicit frmsched(vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~frmsched() override;

    // The window's Load: grid set-up from the state, the first load of the day, menu access.
    void Load();

    // Loading (the date the host's date box shows, for ProviderId).
    void LoadDayView();
    void LoadWorkSchedule(const QDate& date);
    void displayapptinfo(int index);
    void getgroumembers(int index);
    // The task list; after a day that could not be read it says nothing of its own failure
    // (the same outage, already told).
    void LoadToDo();
    // The day and the task list, as a view switch or the retry after a failed load reloads them.
    void ReloadAll() override;
    void setmenuaccess();
    void printS();
    // printS without the printout: the grid's print settings as the printout uses them.
    void SetUpPrint();
    // The printout printS sends, into a document of the print engine.
    void BuildPrintout(vl::print::VSPrinter& vp);

    // Grid events.
    void ctMDay1_BeforeDrag(int& index);
    void ctMDay1_ItemMoved(int index, int newStart, int newEnd) { MoveItem(index, newStart, newEnd, 1); }
    void ctMDay1_ItemClick(int index) { ClickItem(index); }
    void ctMDay1_TextChanged() { TextChanged(); }
    void ctMDay1_TextEditDone(int index) { TextEditDone(index); }
    void ctMDay1_DblClick() { DblClick(); }
    void ctMDay1_MouseUp(int button) { MouseUp(button); }

    // Commands of the Appointments menu.
    void mnuAEdit_Click() { EditSelected(); }
    void mnuADelete_Click() { DeleteSelected(); }
    void mnuARepeat_Click() { RepeatSelected(); }
    void mnuAppoint_Opening() { AppointmentsOpening(); }
    void mnuFPrintA_Click() { PrintSlip(); }
    // Status and note commands.
    void mnuCheckediN_Click() { CheckIn(); }
    void mnuChecked_Click();
    void mnuANote_Click() { SessionNote(); }
    // File and View commands.
    void mnuFSelect_Click();
    void mnuVActivity_Click();

    // The date the day was loaded for: saves and moves use it, whatever the date box holds.
    QDate ShownDate() const { return shownDate_; }

    // CurrentViewGrid.
    void Reload() override { LoadDayView(); }

    // Controls (object names as the members).
    QSplitter* SSSplitter1 = nullptr;
    vl::controls::ctList* ctListInfo = nullptr;
    QPlainTextEdit* txtnote = nullptr;
    frmtodo* todo = nullptr;             // the shown provider's tasks
    vl::controls::ctList* ctList1 = nullptr;  // the to-do list's own list

    // Menus (beside those of every view's bar, ViewBarMenus).
    QAction* mnuAbook = nullptr;
    QAction* mnuFsep5 = nullptr;
    QAction* mnuFsep2 = nullptr;
    QMenu* mnuFExport = nullptr;
    QAction* mnuFExportHTML = nullptr;
    QAction* mnuFExportiCal = nullptr;
    QAction* mnuFsep4 = nullptr;
    QAction* mnuFPrintS = nullptr;
    QAction* mnuFPrintO = nullptr;
    QAction* mnuFsep3 = nullptr;

    QMenu* mnuAppoint = nullptr;
    QMenu* mnuANew = nullptr;
    QAction* mnuANPat = nullptr;
    QAction* mnuASGroup = nullptr;
    QAction* mnuANEvent = nullptr;
    QAction* mnuASType = nullptr;
    QAction* mnuANAvail = nullptr;
    QAction* mnuAEdit = nullptr;
    QAction* mnuADelete = nullptr;
    QAction* mnuAsep1 = nullptr;
    QAction* mnuFPrintA = nullptr;
    QAction* mnuAFind = nullptr;
    QMenu* mnuASearchA = nullptr;
    QAction* mnuASearchbyOpening = nullptr;
    QAction* mnuASearchbyApptType = nullptr;
    QAction* mnuAsep2 = nullptr;
    QAction* mnuARepeat = nullptr;
    QAction* mnuAsep5 = nullptr;
    QAction* mnuANote = nullptr;
    QAction* mnuasep4 = nullptr;
    QAction* mnuCheckediN = nullptr;
    QAction* mnuAKept = nullptr;
    QAction* mnuAMissed = nullptr;
    QAction* mnuAPCancel = nullptr;
    QAction* mnuATCancel = nullptr;

    QMenu* mnuToDo = nullptr;
    QAction* mnuTNew = nullptr;
    QAction* mnuTEdit = nullptr;
    QAction* mnuTDelete = nullptr;
    QAction* mnuTsep1 = nullptr;
    QAction* mnuTPrint = nullptr;


    QAction* mnuVsep1 = nullptr;
    QAction* mnuVActivity = nullptr;
    QAction* mnuChecked = nullptr;
    QAction* mnuvsep2 = nullptr;
    QAction* mnuVsep4 = nullptr;

    QAction* mnuHsep1 = nullptr;

    // The answer the activity delete leaves ("Selected": pick the attendees).
    QString& mnuADeleteTag = DeleteTag;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QDate DateOfItem(int) const override { return shownDate_; }
    QDate DateOfSelection() const override { return shownDate_; }
    void ShowItemInfo(int index) override { displayapptinfo(index); }

private:
    void BuildWindow();
    void BuildMenus();
    void ExtendShownRange(int earliestStart, int latestEnd);

    QDate shownDate_;
    bool loading_ = false;
    int scrollOnLoad_ = -1;  // the minute the find dialog's Go To left for the first load
};

// Gives a grid item the colours and marks of its loaded entry.
void ApplyDayItem(vl::controls::ctMDay& grid, int index, const DayItem& item);

}  // namespace vl::views::day
