#pragma once
// Scripted message boxes, dialogs, launches and clock for one test.
//
//   vl::test::ScriptedUi ui;
//   ui.ExpectMessage("Delete this appointment?", "Veltrane", vl::ui::vbYes, vl::ui::vbYesNo)
//     .ExpectDialog("AppointmentConflict", [](QDialog* d) { ...; return QDialog::Accepted; });
//   RunTheCommand();
//   EXPECT_EQ(ui.Launches().size(), 1);
//
// Messages and dialogs must come in the order they were expected. Anything that comes
// unexpected fails the test (saying what came); expectations still pending when the
// object ends fail it too. Launches, shell opens and help are recorded, not performed.

#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/UiScript.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace vl::test {

class ScriptedUi : public vl::ui::UiScript, public vl::ui::Launcher {
public:
    struct LaunchCall {
        QString program;
        QStringList args;
    };
    struct HelpCall {
        QString file;
        int context = 0;
    };

    ScriptedUi();
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // The next message must have exactly this text and title (the title as shown, i.e.
    // the program title when the caller gave none) and, unless style is -1, this style;
    // it is answered with `answer`.
    ScriptedUi& ExpectMessage(const QString& text, const QString& title, int answer, int style = -1);
    // The same; `whileShown` runs while the message is up, before it is answered (to look
    // at what another user can do meanwhile).
    ScriptedUi& ExpectMessage(const QString& text, const QString& title, int answer,
                              std::function<void()> whileShown);
    // The next modal dialog must have this objectName or class name (with or without its
    // namespace). It is shown (not exec'd), the handler drives it, and the handler's
    // return value is the dialog's result.
    ScriptedUi& ExpectDialog(const QString& name, std::function<int(QDialog*)> handler);
    // The same for a modal window that is not a QDialog (ShowModalWidget); the window is
    // hidden afterwards if the handler left it open.
    ScriptedUi& ExpectWindow(const QString& name, std::function<void(QWidget*)> handler);

    // The standard dialogs of platform/ui/CommonDialogs.h: the next one must be of that kind
    // and is answered with the value, as if chosen and confirmed with OK; an empty path or
    // an invalid colour answers Cancel.
    ScriptedUi& ExpectSaveFile(const QString& path);
    ScriptedUi& ExpectOpenFile(const QString& path);
    ScriptedUi& ExpectFont(const QFont& font);
    ScriptedUi& ExpectColor(const QColor& color);

    // The next popup menu: the item with this objectName or text (without "&" and
    // shortcut) is chosen and triggered, as a click would; an empty item dismisses the
    // menu. Choosing an item that is missing, hidden or disabled fails the test.
    ScriptedUi& ExpectMenu(const QString& item);
    // The handler looks at the menu and returns the action to choose (nullptr: dismiss).
    ScriptedUi& ExpectMenu(std::function<QAction*(QMenu*)> handler);

    // Expectations not yet consumed.
    int Pending() const { return static_cast<int>(expected_.size()); }

    // Everything that was shown, in order.
    const QList<vl::ui::MessageCall>& Messages() const { return messages_; }
    const QStringList& Dialogs() const { return dialogs_; }

    // Recorded launches, shell opens and help calls.
    const QList<LaunchCall>& Launches() const { return launches_; }
    const QStringList& Opened() const { return opened_; }
    const QList<HelpCall>& Helps() const { return helps_; }
    // Makes every later launch (or shell open) fail with this error text; an empty text
    // lets them succeed again. Failed calls are recorded too.
    void FailLaunches(const QString& error) { launchError_ = error; }
    void FailOpens(const QString& error) { openError_ = error; }

    // A fixed clock for vl::ui::Now()/Today(); the system clock returns when the object ends.
    void SetNow(const QDateTime& now);
    void AdvanceClock(qint64 seconds);

    // UiScript and Launcher.
    int OnMessage(const vl::ui::MessageCall& call) override;
    int OnModal(QDialog* dialog) override;
    void OnModalWidget(QWidget* widget) override;
    QAction* OnPopupMenu(QMenu* menu) override;
    bool Launch(const QString& program, const QStringList& args, QString* error) override;
    bool Open(const QString& target, QString* error) override;
    void Help(const QString& helpFile, int contextId) override;

private:
    struct Expected {
        enum Kind { Message, Dialog, Window, Menu } kind;
        QString text;   // message text, or the dialog's name
        QString title;
        int answer = 0;
        int style = -1;
        std::function<int(QDialog*)> dialogHandler;
        std::function<void(QWidget*)> windowHandler;  // for a message: runs while it is up
        std::function<QAction*(QMenu*)> menuHandler;
        QString Describe() const;
    };

    std::deque<Expected> expected_;
    QList<vl::ui::MessageCall> messages_;
    QStringList dialogs_;
    QList<LaunchCall> launches_;
    QStringList opened_;
    QList<HelpCall> helps_;
    QString launchError_;
    QString openError_;
    bool clockSet_ = false;
    QDateTime now_;

    vl::ui::UiScript* previousScript_;
    vl::ui::Launcher* previousLauncher_;
    QString previousTitle_;
};

}  // namespace vl::test
