// vl_demo_update: brings the demo database up to date with the update program's own window,
// driven without a person: the window starts as VLSchemaLift does with the silent switch,
// Update DB is pressed, and any message the window shows is answered with its default and
// copied to standard error. Exit status: the window's.
#include "dbupdate/app/frmVLSchemaLift.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/UiScript.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

namespace {

class Unattended : public vl::ui::UiScript {
public:
    int OnMessage(const vl::ui::MessageCall& call) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(call.title), qPrintable(call.text));
        const QList<int> answers = call.Answers();
        return answers.isEmpty() ? vl::ui::vbOK : answers.first();
    }
    int OnModal(QDialog*) override { return 0; }
    void OnModalWidget(QWidget*) override {}
    QAction* OnPopupMenu(QMenu*) override { return nullptr; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VLSchemaLift"));
    QApplication::setQuitOnLastWindowClosed(false);
    Unattended script;
    vl::ui::SetUiScript(&script);
    vl::ui::SetProgramTitle(QStringLiteral("VLSchemaLift"));

    vl::dbupdate::frmVLSchemaLift window({QStringLiteral("/s")});
    window.Form_Load();
    if (window.HasEnded()) return window.ExitCode();
    int code = -1;
    QObject::connect(&window, &vl::dbupdate::frmVLSchemaLift::Ended, [&code](int c) { code = c; });
    if (!window.cmdUpdate->isEnabled()) {
        std::fprintf(stderr, "vl_demo_update: %s\n", qPrintable(window.lblStatus->text()));
        return window.CurrentState() == vl::dbupdate::frmVLSchemaLift::State::UpToDate ? 0 : 1;
    }
    window.cmdUpdate->click();
    if (code < 0) {
        // Still open: the run stopped and the window waits, as it does for a person.
        window.Form_Unload();
        return 1;
    }
    return code;
}
