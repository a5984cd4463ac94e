/*
 * Writes the log of an upgrade run as plain lines appended to a single text file. The constructor
 * fixes the file's path from the folder and the version, and the logging methods only compose text
 * and hand it to line(), the one place that writes. No state changes between calls, so the log
 * follows the order in which the caller makes them.
 */
#include "UpgradeLog.h"

#include <QDir>
#include <QStringList>

#include "files/TextFiles.h"

namespace velmarp::updater {

namespace {

const QString kStars = QString(100, QLatin1Char('*'));
// Two tabs set a company's backup and error lines under its unindented start and outcome lines.
const QString kTabs = QStringLiteral("\t\t");

}  // namespace

QString UpgradeLogFileName(const QString& versionText) {
    QString digits;
    // toInt drops leading zeros, so "2.6.000" gives "260" and "2.6.010" gives "2610"; a part that
    // is not a number counts as 0.
    for (const QString& part : versionText.split(QLatin1Char('.'))) digits += QString::number(part.toInt());
    return QStringLiteral("UPD_") + digits + QStringLiteral(".log");
}

UpgradeLog::UpgradeLog(const QString& folder, const QString& versionText)
    : versionText_(versionText), path_(QDir(folder).filePath(UpgradeLogFileName(versionText))) {}

void UpgradeLog::line(const QString& text) const { AppendTextFile(path_, text); }

void UpgradeLog::header(const QDateTime& started) const {
    line(kStars);
    line(QStringLiteral("        Aggiornamento versione ") + versionText_ + QStringLiteral(" lanciato il ") +
         started.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    line(kStars);
}

void UpgradeLog::companyStart(const QString& code, const QString& location) const {
    line(QStringLiteral("Azienda ") + code + QStringLiteral(" - percorso: ") + location);
}

void UpgradeLog::backupStart(const QString& code) const { line(kTabs + QStringLiteral("Inizio backup azienda ") + code); }

void UpgradeLog::backupDone(const QString& code, const QString& backupPath) const {
    line(kTabs + QStringLiteral("Backup azienda ") + code + QStringLiteral(" eseguito: ") + backupPath);
}

void UpgradeLog::backupFailed(const QString& code, bool cancelled) const {
    // Without `cancelled` the line reports only the failed copy, since the user chose to upgrade
    // the company all the same.
    line(QStringLiteral("Azienda ") + code +
         (cancelled ? QStringLiteral(": backup FALLITO! Aggiornamento annullato.") : QStringLiteral(": backup FALLITO!")));
}

void UpgradeLog::companyOutcome(const QString& code, bool succeeded, const QString& error) const {
    line(QStringLiteral("Azienda ") + code +
         (succeeded ? QStringLiteral(": aggiornamento eseguito con successo") : QStringLiteral(": aggiornamento FALLITO!")));
    if (!error.isEmpty()) line(kTabs + error);
}

void UpgradeLog::trailer(const QString& supportAddress) const {
    line(kStars);
    line(QStringLiteral("   >>>   IN CASO DI ERRORI POTETE INVIARE QUESTO FILE DI LOG A   ") + supportAddress +
         QStringLiteral("     <<<"));
    line(kStars);
}

}  // namespace velmarp::updater
