#pragma once
// The month view: the shown provider's entries of one calendar month in the month grid
// ctWeek1, with a tool tip per entry. An overview for looking only: File, View and Help.

#include "views/common/MenuTable.h"

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;

namespace vl::controls {
class ctWeek;
}

namespace vl::shell {
class ViewHost;
}

namespace vl::views::multi {

class frmmtv : public QWidget, public vl::views::ViewBarMenus {
    Q_OBJECT

public:
    explicit frmmtv(vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~frmmtv() override;

    void Load();
    // A month that could not be read shows nothing but a notice; a click on it tries again.
    void LoadMonthView();
    bool LoadFailed() const { return loadFailed_; }
    void setmenuaccess();
    // The grid's tool-tip event: the item under the resting pointer (below 1: none).
    void ctWeek1_ItemHover(int index);
    void mnuFSelect_Click();

    vl::controls::ctWeek* ctWeek1 = nullptr;
    QLabel* SSPanel1 = nullptr;
    QListWidget* List1 = nullptr;  // item texts, row i-1 for item i
    QListWidget* List2 = nullptr;  // item keys

    QAction* mnuFLoc = nullptr;
    QAction* mnuFRoom = nullptr;
    QAction* mnuFActList = nullptr;
    QAction* mnuVAct = nullptr;

private:
    void BuildMenus();
    vl::shell::ViewHost& host_;
    bool loadFailed_ = false;
};

}  // namespace vl::views::multi
