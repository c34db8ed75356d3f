// vlagenda: the scheduler. The main window carries the start-up, hosts one calendar view at
// a time and ends the program when it closes.
#include "app/ProgramWindows.h"
#include "platform/ui/Fonts.h"
#include "shell/mdisched.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    vl::ui::MapWindowsFontFamilies();
    QApplication app(argc, argv);
    app.setApplicationName("vlagenda");
    // The hand-over of the product's other programs is one text: "access type|user id".
    const QString commandLine = app.arguments().mid(1).join(QLatin1Char(' '));

    vl::app::InstallProgramWindows();

    vl::shell::mdisched mdisched;
    QObject::connect(&mdisched, &vl::shell::mdisched::ShutDown, &app, &QApplication::quit, Qt::QueuedConnection);
    if (!mdisched.Load(commandLine)) return 0;
    return app.exec();
}
