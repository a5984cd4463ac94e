#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/ApplicationConventions.h"
#include "mainwindow/frmMain.h"

namespace {

// Logs live in the program folder when it is writable, else in the user's data folder.
QString LogFolderForProgram() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable()) return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMARP"));
    velmarp::InitApplicationConventions(app, QStringLiteral("VELMARP"), LogFolderForProgram());

    velmarp::frmMain window;
    window.showMaximized();
    return app.exec();
}
