#include "views/day/DayView.h"

#include "platform/controls/ctMDay.h"
#include "views/day/frmsched.h"

#include <QMenu>
#include <QMenuBar>

namespace vl::views::day {

DayView::DayView(vl::shell::ViewHost& host) : form_(std::make_unique<frmsched>(host)) {}

DayView::~DayView() {
    // The Reports menu leaves the main window's menu bar with the view.
    reportsMenu_.reset();
}

QWidget* DayView::Window() {
    return form_.get();
}

void DayView::Reload() {
    if (!loaded_) {
        loaded_ = true;
        form_->Load();
        return;
    }
    form_->LoadDayView();
    form_->LoadToDo();
}

void DayView::PrepareNavigation() {
    form_->ctMDay1->setFocus();
}

void DayView::printS() {
    form_->printS();
}

QMenu* DayView::mnuANew() {
    return form_->mnuANew;
}

bool DayView::ApplyGridOptions(const vl::shell::GridOptions& o) {
    vl::shell::ApplyGridOptions(*form_->ctMDay1, o);
    return true;
}

void DayView::FillMenus(const vl::shell::ViewMenus& menus) {
    form_->FillHostMenus(menus.mnuFile, menus.mnuAppts, menus.mnuToDo, menus.mnuView, menus.mnuHelp);
    // The main window offers no Reports menu of its own: the day view puts its own into the
    // menu bar, before View, and takes it away again when it goes.
    if (menus.mnuView) {
        if (auto* bar = qobject_cast<QMenuBar*>(menus.mnuView->parentWidget())) {
            reportsMenu_ = std::make_unique<QMenu>(form_->mnuReports->title());
            reportsMenu_->setObjectName(QStringLiteral("mnuReports"));
            reportsMenu_->addActions(form_->mnuReports->actions());
            bar->insertMenu(menus.mnuView->menuAction(), reportsMenu_.get());
        }
    }
}

void RegisterDayView() {
    vl::shell::RegisterView(vl::shell::ViewKind::Day, [](vl::shell::ViewHost& host) -> std::unique_ptr<vl::shell::SchedulerView> {
        return std::make_unique<DayView>(host);
    });
}

}  // namespace vl::views::day
