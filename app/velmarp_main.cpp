/*
 * Starts the main program: window, shell host, session and wiring are built in that order, then
 * the archives open and the event loop runs. As locals of main they are destroyed in reverse, so
 * the wiring withdraws its handlers while the others still exist.
 */
#include <QApplication>

#include "SubsystemWiring.h"
#include "app/ApplicationConventions.h"
#include "app/ShellHost.h"
#include "db/LockWait.h"
#include "dialogs/LockWaitWindow.h"
#include "files/ProgramFolders.h"
#include "mainwindow/frmMain.h"
#include "session/Session.h"
#include <QFileInfo>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMARP"));
    QApplication::setApplicationVersion(QStringLiteral(VELMARP_VERSION));
    const velmarp::ProgramFolders folders = velmarp::ProgramFolders::current();
    velmarp::InitApplicationConventions(app, QStringLiteral("VELMARP"), folders.logFolder());
    velmarp::db::SetLockWaitDisplay(velmarp::ShowLockWaitWindow);

    velmarp::frmMain window;
    velmarp::ShellHost host(window);
    velmarp::StartupEnvironment env{folders, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                    QCoreApplication::arguments().mid(1), QStringLiteral(VELMARP_VERSION)};
    velmarp::Session session(env, host);
    // The session needs the host to be constructed, so the host learns of the session only here,
    // before Main() runs.
    host.attach(session);
    if (!session.Main()) return 0;
    velmarp::ProgramWiring wiring(session, host);
    session.app().setStatusSink(&host);
    session.app().setMainForm(&window);
    window.setWindowTitle(session.session().AppTitle);
    window.showMaximized();
    // The event loop has not started yet; this lets the window appear before the archives open.
    QApplication::processEvents();
    if (!session.OpenArchives()) return 0;
    return app.exec();
}
