#include "platform/ui/Modal.h"

#include "platform/ui/UiScript.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace vl::ui {

namespace {

// Ends the modal loop when the window is hidden.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop* loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            loop_->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* loop_;
};

}  // namespace

void CentreOnWindow(QWidget* dialog, QWidget* over) {
    if (!dialog || dialog->parentWidget()) return;  // a parent centres it already
    if (!over) over = QApplication::activeWindow();
    if (!over || over == dialog || !over->isVisible()) return;
    dialog->adjustSize();
    const QRect frame = over->frameGeometry();
    dialog->move(frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

int ShowModal(QDialog* dialog) {
    if (UiScript* script = CurrentUiScript())
        return script->OnModal(dialog);
    CentreOnWindow(dialog);
    return dialog->exec();
}

void ShowModalWidget(QWidget* widget) {
    if (UiScript* script = CurrentUiScript()) {
        script->OnModalWidget(widget);
        return;
    }
    QPointer<QWidget> guard(widget);
    const Qt::WindowModality before = widget->windowModality();
    if (widget->isVisible())
        widget->hide();  // modality takes effect on the next show
    widget->setWindowModality(Qt::ApplicationModal);

    QEventLoop loop;
    HideWatcher watcher(&loop);
    widget->installEventFilter(&watcher);
    QObject::connect(widget, &QObject::destroyed, &loop, &QEventLoop::quit);
    widget->show();
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        if (!guard->isVisible())
            guard->setWindowModality(before);
    }
}

}  // namespace vl::ui
