/*
 * Runs a whole upgrade in order: base database and menus, then the ticked companies one by one,
 * then the program files, reporting to the log and the status callback. UpgradeCompany does the
 * work on a company and is given callbacks for the backup and the progress. Two variables carry
 * the outcome: `errors` counts what failed and decides the answer, while `brokenOff` ends the
 * company loop and keeps the program files from being touched. If a company fails and the user
 * goes on, the rest is still done but the answer is false.
 */
#include "UpgradeRun.h"

#include <QDir>

#include "BaseUpgrade.h"
#include "PostcodeStep.h"
#include "core/AppError.h"
#include "core/Prompt.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "files/FileSystem.h"

namespace velmarp::updater {

namespace {

struct Company {
    QString code;
    QString location;
};

std::vector<Company> installedCompanies(db::Connection& base) {
    std::vector<Company> companies;
    db::Recordset rs = base.query(QStringLiteral("SELECT Codice_Ditta, PercorsoMDB FROM TabDitte ORDER BY Codice_Ditta"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        companies.push_back({rs.text(QStringLiteral("Codice_Ditta")), rs.text(QStringLiteral("PercorsoMDB"))});
    return companies;
}

const QString kTitle = QStringLiteral("Aggiornamento archivi");

}  // namespace

bool RunUpgrade(const UpgradeRunInput& in, const UpgradeLog& log) {
    auto status = [&](const QString& line1, const QString& line2, int percent) {
        if (in.status) in.status(line1, line2, percent);
    };
    int errors = 0;
    bool brokenOff = false;
    log.header(in.started);
    log.line(QStringLiteral("Apertura archivio ") + in.baseLocation);
    status(QStringLiteral("Aggiornamento menu in corso..."), QString(), 0);
    try {
        // Comes before TabDitte is read; if it throws, no company is touched and the trailer is
        // still written to close the log.
        UpgradeBaseAndMenus(*in.base);
    } catch (const std::exception& e) {
        log.line(QStringLiteral("Aggiornamento archivio di base FALLITO!"));
        log.line(QStringLiteral("\t\t") + QString::fromUtf8(e.what()));
        log.trailer(in.supportAddress);
        return false;
    }
    log.line();
    const std::vector<Company> companies = installedCompanies(*in.base);
    const QString postcodeFile = PostcodeFileIn(in.installationFolder);
    for (const QString& code : in.tickedCodes) {
        // Not counted in `errors`: a run whose only trouble is a vanished company still answers
        // true.
        if (std::none_of(companies.begin(), companies.end(), [&](const Company& c) { return c.code == code; })) {
            log.line(QStringLiteral("Azienda ") + code + QStringLiteral(": non più presente nell'elenco delle aziende, "
                                                                      "passata oltre"));
            log.line();
        }
    }
    for (size_t k = 0; k < companies.size() && !brokenOff; ++k) {
        const Company& company = companies[k];
        if (!in.tickedCodes.contains(company.code)) continue;
        const QString line1 = QStringLiteral("Aggiornamento azienda \"%1\" in corso...\npercorso: %2").arg(company.code, company.location);
        // Counted over all companies, ticked or not: with four in the list and only the second
        // ticked, the progress shown is 50.
        const int percent = int((k + 1) * 100 / companies.size());
        status(line1, QString(), percent);
        log.companyStart(company.code, company.location);

        // A fresh copy for each company, since the backup hook below captures this turn's
        // variables by reference and must not be used after it.
        UpgradeOptions options = in.options;
        options.postcodeFile = postcodeFile;
        bool cancelled = false;  // the user chose not to go on without a backup
        if (in.backup && in.backupCopy) {
            options.backup = [&](db::Connection& held) {
                status(line1, QStringLiteral("backup archivio in corso..."), percent);
                log.backupStart(company.code);
                try {
                    log.backupDone(company.code, in.backupCopy(held, company.location));
                } catch (const std::exception&) {
                    // Yes leaves `cancelled` false and the hook returns normally, so the upgrade
                    // goes on without a copy; No is logged as a cancellation and thrown.
                    cancelled = !AskYesNo(QStringLiteral("Impossibile eseguire la copia di sicurezza dell'archivio ") +
                                              company.location +
                                              QStringLiteral("\nProseguire comunque con l'aggiornamento?"),
                                          kTitle, PromptIcon::Warning);
                    log.backupFailed(company.code, cancelled);
                    // The throw breaks off the company upgrade from inside the hook, and
                    // `cancelled` tells the code after the call that this was the user's choice.
                    if (cancelled) throw AppError(db::ErrEngine, QStringLiteral("Aggiornamento annullato"));
                }
            };
        }
        const UpgradeProgress progress = [&](UpgradePhase, const QString& line2) { status(line1, line2, percent); };
        // The retry loop below repeats this call with the same options, asking settingsOf again;
        // giving up there leaves the in-use result to be handled like other failures.
        CompanyUpgradeResult result = UpgradeCompany(in.settingsOf(company.location), in.type, options, progress);
        // A company still open elsewhere: the user closes it there and retries, or gives up on it.
        while (result.result == UpgradeInUse && !cancelled &&
               ShowMessage(QStringLiteral("Attenzione: l'archivio dell'azienda risulta aperto da una o più postazioni "
                                          "di rete. E' necessario chiudere tutte le applicazioni che accedono "
                                          "all'archivio!"),
                           QStringLiteral("Backup archivio azienda"), PromptIcon::Warning,
                           PromptButtons::OkCancel) == PromptAnswer::Ok)
            result = UpgradeCompany(in.settingsOf(company.location), in.type, options, progress);
        // Ends the run without an outcome line or a second question, because backupFailed has
        // already logged the cancellation the user chose.
        if (cancelled) {
            ++errors;
            brokenOff = true;
            break;
        }
        if (result.result == UpgradeNotOpened)
            ShowMessage(QStringLiteral("Impossibile accedere all'azienda ") + company.code, kTitle, PromptIcon::Warning);
        for (const QString& line : result.log) log.line(QStringLiteral("\t\t") + line);
        log.companyOutcome(company.code, result.succeeded(), result.error);
        if (!result.succeeded()) {
            ++errors;
            // Asked after the last company too: a No there still keeps the program files from
            // being installed.
            brokenOff = !AskYesNo(QStringLiteral("Aggiornamento azienda ") + company.code +
                                      QStringLiteral(" fallito!\nProseguire con l'aggiornamento delle rimanenti aziende?"),
                                  kTitle, PromptIcon::Warning);
        }
        status(line1, QString(), percent);
        log.line();
    }
    // Reached also when companies failed but the user went on each time.
    if (!brokenOff && !in.installationFolder.isEmpty()) {
        MakePath(QDir(in.installationFolder).filePath(QStringLiteral("Resources/Layouts")));
        if (in.programFiles) {
            ProgramFilesInput files = *in.programFiles;
            files.status = [&](const QString& line2) {
                status(QStringLiteral("Aggiornamento programmi in corso..."), line2, 100);
            };
            if (!InstallProgramFiles(files, log)) ++errors;
        }
    }
    log.trailer(in.supportAddress);
    return errors == 0;
}

}  // namespace velmarp::updater
