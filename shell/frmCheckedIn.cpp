// The checked-in window's reload timer, and the slots through which the check-in feature supplies
// the list and the find dialog.
#include "shell/frmCheckedIn.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <QLabel>

namespace vl::shell {

frmCheckedIn::frmCheckedIn(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmCheckedIn"));
    setWindowTitle(QStringLiteral("Checked-In"));
    setAttribute(Qt::WA_QuitOnClose, false);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("tmrReload"));
    timer_->setInterval(kReloadMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] { loadcheckedin(); });
    resize(420, 300);
}

frmCheckedIn::~frmCheckedIn() {
    timer_->stop();
}

void frmCheckedIn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!timer_->isActive()) timer_->start();
}

void frmCheckedIn::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

void frmCheckedIn::closeEvent(QCloseEvent* event) {
    // A reload must never run against a connection that shutdown is about to close.
    timer_->stop();
    QWidget::closeEvent(event);
}

namespace {

CheckedInFactory& CheckedInSlot() {
    static CheckedInFactory factory;
    return factory;
}

FindDialogFactory& FindSlot() {
    static FindDialogFactory factory;
    return factory;
}

}  // namespace

void RegisterCheckedInList(CheckedInFactory factory) {
    CheckedInSlot() = std::move(factory);
}

bool IsCheckedInListAvailable() {
    return static_cast<bool>(CheckedInSlot());
}

frmCheckedIn* CreateCheckedInList() {
    if (CheckedInSlot()) return CheckedInSlot()();
    return new frmCheckedIn();
}

void RegisterFindDialog(FindDialogFactory factory) {
    FindSlot() = std::move(factory);
}

bool IsFindDialogAvailable() {
    return static_cast<bool>(FindSlot());
}

QDialog* CreateFindDialog(QWidget* parent) {
    return FindSlot() ? FindSlot()(parent) : nullptr;
}

}  // namespace vl::shell
