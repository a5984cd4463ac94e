/*
 * Removes a company in two stages: its rows in the base database first, in one transaction, then
 * the database itself if that was agreed. Everything that can stop the deletion, such as the
 * question to the user and the check for other sessions, comes before the first change. A failure
 * up to the commit returns its error number, while a failed drop afterwards is only a warning.
 */
#include "companies/CompanyDeletion.h"

#include "companies/CompanyRegistry.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DatabaseUse.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"
#include "session/DatabaseLocation.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Eliminazione azienda");

// Whether the database of the company may go with it, asked before anything changes.
bool mayDeleteDatabase(db::Connection& base, const CompanyRecord& company, const ServerPasswords& passwords,
                       const QString& openCompanyLocation, const QString& baseLocation) {
    // False here only keeps the database; the registration is still removed. The question comes
    // last, so the user is not asked about a database that has to stay.
    if (company.archive.trimmed().isEmpty() || IsAccessArchive(company.archive)) return false;
    if (!DatabaseExists(passwords.settingsFor(company.archive))) return false;
    if (SameLocation(company.archive, openCompanyLocation) || SameLocation(company.archive, baseLocation)) return false;
    // The company's own code is excepted, or its own row would count as another owner.
    if (!CompanyAtLocation(base, company.archive, company.code).isEmpty()) return false;
    return AskYesNo(QStringLiteral("Procedere anche con l'eliminazione del file archivio %1?").arg(company.archive), kTitle);
}

}  // namespace

int EliminaAzienda(db::Connection& base, const QString& companyCode, const ServerPasswords& passwords,
                   const QString& openCompanyLocation, const QString& baseLocation) {
    bool dropDatabase = false;
    std::optional<CompanyRecord> company;
    try {
        company = FindCompany(base, companyCode);
        // An unknown code returns 0, like a completed deletion, because there is nothing to
        // remove.
        if (!company) return 0;
        dropDatabase = mayDeleteDatabase(base, *company, passwords, openCompanyLocation, baseLocation);
        // Another workstation's session would go on writing into a removed
        // file, or be cut off by the server: nothing is removed while it works.
        if (dropDatabase && db::DatabaseInUse(passwords.settingsFor(company->archive))) {
            ShowMessage(ArchiveInUseMessage(company->archive, QStringLiteral("eliminato")), kTitle, PromptIcon::Warning);
            return ErrExclusive;
        }
        db::Transaction tx = base.transaction();
        base.execute(QStringLiteral("DELETE FROM TabDitte WHERE Codice_Ditta = ?"), {Value(company->code)});
        base.execute(QStringLiteral("DELETE FROM TbUtenti2 WHERE Codice_Ditta_UT2 = ?"), {Value(company->code)});
        tx.commit();
    } catch (const AppError& e) {
        MngError(e, kTitle);
        return int(e.number());
    }
    if (!dropDatabase) return 0;
    try {
        // Dropping after the commit means a failure leaves an unregistered database, not a
        // registered company without one.
        DropDatabase(passwords.settingsFor(company->archive));
    } catch (const AppError& e) {
        ShowMessage(QStringLiteral("L'azienda %1 è stata eliminata, ma non è stato possibile eliminare il suo archivio "
                                   "%2:\n%3")
                        .arg(company->code, company->archive, e.description()),
                    kTitle, PromptIcon::Warning);
    }
    return 0;
}

}  // namespace velmarp
