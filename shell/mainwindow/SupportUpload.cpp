/*
 * Copies the company database to a temporary folder and uploads the copy by FTP.
 * ReadSupportFtpSettings gathers the settings from the INI file and the secret store;
 * FTPSendDataBase checks them, writes the snapshot, connects, transfers and closes, in that order.
 * A failure in the first steps returns at once, while after the connection attempt both outcomes
 * run through the same closing steps. Progress goes to the caller's callback and results to
 * message boxes.
 */
#include "mainwindow/SupportUpload.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "mainwindow/MainWindowLog.h"
#include "files/IniAccess.h"
#include "mainwindow/DatabaseSnapshot.h"
#include "net/WinInet.h"
#include "secrets/SecretStore.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Invio archivio all'assistenza");
const QString kSection = QStringLiteral("Assistenza");

void warn(const QString& text) { ShowMessage(text, kTitle, PromptIcon::Warning); }

}  // namespace

SupportFtpSettings ReadSupportFtpSettings(const QString& iniFile) {
    SupportFtpSettings s;
    s.host = IniRead(kSection, QStringLiteral("ServerFTP"), iniFile).trimmed();
    s.user = IniRead(kSection, QStringLiteral("UtenteFTP"), iniFile).trimmed();
    s.folder = IniRead(kSection, QStringLiteral("CartellaFTP"), iniFile).trimmed();
    s.caFile = IniRead(kSection, QStringLiteral("CertificatiFTP"), iniFile).trimmed();
    // Just "1" allows plain FTP; a missing entry, "0" or "true" leaves it off.
    s.allowPlainFtp = IniRead(kSection, QStringLiteral("FTPInChiaro"), iniFile).trimmed() == QLatin1String("1");
    // Without a store or an entry the password stays empty. The sender checks host and user alone,
    // so the connection is still tried.
    if (auto store = OpenSecretStore())
        s.password = store->readSecret(QStringLiteral("VELMARP/SupportFtpPassword")).value_or(QString());
    return s;
}

bool FTPSendDataBase(db::Connection& company, const db::ConnectionSettings& where, const QString& companyCode,
                     const SupportFtpSettings& ftp, const std::function<void(const QString&)>& status) {
    // The callback may be empty, and calling an empty std::function throws.
    auto show = [&status](const QString& text) {
        if (status) status(text);
    };
    if (ftp.host.isEmpty() || ftp.user.isEmpty()) {
        warn(QStringLiteral("Il server FTP dell'assistenza non è impostato: l'archivio non è stato inviato."));
        return false;
    }
    // The folder and the snapshot in it are deleted when this object goes out of scope, so it must
    // live until the transfer has ended.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        warn(QStringLiteral("Impossibile creare la cartella temporanea: l'archivio non è stato inviato."));
        return false;
    }
    QString file;
    show(QStringLiteral("Preparazione della copia dell'archivio..."));
    try {
        file = WriteDatabaseSnapshot(company, where, temp.path(), companyCode);
    } catch (const std::exception& e) {
        // Clears the progress text, since this return skips the closing steps at the end.
        show(QString());
        MngError(e, kTitle);
        return false;
    }

    WinInet net;
    net.Host = ftp.host;
    net.User = ftp.user;
    net.Password = ftp.password;
    net.DefaultDir = ftp.folder;
    net.CaFile = ftp.caFile;
    net.AllowPlainFtp = ftp.allowPlainFtp;
    // The lambda holds `show` by reference; that works because `net` is declared later and so
    // destroyed first. The fraction is cut off: 42.7 is shown as 42.
    QObject::connect(&net, &WinInet::Uploading, &net, [&show](double percent) {
        show(QStringLiteral("Trasferimento in corso... (%1 %...)").arg(int(percent)));
    });
    int connection = 0;
    QString message;
    bool sent = false;
    if (!net.FTPConnect(connection, message)) {
        qCWarning(lcMainWindow) << "support FTP connection failed:" << net.LastErrorText();
        warn(message + QStringLiteral("\r\nL'archivio non è stato inviato."));
    } else {
        // The remote name is the file name alone, without the local temporary path. A result of 0
        // means success; other values go into the log and the message.
        const int rc = net.FTP_PutLargeFile(connection, file, QFileInfo(file).fileName());
        if (rc == 0) {
            sent = true;
        } else {
            qCWarning(lcMainWindow) << "support FTP upload failed:" << rc << net.LastErrorText();
            warn(QStringLiteral("Errore %1 durante il trasferimento dell'archivio").arg(rc));
        }
        net.FTP_CnnClose(connection);
    }
    // Runs after a failed connection as well, whereas FTP_CnnClose above belongs to a connection
    // that was made.
    net.InternetCnnClose();
    show(QString());
    if (sent) ShowMessage(QStringLiteral("Archivio trasferito correttamente!"), kTitle);
    return sent;
}

}  // namespace velmarp
