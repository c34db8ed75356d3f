// The hourglass pointer guard, nesting so that only the outermost one restores the pointer.
#include "platform/ui/BusyPointer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace vl::ui {

namespace {
bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
}  // namespace

BusyPointer::BusyPointer() {
    if (HaveGui()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        active_ = true;
    }
}

BusyPointer::~BusyPointer() { Restore(); }

void BusyPointer::Restore() {
    if (!active_)
        return;
    active_ = false;
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace vl::ui
