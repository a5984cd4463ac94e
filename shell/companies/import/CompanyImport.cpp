/*
 * Brings a company of the old program over as a registered database of this one. OldBaseArchive
 * finds the old base archive through the installation's INI file, CompaniesOfArchive reads the
 * companies an archive offers, and ImportCompany takes one of them through checks, building,
 * conversion, upgrade and registration. The checks come before the build and the registration
 * after it, so a failure in between adds no company entry. Refusals show their message and return,
 * while exceptions thrown during the import end in one handler that shows them.
 */
#include "companies/import/CompanyImport.h"

#include <QDir>

#include "Catalogues.h"
#include "KeyRights.h"
#include "companies/CompanyCode.h"
#include "companies/CompanyRegistry.h"
#include "companies/DatabaseBuild.h"
#include "db/DatabaseUse.h"
#include "companies/import/AccessArchive.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/schema/DatabaseCreation.h"
#include "errors/ErrorReporter.h"
#include "files/FileSystem.h"
#include "files/IniAccess.h"
#include "files/PathNames.h"
#include "session/DatabaseLocation.h"
#include "upgrade/ImportUpgradeHook.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Importazione archivio azienda");
// Registering companies and writing their databases: administering the archives.
const QString kCompaniesKey = QStringLiteral("tools\\config_archivi");

// The result is false in every case, so a check can show its message and fail in one return
// statement.
bool refuse(const QString& message) {
    ShowMessage(message, kTitle, PromptIcon::Error);
    return false;
}

// Relies on the row's values standing in the same order as the column names. A column the archive
// lacks reads as empty text, just as a Null does.
QString columnText(const QStringList& columns, const std::vector<Value>& row, const QString& name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return row[i].isNull() ? QString() : row[i].toText().trimmed();
    return QString();
}

bool hasTable(ArchiveSource& source, const QString& name) {
    for (const QString& t : source.tableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The question about overwriting comes last, after the refusals that no answer could lift. A
// target that does not exist yet passes without any question.
bool checkTarget(const OldCompany& c, ImportContext& ctx, const db::ConnectionSettings& target, const QString& location) {
    if (!IsValidCompanyCode(c.code))
        return refuse(QStringLiteral("Impossibile importare l'azienda '%1': ").arg(c.name) + InvalidCompanyCodeMessage());
    // Both texts go into one arg call, which fills the places in a single pass; chained calls
    // would also replace a "%2" that happened to stand in the company's name.
    if (FindCompany(ctx.base, c.code))
        return refuse(QStringLiteral("Impossibile collegare l'azienda '%1.\nEsiste già un'azienda con lo stesso codice '%2'")
                          .arg(c.name, c.code));
    if (!FileExists(c.archive))
        return refuse(QStringLiteral("Impossibile copiare l'archivio sorgente: il file '%1' non esiste o non è "
                                     "accessibile!")
                          .arg(c.archive));
    if (!DatabaseExists(target)) return true;
    const QString owner = CompanyAtLocation(ctx.base, location);
    // Either condition is enough to refuse. When the database is in use but no company is
    // registered there, the second place is filled with empty text and the sentence still reads
    // correctly.
    if (!owner.isEmpty() || db::DatabaseInUse(target))
        return refuse(QStringLiteral("L'archivio destinazione '%1' è in uso%2 e non può essere sostituito.")
                          .arg(location, owner.isEmpty() ? QString() : QStringLiteral(" dall'azienda ") + owner));
    const PromptAnswer answer =
        ShowMessage(QStringLiteral("Attenzione: l'archivio destinazione '%1 è già esistente! Sovrascriverlo?").arg(location),
                    kTitle, PromptIcon::Warning, PromptButtons::YesNo);
    if (answer != PromptAnswer::Yes) return refuse(QStringLiteral("Operazione annullata dall'utente"));
    return true;
}

}  // namespace

QString OldBaseArchive(const QString& installationFolder, const PathMappings& mappings) {
    const QString folder = AddBackslash(QDir::fromNativeSeparators(installationFolder));
    QString ini = FindFileCaseInsensitive(folder, QStringLiteral("VELMARP.INI"));
    // The second name is tried only when the first file is absent: a VELMARP.INI without the entry
    // leads to the message below even if VELMAR.INI stands beside it.
    if (ini.isEmpty()) ini = FindFileCaseInsensitive(folder, QStringLiteral("VELMAR.INI"));
    const QString base = ini.isEmpty() ? QString() : IniRead(QStringLiteral("Percorsi"), QStringLiteral("Archivio_BASE"), ini);
    if (base.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Impossibile trovare il file di configurazione dell'applicativo. Selezionare la "
                                   "cartella corretta!"),
                    QStringLiteral("Importazione guidata"), PromptIcon::Information);
        return QString();
    }
    return MapWindowsPath(base.trimmed(), mappings);
}

std::vector<OldCompany> CompaniesOfArchive(const QString& archive, const PathMappings& mappings) {
    auto source = AccessArchive::open(archive);
    std::vector<OldCompany> companies;
    // TabDitte is tested first, so an archive holding both tables is read as a list of companies.
    // With neither table the result is an empty list, not an error.
    if (hasTable(*source, QStringLiteral("TabDitte"))) {
        const QStringList columns = source->columnNames(QStringLiteral("TabDitte"));
        source->readRows(
            QStringLiteral("TabDitte"),
            [&](const std::vector<Value>& row) {
                // The stored path is mapped here because ImportCompany later opens the archive
                // under the name it finds in this record.
                companies.push_back({columnText(columns, row, QStringLiteral("Codice_Ditta")),
                                     columnText(columns, row, QStringLiteral("Denominazione")),
                                     MapWindowsPath(columnText(columns, row, QStringLiteral("PercorsoMDB")), mappings)});
                return true;
            },
            [](const FlaggedValue&) {});
        // A stable sort keeps companies whose names differ only in case, or not at all, in their
        // stored order.
        std::stable_sort(companies.begin(), companies.end(), [](const OldCompany& a, const OldCompany& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    } else if (hasTable(*source, QStringLiteral("Ditta"))) {
        const QStringList columns = source->columnNames(QStringLiteral("Ditta"));
        source->readRows(
            QStringLiteral("Ditta"),
            [&](const std::vector<Value>& row) {
                companies.push_back({columnText(columns, row, QStringLiteral("DtCodice_Ditta")),
                                     columnText(columns, row, QStringLiteral("DtDenominazione")), archive});
                // Stops the reading after the first row, so at most one company comes back. Its
                // path is the archive just opened, which needs no mapping.
                return false;
            },
            [](const FlaggedValue&) {});
    }
    return companies;
}

// Look at the outcome's imported flag first: the report may already be filled when a later step,
// such as the upgrade or the registration, fails.
ImportOutcome ImportCompany(const OldCompany& c, ImportContext& ctx, const ArchiveOpener& open) {
    ImportOutcome outcome;
    if (!host::CheckMayAdminister(kCompaniesKey, kTitle)) return outcome;
    try {
        const QString location = CompanyLocation(ctx.baseLocation, c.code.toUpper(), ctx.companiesFolder);
        const db::ConnectionSettings target = ctx.passwords.settingsFor(location);
        if (!checkTarget(c, ctx, target, location)) return outcome;
        // Opened before the build starts, so an archive that cannot be opened throws before any
        // database is created.
        const std::unique_ptr<ArchiveSource> source = open ? open(c.archive) : AccessArchive::open(c.archive);

        BuildDatabase(target, QStringLiteral("importing"), [&](const db::ConnectionSettings& temporary) {
            {
                // The inner block ends the life of this connection before the upgrade works on the
                // same temporary database.
                const db::SchemaCatalogue& catalogue = schema::CompanyCatalogue();
                auto copy = db::OpenConnection(temporary);
                copy->setCatalogue(&catalogue);
                db::CreateDatabase(*copy, catalogue);
                outcome.report = ConvertArchive(*source, *copy, catalogue, ctx.mappings);
            }
            // The old version's data steps and due dates, as an upgrade would.
            const std::optional<host::CompanyUpgradeOutcome> upgraded = host::UpgradeImportedCompany(temporary);
            // Without an upgrade outcome the converted database is kept as it stands and the
            // upgrade log stays empty.
            if (!upgraded) return;
            // Taken over before the result is tested, so the log is in the report even when the
            // upgrade failed.
            outcome.report.upgradeLog = upgraded->log;
            if (!upgraded->done)
                throw AppError(db::ErrEngine,
                               QStringLiteral("Aggiornamento dell'archivio importato non riuscito: ") + upgraded->error);
        });
        try {
            RegisterCompany(ctx.base, {c.code.toUpper(), c.name, location, AddBackslash(ctx.reportsFolder)}, ctx.userName);
        } catch (...) {
            // A database without its registration would stay behind unlisted, so it is dropped
            // before the error goes on to the outer handler.
            DropDatabase(target);
            throw;
        }
        outcome.imported = true;
        outcome.location = location;
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
    return outcome;
}

}  // namespace velmarp
