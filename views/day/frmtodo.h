#pragma once
// The shown provider's to-do list beside the day grid: the task list ctList1 ("Task List")
// with its To Do menu (new, edit, delete, print), the tick that marks a task done or open,
// and the printed task list. One task is added or changed in the editor w_Item.
//
// The day view window embeds it: it places the widget in its pane, calls LoadToDo
// wherever the day is (re)loaded, shows the To Do menu as its own and applies SetMenuAccess
// from its setmenuaccess. The list keeps no data of its own beyond its rows; ticks and
// deletes change the one row in place.

#include <QDate>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;

namespace vl::controls {
class ctList;
}

namespace vl::print {
class VSPrinter;
}

namespace vl::views::day {

class frmtodo : public QWidget {
    Q_OBJECT

public:
    // `shownDate`: the date the main window's date box shows (a new task's entry date).
    explicit frmtodo(std::function<QDate()> shownDate, QWidget* parent = nullptr);
    ~frmtodo() override;

    // Rebuilds the list from table ToDo for ProviderId; a failure is told unless the caller
    // has told it already.
    void LoadToDo(bool reportFailure = true);

    // The access rules of the To Do menu: hidden at read-only access, no Delete To Do at
    // write access.
    void SetMenuAccess();

    // Events of the list.
    void ctList1_CheckClick(int row, int column, int value);
    void ctList1_SelChange();
    void ctList1_DblClick();
    void ctList1_RightClick();

    // The To Do menu.
    void mnuToDo_Opening();
    void mnuTNew_Click();
    void mnuTEdit_Click();
    void mnuTDelete_Click();
    void mnuTPrint_Click();
    // The printed task list, written into a document of the engine (the print command
    // sends it to the printer).
    void BuildPrintout(vl::print::VSPrinter& engine);

    // Controls (object names as the members).
    vl::controls::ctList* ctList1 = nullptr;
    vl::print::VSPrinter* vp = nullptr;  // the print engine, never shown

    QMenu* mnuToDo = nullptr;
    QAction* mnuTNew = nullptr;
    QAction* mnuTEdit = nullptr;
    QAction* mnuTDelete = nullptr;
    QAction* mnuTsep1 = nullptr;
    QAction* mnuTPrint = nullptr;

private:
    // ToDoTaskId is set; opens the editor modally.
    void OpenEditor();
    void EnableRowItems(bool hasRow);
    void ReloadSoon();

    std::function<QDate()> shownDate_;
};

}  // namespace vl::views::day
