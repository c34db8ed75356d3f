// The day view as the main window hosts it: its window, reload, printout, grid options and
// menu bar, registered as the Day kind.
#include "views/day/DayView.h"

#include "platform/controls/ctMDay.h"
#include "views/day/frmsched.h"


namespace vl::views::day {

DayView::DayView(vl::shell::ViewHost& host) : form_(std::make_unique<frmsched>(host)) {}

DayView::~DayView() = default;

QWidget* DayView::Window() {
    return form_.get();
}

void DayView::Reload() {
    if (!loaded_) {
        loaded_ = true;
        form_->Load();
        return;
    }
    form_->ReloadAll();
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

QList<QMenu*> DayView::MenuBar() {
    const frmsched& f = *form_;
    return {f.mnuFile, f.mnuAppoint, f.mnuToDo, f.mnuReports, f.mnuView, f.mnuHelp};
}

void RegisterDayView() {
    vl::shell::RegisterView(vl::shell::ViewKind::Day, [](vl::shell::ViewHost& host) -> std::unique_ptr<vl::shell::SchedulerView> {
        return std::make_unique<DayView>(host);
    });
}

}  // namespace vl::views::day
