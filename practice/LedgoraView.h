#pragma once
// The Ledgora calendar as the main window hosts it, and the link's installation into the
// program (the view and the new-patient export).

#include "shell/SchedulerView.h"

#include <memory>

namespace vl::practice {

class frmLGAppts;

class LedgoraView : public vl::shell::SchedulerView {
public:
    explicit LedgoraView(vl::shell::ViewHost& host);
    ~LedgoraView() override;

    QWidget* Window() override;
    // The first reload is the window's load; later ones reload the day grid, and in week mode
    // the week of the selected column's provider.
    void Reload() override;
    vl::shell::DateStep Step() const override;
    QDate FirstShownDate() const override;
    void printS() override;
    // The calendar's own File, Appointments, View and Help menus, which stand in the main
    // window's menu bar in place of the window's bar.
    QList<QMenu*> MenuBar() override;

    frmLGAppts* Form() const { return form_.get(); }

private:
    std::unique_ptr<frmLGAppts> form_;
    bool loaded_ = false;
};

// Registers the view and installs the new-patient export; called once by the program.
void InstallLedgoraLink();

}  // namespace vl::practice
