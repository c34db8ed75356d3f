// What the tool bar's buttons, the provider panel of the status line and the main window's own
// menu items do.
#include "shell/mdisched.h"

#include "core/dezazida.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PopupMenu.h"
#include "shell/AboutDialog.h"
#include "shell/frmaopts.h"
#include "shell/frmcleg.h"
#include "shell/frmpopts.h"
#include "shell/frmsltpv.h"

#include <QDialog>
#include <QToolButton>

namespace vl::shell {

using namespace vl::ui;
using vl::core::SchedulerState;
using vl::core::State;

void mdisched::cmdtoday_Click() {
    // Compares against the entered value, so with today already entered neither the date nor the
    // view is touched.
    if (CurrentDate() == Today()) return;
    SetCurrentDate(Today());
    // Direction 2 takes no step in cycledate: it only reloads the view for the date just set.
    cycledate(2);
}

void mdisched::cmdadd_Click() {
    if (!view_) return;
    if (QMenu* menu = view_->mnuANew()) ShowPopupMenu(menu);
}

void mdisched::cmdfind_Click() {
    BusyPointer busy;
    std::unique_ptr<QDialog> dialog(CreateFindDialog(this));
    if (!dialog) return;
    ShowModal(dialog.get());
    // The dialog is destroyed before the reload, which then runs however the dialog was closed,
    // since its result is not looked at.
    dialog.reset();
    cycledate(2);
}

void mdisched::cmdprint_Click() {
    if (view_ && State().CurrentView != static_cast<int>(ViewKind::Month)) view_->printS();
}

void mdisched::cmdCheckedin_Click() {
    ShowCheckedInList();
}

void mdisched::ShowCheckedInList() {
    if (!IsCheckedInListAvailable()) return;
    // checkedIn_ is a QPointer and turns null when the list is deleted, so the next call creates a
    // new one; a list merely hidden is reused.
    if (!checkedIn_) checkedIn_ = CreateCheckedInList();
    checkedIn_->show();
    checkedIn_->raise();
    checkedIn_->loadcheckedin();
}

void mdisched::RefreshCheckedInList() {
    // A hidden list is skipped because ShowCheckedInList loads it afresh whenever it is shown.
    if (checkedIn_ && checkedIn_->isVisible()) checkedIn_->loadcheckedin();
}

void mdisched::btnHidePats_Click() {
    SchedulerState& s = State();
    s.HidePatientNames = !s.HidePatientNames;
    btnHidePats->setChecked(s.HidePatientNames);
    if (view_ && view_->UsesHidePatientNames()) view_->Reload();
}

void mdisched::pnlsched_Click() {
    if (State().AllProvidersAccess > 0) ChangeScheduleProvider();
}

void mdisched::SetHeading(const QString& text) {
    SSPanel2->setText(text);
}

void mdisched::ChangeScheduleProvider() {
    // The picker reports through State, so the id is kept beforehand; picking the same provider,
    // or none, leaves it equal and saves a reload.
    const QString before = State().ProviderId;
    {
        BusyPointer busy;
        frmsltpv picker(this);
        // The busy pointer covers only the picker's construction; it must be back to normal before
        // the user works in the modal dialog.
        busy.Restore();
        ShowModal(&picker);
    }
    if (State().ProviderId != before) {
        ShowProviderCaptions();
        cycledate(2);
    }
}

void mdisched::mnuFPrefs_Click() {
    frmaopts dialog(view_.get(), this);
    ShowModal(&dialog);
}

void mdisched::mnuFPrintO_Click() {
    frmpopts dialog(State().CurrentView == static_cast<int>(ViewKind::Week), this);
    ShowModal(&dialog);
}

void mdisched::mnuVLegend_Click() {
    frmcleg legend(this);
    ShowModal(&legend);
}

void mdisched::mnuHAbout_Click() {
    AboutDialog about(this);
    ShowModal(&about);
}

}  // namespace vl::shell
