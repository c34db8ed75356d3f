// Switching the hosted view: the old one unloaded, the new one created with its menus, its
// tool-bar buttons and its marked items in the View menu and the task pane.
#include "shell/mdisched.h"

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "shell/TaskPane.h"
#include "shell/mdisched_ViewTable.h"

#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolButton>

namespace vl::shell {

using vl::core::SchedulerState;
using vl::core::State;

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
    cmdfind->setEnabled(b[1] == 1 && IsFindDialogAvailable());
    cmdtoday->setEnabled(b[2] == 1);
    cmdprint->setEnabled(b[3] == 1);
    if (b[4] >= 0) cmdCheckedin->setEnabled(b[4] == 1 && IsCheckedInListAvailable());
    cmdday[0]->setToolTip(QString::fromLatin1(kViews[index].back));
    cmdday[1]->setToolTip(QString::fromLatin1(kViews[index].forward));

    view_ = CreateView(kind, *this);
    ShowMenusOf(index);
    if (view_) {
        if (QWidget* w = view_->Window()) {
            host_->addWidget(w);
            host_->setCurrentWidget(w);
            w->show();
        }
        ReloadView();
    }
    // A Go To minute left by a finder is for the next day view only: a switch drops it.
    txtdate->SetTag(QString());
    MarkViewItem(index);

    if (index >= 4) pnlsched->setVisible(false);
    if (index == 5) {
        TaskPane1->SetGroupExpanded(QStringLiteral("VLVIEWS"), false);
        TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), true);
    }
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
    for (int m = 0; m < 5; ++m) own[m]->menuAction()->setVisible(viewMenus_.isEmpty() && menus[index][m]);
    mnuFPrintO->setVisible(index != 2);  // the month view prints nothing
    for (QMenu* m : viewMenus_) menuBar()->addMenu(m);
}

void mdisched::MarkViewItem(int index) {
    for (int i = 0; i < 6; ++i) mnuViewItem[i]->setChecked(i == index && State().CurrentView == i + 1);
}

void mdisched::SetAddButtonVisible(bool visible) {
    if (cmdaddAction_) cmdaddAction_->setVisible(visible);
}

}  // namespace vl::shell
