#pragma once
// The room scheduler as the main window hosts it (CurrentView 5).

#include "shell/SchedulerView.h"

#include <memory>

class QMenu;

namespace vl::rooms {

class frmrooms;

class RoomsView : public vl::shell::SchedulerView {
public:
    explicit RoomsView(vl::shell::ViewHost& host);
    ~RoomsView() override;

    QWidget* Window() override;
    // The first reload is the window's Load; later ones take the main window's date into
    // the view's own date box and reload the grid.
    void Reload() override;
    void PrepareNavigation() override;
    bool UsesHidePatientNames() const override { return false; }
    void printS() override;
    // The preferences dialog's day and time display; the slot size follows TimeUnit by the
    // room grid's own rule (15 or 60 minutes, else 30).
    bool ApplyGridOptions(const vl::shell::GridOptions& options) override;
    QList<QMenu*> MenuBar() override;

    frmrooms* Form() const { return form_.get(); }

private:
    vl::shell::ViewHost& host_;
    std::unique_ptr<frmrooms> form_;
    bool loaded_ = false;
};

// Registers the room scheduler with the main window.
void RegisterRoomsView();

}  // namespace vl::rooms
