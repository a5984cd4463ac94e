#pragma once
// Sending a copy of the company database to the support FTP server. The
// server, account and remote folder are INI settings (section "Assistenza":
// "ServerFTP", "UtenteFTP", "CartellaFTP", "CertificatiFTP" for an extra CA
// file, "FTPInChiaro" = 1 to allow plain FTP when the server offers no TLS);
// the password lives in the user's secret store under
// "VELMARP/SupportFtpPassword".

#include <QString>
#include <functional>

#include "db/ConnectionSettings.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct SupportFtpSettings {
    QString host;
    QString user;
    QString password;
    QString folder;
    QString caFile;
    bool allowPlainFtp = false;
};

SupportFtpSettings ReadSupportFtpSettings(const QString& iniFile);

// Sends a consistent copy of the database as the company code followed by the
// copy's extension, over FTPS unless plain FTP is allowed. Every outcome is
// shown (success, missing settings, copy, connection and transfer failures);
// `status` receives the progress texts and an empty text at the end.
// True when the server has the whole file.
bool FTPSendDataBase(db::Connection& company, const db::ConnectionSettings& where, const QString& companyCode,
                     const SupportFtpSettings& ftp, const std::function<void(const QString&)>& status);

}  // namespace velmarp
