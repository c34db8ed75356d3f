#pragma once
// The day view as the main window hosts it: the first view the main window opens.

#include "shell/SchedulerView.h"

#include <memory>

class QMenu;

namespace vl::views::day {

class frmsched;

class DayView : public vl::shell::SchedulerView {
public:
    explicit DayView(vl::shell::ViewHost& host);
    ~DayView() override;

    QWidget* Window() override;
    // The first reload is the window's Load; later ones reload the day.
    void Reload() override;
    void PrepareNavigation() override;
    void printS() override;
    QMenu* mnuANew() override;
    bool ApplyGridOptions(const vl::shell::GridOptions& options) override;
    QList<QMenu*> MenuBar() override;

    frmsched* Form() const { return form_.get(); }

private:
    std::unique_ptr<frmsched> form_;
    bool loaded_ = false;
};

// Registers the day view with the main window (replacing its placeholder).
void RegisterDayView();

}  // namespace vl::views::day
