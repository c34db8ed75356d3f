// Every modal dialog shown through here: sized to its content, centred over the active window,
// or driven by the test script.
#include "platform/ui/Modal.h"

#include "platform/ui/UiScript.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QPointer>
#include <QWidget>

#include <algorithm>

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

void SizeToContent(QWidget* window) {
    if (!window) return;
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    size = size.expandedTo(window->sizeHint()).expandedTo(window->minimumSizeHint());
    // The caption's width and about that of the title bar's icon and buttons.
    constexpr int kTitleBarButtons = 120;
    size.setWidth(std::max(size.width(), window->fontMetrics().horizontalAdvance(window->windowTitle()) + kTitleBarButtons));
    QWidget* over = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    QScreen* screen = over && over != window ? over->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The frame of a window not yet shown is not known: room for a usual title bar.
        const QSize frame = window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(16, 40);
        size = size.boundedTo(screen->availableGeometry().size() - frame);
    }
    window->resize(size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
}

void CentreOnWindow(QWidget* dialog, QWidget* over) {
    if (!dialog || dialog->parentWidget()) return;  // a parent centres it already
    if (!over) over = QApplication::activeWindow();
    if (!over || over == dialog || !over->isVisible()) return;
    const QRect frame = over->frameGeometry();
    QPoint at = frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2);
    // Over a main window near the screen's edge the dialog still opens whole on the screen.
    if (QScreen* screen = over->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - dialog->width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - dialog->height())));
    }
    dialog->move(at);
}

int ShowModal(QDialog* dialog) {
    SizeToContent(dialog);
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
