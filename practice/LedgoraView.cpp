// The Ledgora calendar as a view of the main window (its date step, reload, printout and
// menus), and the link's installation into the program.
#include "practice/LedgoraView.h"

#include "platform/controls/ctMDay.h"
#include "practice/frmLGAppts.h"
#include "practice/lgexport.h"
#include "practice/lgreport.h"

#include <QMenu>
#include <QMenuBar>

namespace vl::practice {

LedgoraView::LedgoraView(vl::shell::ViewHost& host) : form_(std::make_unique<frmLGAppts>(host)) {}

LedgoraView::~LedgoraView() = default;

QWidget* LedgoraView::Window() {
    return form_.get();
}

void LedgoraView::Reload() {
    if (!loaded_) {
        loaded_ = true;
        form_->Load();
        return;
    }
    form_->ReloadAfterChange();
}

vl::shell::DateStep LedgoraView::Step() const {
    return form_->DayMode() ? vl::shell::DateStep::Day : vl::shell::DateStep::Week;
}

QDate LedgoraView::FirstShownDate() const {
    return form_->DayMode() ? QDate() : form_->ctMDay2->ShownDate();
}

void LedgoraView::printS() {
    form_->printS();
}

QList<QMenu*> LedgoraView::MenuBar() {
    form_->menuBar->hide();
    return {form_->mnuFile, form_->mnuAppointments, form_->mnuView, form_->mnuHelp};
}

void InstallLedgoraLink() {
    vl::shell::RegisterView(vl::shell::ViewKind::Ledgora,
                            [](vl::shell::ViewHost& host) { return std::make_unique<LedgoraView>(host); });
    InstallPatientExport();
    RegisterLedgoraReport();
}

}  // namespace vl::practice
