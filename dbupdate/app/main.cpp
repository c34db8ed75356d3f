// VLSchemaLift: the database update program.
#include "dbupdate/app/frmVLSchemaLift.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VLSchemaLift"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    vl::dbupdate::frmVLSchemaLift window(arguments);
    window.Form_Load();
    if (window.HasEnded()) return window.ExitCode();
    QObject::connect(&window, &vl::dbupdate::frmVLSchemaLift::Ended, &app, [](int code) { QCoreApplication::exit(code); },
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
