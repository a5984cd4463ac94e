#pragma once
// The studio's mail account for the report object's tests: it sends from
// "studio@example.it" to a server of this machine, its secrets in a folder
// of their own.

#include <QTemporaryDir>

#include "mail/Mailer.h"
#include "secrets/FileSecretStore.h"

namespace velmarp::reports::test {

// The account on `port` of this machine, without TLS.
inline MailSettings StudioMailSettings(int port = 25) {
    MailSettings settings;
    settings.accounts.push_back({QStringLiteral("studio@example.it"), QStringLiteral("Studio Bianchi"),
                                 QStringLiteral("127.0.0.1"), port, MailTlsMode::None, QString()});
    return settings;
}

struct StudioMailer {
    explicit StudioMailer(MailSettings settings = StudioMailSettings()) : mailer(std::move(settings), secrets) {}

    QTemporaryDir secretsDir;
    FileSecretStore secrets{secretsDir.path()};
    Mailer mailer;
};

}  // namespace velmarp::reports::test
