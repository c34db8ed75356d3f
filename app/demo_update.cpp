// vl_demo_update: brings the demo database up to date with the update program's own window,
// driven without a person: the window starts as VLSchemaLift does without switches, Update
// DB is pressed, and every message the window shows is answered with its default and copied
// to standard error (so a content file the demo lacks is reported, and the chain goes on).
// Exit status: 0 when the window shows the target version after the run, 1 otherwise.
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
        // The demo ships no treatment-planner library (the publisher's file): its absence is
        // what the demo expects, not a failed update.
        if (call.text.contains(QLatin1String("Could not find file")) &&
            call.text.contains(QLatin1String("TreatmentPlanner"), Qt::CaseInsensitive)) {
            std::fprintf(stderr, "Information: the demo has no treatment-planner library (TreatmentPlanner.mdb); "
                                 "the planner lists stay empty.\n");
        } else {
            std::fprintf(stderr, "%s: %s\n", qPrintable(call.title), qPrintable(call.text));
        }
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

    vl::dbupdate::frmVLSchemaLift window({});
    window.Form_Load();
    if (window.HasEnded()) return window.ExitCode();
    const QString target = QString::number(vl::dbupdate::kTargetVersion);
    if (!window.cmdUpdate->isEnabled()) {
        std::fprintf(stderr, "vl_demo_update: %s\n", qPrintable(window.lblStatus->text()));
        return window.CurrentState() == vl::dbupdate::frmVLSchemaLift::State::UpToDate ? 0 : 1;
    }
    window.cmdUpdate->click();
    // A completed run shows the version it read back; a stopped one keeps the old version
    // (and has said why in a message).
    const bool upToDate = !window.HasEnded() && window.lblcversion->text() == target;
    std::fprintf(stderr, "vl_demo_update: database version %s%s\n", qPrintable(window.lblcversion->text()),
                 upToDate ? "" : qPrintable(", the update did not reach " + target));
    if (!window.HasEnded()) window.Form_Unload();
    return upToDate ? 0 : 1;
}
