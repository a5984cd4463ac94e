/*
 * Checks the upgrade log line by line: its calls write to a file named after the version, and a
 * later run with the same version adds its lines after the earlier ones.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CompanyFixture.h"
#include "UpgradeLog.h"
#include "files/TextFiles.h"

using namespace velmarp;
using namespace velmarp::updater;

TEST(UpgradeLogTest, RunsAppendTheirLinesToTheVersionsFile) {
    // The parts are joined as numbers, without padding: 2, 6 and 0 give 260, while 2, 10 and 12
    // give 21012.
    EXPECT_EQ(UpgradeLogFileName("2.6.000"), "UPD_260.log");
    EXPECT_EQ(UpgradeLogFileName("2.10.012"), "UPD_21012.log");

    QTemporaryDir dir;
    const UpgradeLog log(dir.path(), "2.6.000");
    const QString stars(100, '*');
    for (int run = 0; run < 2; ++run) {
        log.header(QDateTime(QDate(2019, 1, 9), QTime(17, 19, 16)));
        log.companyStart("AZ1", "/dati/az1.db");
        log.backupStart("AZ1");
        log.backupDone("AZ1", "/dati/az1.db.190109_171916.bkp");
        log.companyOutcome("AZ1", true);
        log.line();
        log.companyStart("AZ2", "/dati/az2.db");
        // The flag tells whether the failed backup also cancels the upgrade; true adds
        // "Aggiornamento annullato." to the same line.
        log.backupFailed("AZ2", false);
        log.companyOutcome("AZ2", false, "Archivio non trovato: /dati/az2.db");
        log.backupFailed("AZ3", true);
        log.trailer("assistenza@example.it");
    }
    const QStringList once = {
        stars,
        "        Aggiornamento versione 2.6.000 lanciato il 09/01/2019 17:19:16",
        stars,
        "Azienda AZ1 - percorso: /dati/az1.db",
        "\t\tInizio backup azienda AZ1",
        "\t\tBackup azienda AZ1 eseguito: /dati/az1.db.190109_171916.bkp",
        "Azienda AZ1: aggiornamento eseguito con successo",
        "",
        "Azienda AZ2 - percorso: /dati/az2.db",
        "Azienda AZ2: backup FALLITO!",
        "Azienda AZ2: aggiornamento FALLITO!",
        "\t\tArchivio non trovato: /dati/az2.db",
        "Azienda AZ3: backup FALLITO! Aggiornamento annullato.",
        stars,
        "   >>>   IN CASO DI ERRORI POTETE INVIARE QUESTO FILE DI LOG A   assistenza@example.it     <<<",
        stars,
    };
    QStringList lines = ReadTextFile(log.path()).split("\r\n");
    // The last line ends in CR LF too, so the split yields an empty tail that has to go before the
    // comparison.
    ASSERT_EQ(lines.takeLast(), "");
    // Two runs must give the sixteen lines twice; a log that started afresh would hold them once.
    EXPECT_EQ(lines, once + once);
}
