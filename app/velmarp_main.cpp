#include <QApplication>
#include <clocale>

#include "core/Prompt.h"
#include "mainwindow/frmMain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("VELMARP"));
    velmarp::SetProgramTitle(QStringLiteral("VELMARP"));

    velmarp::frmMain window;
    window.showMaximized();
    return app.exec();
}
