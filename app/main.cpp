// vlagenda: the scheduler. The main window hosts one calendar view at a time.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("vlagenda");
    QMainWindow mdisched;
    mdisched.setObjectName("mdisched");
    mdisched.setWindowTitle("ZEVaduvarur");
    mdisched.resize(1024, 720);
    mdisched.show();
    return app.exec();
}
