/*
 * Checks and saves the form with which a company is created (mode 0) or changed (mode 1).
 * CompanyFormDataOK runs the checks and shows the first refusal; SaveCompanyForm then either
 * builds and registers a new database or updates the rows of an existing company, and sets the
 * company for the next login. Errors thrown by the inner functions are shown by these two entry
 * points and become false. The session is changed only after the database work has succeeded.
 */
#include "companies/CompanySettings.h"

#include <QDir>

#include "companies/CompanyCode.h"
#include "companies/CompanyCreation.h"
#include "companies/CompanyRegistry.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"
#include "files/FileSystem.h"
#include "files/PathNames.h"
#include "session/AppSession.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Salvataggio impostazioni azienda");

// Shows the message and returns false, so that a check can refuse in a single return statement.
bool refuse(const QString& message) {
    ShowMessage(message, QString(), PromptIcon::Warning);
    return false;
}

// A change of case alone is not a new code: "demo" to "DEMO" gives false. So does an empty initial
// code.
bool codeChanged(const CompanyForm& f) {
    return !f.initialCode.isEmpty() && f.initialCode.compare(f.code, Qt::CaseInsensitive) != 0;
}

bool isOpenCompany(const CompanyForm& f, const CompanyFormContext& ctx) {
    return !f.initialCode.isEmpty() && f.initialCode.compare(ctx.session.IDAzienda, Qt::CaseInsensitive) == 0;
}

bool createCompany(const CompanyForm& f, CompanyFormContext& ctx) {
    NuovaAziendaInfo request;
    request.code = f.code;
    request.name = f.name;
    request.source = f.source;
    // This computed location, not the folder typed in the form, is what gets created, registered
    // and, on failure, dropped.
    request.archive = NewCompanyLocation(ctx.baseLocation, f.archive, f.code);
    request.reports = AddBackslash(f.reports);
    request.year = f.year;
    request.start = f.start;
    request.end = f.end;
    // The options are separate bits: parties and catalogue together give 1 | 2 = 3, and a full
    // copy adds 128.
    request.flags = (f.carryParties ? kCarryParties : 0) | (f.carryCatalogue ? kCarryCatalogue : 0) |
                    (f.fullCopy ? kFullCopy : 0);
    const CreationOutcome outcome = CreaNuovaAzienda(request, {ctx.base, ctx.passwords, ctx.openCompanyLocation});
    if (outcome.result != 0) {
        ShowMessage(QStringLiteral("Impossibile creare la nuova azienda ") + f.code, kTitle, PromptIcon::Error);
        return false;
    }
    try {
        RegisterCompany(ctx.base, {f.code, f.name, request.archive, request.reports}, ctx.session.UserName);
    } catch (...) {
        // The database just made would belong to no company; one that was
        // already there and taken over stays as it was.
        if (!outcome.adopted) {
            // An error while dropping is swallowed here so that the rethrow below still carries
            // the one that stopped the registration.
            try {
                DropDatabase(ctx.passwords.settingsFor(request.archive));
            } catch (const std::exception&) {
                // Left where it is: the next creation asks before replacing it.
            }
        }
        throw;
    }
    // The company's own reports folder, where its copies of the templates go.
    QDir().mkpath(request.reports);
    return true;
}

// Updates the company's row, then the access rows, then on a rename the code held inside the
// company's own database. The base transaction stays open throughout, so an error at any of these
// steps prevents its commit.
void updateCompany(const CompanyForm& f, CompanyFormContext& ctx) {
    const bool renames = codeChanged(f);
    db::Transaction baseTx = ctx.base.transaction();
    // Another workstation may have removed the company since the window opened.
    if (ctx.base.execute(QStringLiteral("UPDATE TabDitte SET Codice_Ditta = ?, Denominazione = ?, CampoUnione = ?, "
                                        "PercorsoMDB = ?, ReportsPath = ? WHERE Codice_Ditta = ?"),
                         {Value(f.code), Value(f.name), Value(f.code + QLatin1Char(' ') + f.name), Value(f.archive),
                          Value(AddBackslash(f.reports)), Value(f.initialCode)}) == 0)
        throw AppError(ErrBadCompanyRequest, QStringLiteral("L'azienda %1 non risulta più installata.").arg(f.initialCode));
    // Every user keeps access to the company under its new code.
    if (renames)
        ctx.base.execute(QStringLiteral("UPDATE TbUtenti2 SET Codice_Ditta_UT2 = ? WHERE Codice_Ditta_UT2 = ?"),
                         {Value(f.code), Value(f.initialCode)});
    // The Administrator must have access to every company. A row inserted here has no company name
    // yet; the update that follows fills it in, so the two must stay in this order.
    if (ctx.base.query(QStringLiteral("SELECT Codice_Utente_UT2 FROM TbUtenti2 WHERE Codice_Utente_UT2 = ? AND "
                                      "Codice_Ditta_UT2 = ?"),
                       {Value(kAdministratorAccount), Value(f.code)})
            .isEmpty())
        ctx.base.execute(QStringLiteral("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2) VALUES (?, ?)"),
                         {Value(kAdministratorAccount), Value(f.code)});
    ctx.base.execute(QStringLiteral("UPDATE TbUtenti2 SET Denominazione_UT2 = ? WHERE Codice_Ditta_UT2 = ?"),
                     {Value(f.name), Value(f.code)});
    // The company's database records its own code in Ditta, which must follow the rename. This
    // runs before the base commit, so if it throws, TabDitte keeps the old code.
    if (renames && ctx.openCompany) {
        db::Transaction companyTx = ctx.openCompany->transaction();
        ctx.openCompany->execute(QStringLiteral("UPDATE Ditta SET DtCodice_Ditta = ? WHERE DtCodice_Ditta = ?"),
                                 {Value(f.code), Value(f.initialCode)});
        companyTx.commit();
    }
    baseTx.commit();
    // Set after the commit, so a failed rename leaves the session on the code still registered.
    // The form checks allow a rename only for the open company, which is why its code can be
    // replaced here.
    if (renames) ctx.session.IDAzienda = f.code;
}

// Checks the typed fields first, then what needs the databases or the disk. Mode 1 ends with its
// own return; the checks after that block are for a new company only.
bool formDataOK(const CompanyForm& f, CompanyFormContext& ctx) {
    if (!IsValidCompanyCode(f.code)) return refuse(InvalidCompanyCodeMessage());
    if (f.name.trimmed().isEmpty() || f.name.size() > kCompanyNameMaxLength)
        return refuse(QStringLiteral("Specificare la ragione sociale dell'azienda (al massimo %1 caratteri).")
                          .arg(kCompanyNameMaxLength));
    // A new company of a server installation takes its database on the server, never a folder.
    const bool takesFolder = f.mode == 1 || !IsServerLocation(ctx.baseLocation);
    // With the base database on a server, a new company passes with an empty archive, while an
    // existing one must still name its own.
    if (takesFolder && f.archive.trimmed().isEmpty())
        return refuse(QStringLiteral("Specificare il percorso dell'archivio."));
    if (f.reports.trimmed().isEmpty()) return refuse(QStringLiteral("Specificare il percorso dei reports."));
    const QString exists = QStringLiteral("Attenzione: l'azienda specificata risulta già esistente!");
    if (f.mode == 1) {
        // An Access archive is refused with the same message as a missing one, before any attempt
        // to reach it.
        if (IsAccessArchive(f.archive) || !DatabaseExists(ctx.passwords.settingsFor(f.archive)))
            return refuse(QStringLiteral("L'archivio specificato non esiste!"));
        if (SameLocation(f.archive, ctx.baseLocation))
            return refuse(QStringLiteral("L'archivio specificato è l'archivio di base e non può essere l'archivio di "
                                         "un'azienda."));
        if (!FolderExists(f.reports)) return refuse(QStringLiteral("Il percorso specificato non è corretto!"));
        // A rename also has to be written inside the company's database, and only the open
        // company's connection is at hand for that.
        if (codeChanged(f)) {
            if (!isOpenCompany(f, ctx))
                return refuse(QStringLiteral("Il codice può essere cambiato solo per l'azienda in uso."));
            if (FindCompany(ctx.base, f.code)) return refuse(exists);
        }
        // The initial code is excepted, so a company that keeps its archive does not collide with
        // itself. The new code would not do during a rename, as TabDitte still holds the old one.
        const QString owner = CompanyAtLocation(ctx.base, f.archive, f.initialCode);
        if (!owner.isEmpty())
            return refuse(QStringLiteral("L'archivio specificato appartiene già all'azienda %1.").arg(owner));
        return true;
    }
    if (FindCompany(ctx.base, f.code)) return refuse(exists);
    if (f.source.isEmpty()) return refuse(QStringLiteral("Selezionare l'azienda sorgente."));
    // A year of 0, the value of an unfilled field, is refused. Start and end may be the same day,
    // but the end may not come first.
    if (f.year <= 0 || f.year > kLastCalendarYear || !f.start.isValid() || !f.end.isValid() || f.end < f.start)
        return refuse(QStringLiteral("Specificare l'anno e le date di inizio e fine del primo esercizio."));
    return true;
}

}  // namespace

QString NewCompanyLocation(const QString& baseLocation, const QString& folder, const QString& code) {
    return CompanyLocation(baseLocation, code, folder);
}

bool CompanyFormDataOK(const CompanyForm& f, CompanyFormContext& ctx) {
    // The checks read the base database and reach the archive named, which
    // may be on a server that does not answer or whose password is not held.
    try {
        return formDataOK(f, ctx);
    } catch (const std::exception& e) {
        // A check that could not be carried out counts as failed, so nothing is saved on
        // unverified data.
        MngError(e, kTitle);
        return false;
    }
}

// Does not repeat the checks of CompanyFormDataOK, which has to have accepted the form first.
bool SaveCompanyForm(const CompanyForm& f, CompanyFormContext& ctx) {
    try {
        if (f.mode == 0) {
            // createCompany has already shown its message when it returns false, so nothing more
            // is reported here.
            if (!createCompany(f, ctx)) return false;
        } else {
            updateCompany(f, ctx);
        }
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return false;
    }
    // The question is put only when a company was created from within the demonstration one. On
    // "No" NextLoginCompany keeps its value; in the other cases, edits included, the saved company
    // is chosen without asking.
    if (f.mode == 0 && ctx.session.IDAzienda.compare(kDemoCompanyP, Qt::CaseInsensitive) == 0) {
        if (AskYesNo(QStringLiteral("La nuova azienda è stata generata correttamente. Si desidera utilizzare subito la "
                                    "nuova azienda? (Premere 'No' per continuare a fare le prove sull'azienda "
                                    "dimostrativa)")))
            ctx.session.NextLoginCompany = f.code;
    } else {
        ctx.session.NextLoginCompany = f.code;
    }
    return true;
}

}  // namespace velmarp
