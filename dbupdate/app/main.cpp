// VLSchemaLift: the database update program.
#include "dbupdate/app/frmVLSchemaLift.h"
#include "dbupdate/dsm/frmNewDSM.h"
#include "platform/ui/Fonts.h"

#include <QApplication>

// Form_Load runs before the window is shown, since start-up alone may end the program; its exit
// code is then returned without an event loop.
int main(int argc, char** argv) {
    vl::ui::MapWindowsFontFamilies();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VLSchemaLift"));
    // The window says when the program ends, and with which status.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    vl::dbupdate::InstallDsmDialog();
    vl::dbupdate::frmVLSchemaLift window(arguments);
    window.Form_Load();
    if (window.HasEnded()) return window.ExitCode();
    // Queued, so the exit is carried out by the event loop after the slot that ended the program
    // has returned.
    QObject::connect(&window, &vl::dbupdate::frmVLSchemaLift::Ended, &app, [](int code) { QCoreApplication::exit(code); },
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
