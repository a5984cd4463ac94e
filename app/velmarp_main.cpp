#include <QApplication>

#include "CompanyObjects.h"
#include "ProgramHostImpl.h"
#include "SubsystemWiring.h"
#include "app/ApplicationConventions.h"
#include "app/ShellHost.h"
#include "files/ProgramFolders.h"
#include "mainwindow/frmMain.h"
#include "session/Session.h"
#include <QFileInfo>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMARP"));
    QApplication::setApplicationVersion(QStringLiteral(VELMARP_VERSION));
    const velmarp::ProgramFolders folders = velmarp::ProgramFolders::current();
    velmarp::InitApplicationConventions(app, QStringLiteral("VELMARP"), folders.logFolder());

    velmarp::frmMain window;
    velmarp::ShellHost host(window);
    velmarp::StartupEnvironment env{folders, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                    QCoreApplication::arguments().mid(1), QStringLiteral(VELMARP_VERSION)};
    velmarp::Session session(env, host);
    host.attach(session);
    velmarp::ConnectSubsystems();
    velmarp::RegisterSubsystemCommands(host.dispatcher());
    velmarp::CompanyObjects companyObjects;
    velmarp::RegisterCompanySteps(session, companyObjects);
    velmarp::ProgramHostImpl programHost(session, host, companyObjects);
    velmarp::host::SetProgramHost(&programHost);
    // Windows still open when main() ends must not reach a host already gone.
    const std::unique_ptr<void, void (*)(void*)> hostReset(&programHost,
                                                           [](void*) { velmarp::host::SetProgramHost(nullptr); });
    if (!session.Main()) return 0;
    session.app().setStatusSink(&host);
    session.app().setMainForm(&window);
    window.setWindowTitle(session.session().AppTitle);
    window.showMaximized();
    QApplication::processEvents();
    if (!session.OpenArchives()) return 0;
    return app.exec();
}
