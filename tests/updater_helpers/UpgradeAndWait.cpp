// Upgrades one company and, at the phase named on the command line, says
// "WAITING" and waits to be killed (the kill test's other half).
//   upgrade_and_wait <phase number> sqlite <file>
//   upgrade_and_wait <phase number> postgres <host> <port> <user> <database>
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <thread>

#include "CompanyUpgrade.h"

using namespace velmarp;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    const int waitAt = args[1].toInt();
    db::ConnectionSettings settings;
    if (args[2] == QLatin1String("sqlite")) {
        settings.path = args[3];
    } else {
        if (args.size() < 7) return 2;
        settings.engine = db::Engine::PostgreSQL;
        settings.host = args[3];
        settings.port = args[4].toInt();
        settings.user = args[5];
        settings.database = args[6];
    }
    updater::UpgradeOptions options;
    options.installedVersion = QStringLiteral("2.6.0");
    const auto result = updater::UpgradeCompany(settings, updater::UpgradeType::Quick, options,
                                                [&](updater::UpgradePhase phase, const QString&) {
                                                    if (int(phase) != waitAt) return;
                                                    std::printf("WAITING\n");
                                                    std::fflush(stdout);
                                                    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
                                                });
    std::printf("%s\n", result.succeeded() ? "DONE" : qPrintable(result.error));
    return result.succeeded() ? 0 : 1;
}
