/*
 * Builds a new company's database as a copy of another company's, without the data that the
 * request's flags do not carry. CreaNuovaAzienda checks the code, the source, its version and the
 * target in that order, and only then lets BuildDatabase run buildCopy. The flags work in two ways
 * that have to agree: emptiedTables names the tables left out whole, while the statement lists
 * trim tables that stay. Once the schema exists, copying, trimming, clearing of references and the
 * company row share one transaction. Refusals and standard exceptions reach the caller as a result
 * code, after their message where one is shown.
 */
#include "companies/CompanyCreation.h"

#include <QSet>

#include "Catalogues.h"
#include "company/EInvoiceCounter.h"
#include "companies/CompanyCode.h"
#include "companies/CompanyDataCopy.h"
#include "companies/DatabaseBuild.h"
#include "companies/CompanyRegistry.h"
#include "db/DatabaseUse.h"
#include "core/LocalDateTime.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/SchemaTools.h"
#include "db/schema/SchemaVersion.h"
#include "seeds/CompanyDataSeeds.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"
#include "session/DatabaseLocation.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Creazione nuova azienda");

// Tables emptied whole, by the group whose flag keeps them.
const char* const kGeneralTables[] = {
    "Doc_MailLOG", "Listini", "LOG", "MovCoDetConti", "MovCoDetIVA", "MovCoTestata", "MovimentiContabili",
    "MovimentiMagazzino", "MovimentiMagazzinoExt", "MovMagExt", "MovMagTestata", "Ritenute", "Scadenze", "ScadRighe",
    "Servizi", "ServiziPag", "TblNumeri", "TabLis", "TbEsercizi"};
// A table belongs to one group only. Listed in two, it would be emptied as soon as either group is
// not carried, even when the flag of the other asks to keep it.
const char* const kPartyTables[] = {"TbClient", "Destinazioni", "TbFornitori", "BancheCliFor"};
const char* const kCatalogueTables[] = {"Articoli", "Distinta", "SaldiMagazzino"};

// The table stands beside its SQL so that runStatements can check it against the catalogue. The
// SQL text itself is not checked, so the two have to be changed together.
struct Statement {
    const char* table;
    const char* sql;
};
// What stays of the general data: year 1 of the yearly tables, with its numbers from 0.
const Statement kGeneralStatements[] = {
    {"COMPOSIVA", "DELETE FROM COMPOSIVA WHERE SIANNO <> 1"},
    {"COMPOSIVA", "UPDATE COMPOSIVA SET siivacreditoap = 0"},
    {"Contatori", "DELETE FROM Contatori WHERE CTEsercizio <> 1"},
    {"Contatori", "UPDATE Contatori SET CTUltimoNumero = 0"},
    {"ProtContatIVA", "DELETE FROM ProtContatIVA WHERE poanno <> 1"},
    {"ProtContatIVA", "UPDATE ProtContatIVA SET poultimonumero = 0"},
    {"Tabelle", "DELETE FROM Tabelle WHERE Cat = 'NN'"},
    {"Tabelle", "DELETE FROM Tabelle WHERE Cat = 'UPD'"},
    {"TbSaldCont", "UPDATE TbSaldCont SET SCDare = 0, SCAvere = 0"},
};
// The columns of the kept rows that name a row of another table: a price
// list, or a client, the copy does not have is named no more, or the first
// document of a copied client would be refused for its list.
struct ColumnRef {
    const char* table;
    const char* column;
    const char* named;       // the table of the rows it names
    const char* namedByKey;  // their code
};
// The clients' and suppliers' own lists matter when parties are carried without the general data,
// which empties TabLis. ClienteAbit matters in the opposite case, articles carried without
// TbClient. Anagrafiche and TabCauMagaz are in no emptied list, so their rows stay whatever the
// flags are.
const ColumnRef kKeptReferences[] = {
    {"TbClient", "cmclcolist", "TabLis", "Codice"},    {"TbClient", "contratto", "TabLis", "Codice"},
    {"TbFornitori", "cmfocolist", "TabLis", "Codice"}, {"TbFornitori", "Contratto", "TabLis", "Codice"},
    {"Anagrafiche", "CodList", "TabLis", "Codice"},    {"Anagrafiche", "Contratto", "TabLis", "Codice"},
    {"TabCauMagaz", "CodLis", "TabLis", "Codice"},     {"Articoli", "ClienteAbit", "TbClient", "cmclcodcli"}};
// TbSaldCont is in no emptied list, so dropping the parties has to remove their balance rows here.
// Its rows of other account types stay.
const Statement kPartyStatements[] = {
    {"TbSaldCont", "DELETE FROM TbSaldCont WHERE SCTipoConto = 'C'"},
    {"TbSaldCont", "DELETE FROM TbSaldCont WHERE SCTipoConto = 'F'"},
};

// The company row's identity, address, registrations, owner, capital and bank
// account, which belong to the source: emptied text, no dates, no capital and
// every yes/no off.
const char* const kEmptiedCompanyTexts[] = {
    "DtIndirizzo", "DtCitta", "DtCap", "Prov", "Nazione", "Tel1", "Tel2", "Fax", "Modem", "DtE-mail", "Internet",
    "DtPartita IVA", "DtCodice Fiscale", "IndResidenza", "LocResidenza", "PrvResidenza", "CodCustom",
    "DtNumero Iscrizione Registro Imprese", "PrvRegImprese", "DtNumero Iscrizione Rea", "PrvREA",
    "DtNumero Iscrizione Rec", "Titolare", "TitolareNome", "TitolareCF", "TitolareSesso", "LuogoNascita",
    "ProvNascita", "CodBanca", "IBAN", "CIN", "ContoCorrente"};
const char* const kEmptiedCompanyDates[] = {"DtData Iscrizione Rea", "DtData Iscrizione Registro Imprese",
                                            "DtData Iscrizione Rec", "DataNascita"};
const char* const kClearedCompanyFlags[] = {"SocioUnico", "InLiquidazione"};

// kFullCopy is part of all three tests, so a full copy empties no table. With kCarryParties alone,
// keepsParties is true and the other two are false: the general and catalogue tables are emptied,
// the party tables stay.
bool keepsGeneral(int flags) { return flags & kFullCopy; }
bool keepsParties(int flags) { return flags & (kFullCopy | kCarryParties); }
bool keepsCatalogue(int flags) { return flags & (kFullCopy | kCarryCatalogue); }

// A name of the lists above must be the catalogue's: one it does not know
// would leave the source's data in the copy, so it stops the creation.
const db::TableDef& knownTable(const db::SchemaCatalogue& catalogue, const QString& name) {
    // The reference points into the catalogue, so it is valid as long as the catalogue is.
    const db::TableDef* table = catalogue.table(name);
    if (!table) throw AppError(ErrTableMissing, QStringLiteral("Tabella %1 non prevista dall'archivio.").arg(name));
    return *table;
}

// The same rule for columns: a misspelt name stops the creation with an error that names the
// table, before any SQL is built from it.
const db::ColumnDef& knownColumn(const db::TableDef& table, const QString& name) {
    const db::ColumnDef* column = table.column(name);
    if (!column)
        throw AppError(ErrColumnMissing, QStringLiteral("Campo %1 non previsto nella tabella %2.").arg(name, table.name));
    return *column;
}

template <size_t N>
void addTables(QSet<QString>& set, const db::SchemaCatalogue& catalogue, const char* const (&tables)[N]) {
    // The catalogue's spelling in lower case goes into the set, not the spelling of the list, so a
    // lookup has to use lower case too.
    for (const char* t : tables) set.insert(knownTable(catalogue, QString::fromLatin1(t)).name.toLower());
}

// Each group is judged on its own, so the result is the union of the groups not carried. It is
// empty for a full copy.
QSet<QString> emptiedTables(const db::SchemaCatalogue& catalogue, int flags) {
    QSet<QString> tables;
    if (!keepsGeneral(flags)) addTables(tables, catalogue, kGeneralTables);
    if (!keepsParties(flags)) addTables(tables, catalogue, kPartyTables);
    if (!keepsCatalogue(flags)) addTables(tables, catalogue, kCatalogueTables);
    return tables;
}

template <size_t N>
void runStatements(db::Connection& copy, const db::SchemaCatalogue& catalogue, const Statement (&list)[N]) {
    // The statements run in list order, and a table the catalogue does not know throws before its
    // statement is executed.
    for (const Statement& s : list) {
        knownTable(catalogue, QString::fromLatin1(s.table));
        copy.execute(QString::fromLatin1(s.sql));
    }
}

// Clears the codes in kKeptReferences that find no row in the copy. It compares rows within the
// copy, so it has to run after the data is in place.
void forgetMissingReferences(db::Connection& copy, const db::SchemaCatalogue& catalogue) {
    const db::Dialect& d = copy.dialect();
    for (const ColumnRef& ref : kKeptReferences) {
        const db::TableDef& table = knownTable(catalogue, QString::fromLatin1(ref.table));
        const db::TableDef& named = knownTable(catalogue, QString::fromLatin1(ref.named));
        const QString column = d.identifier(knownColumn(table, QString::fromLatin1(ref.column)).name);
        const QString key = d.identifier(knownColumn(named, QString::fromLatin1(ref.namedByKey)).name);
        // A client with list "L1" keeps it while TabLis has a row "L1"; with TabLis empty the
        // column becomes NULL. Columns that are already NULL are left out by the first condition.
        // The placeholders are %1 the table, %2 its column, %3 the named table and %4 its key.
        copy.execute(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %3 "
                                    "WHERE %3.%4 = %1.%2)")
                         .arg(table.name, column, named.name, key));
    }
}

// The company row of the copy: the new code and name, the identity, address
// and registration data emptied, year 1 current.
void writeCompanyRow(db::Connection& copy, const db::SchemaCatalogue& catalogue, const NuovaAziendaInfo& r) {
    const db::TableDef& ditta = knownTable(catalogue, QStringLiteral("Ditta"));
    // The order by code makes the choice of the surviving row repeatable when the source has more
    // than one.
    db::Recordset rows = copy.query(QStringLiteral("SELECT DtCodice_Ditta FROM Ditta ORDER BY DtCodice_Ditta"));
    if (rows.isEmpty()) {
        copy.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta) VALUES (?)"), {Value(r.code)});
    } else {
        // The other rows go first, because the updates of Ditta here have no WHERE: with two rows
        // left, both would get the new code. For rows "A" and "B" and new code "C", "B" is deleted
        // and "A" becomes "C".
        copy.execute(QStringLiteral("DELETE FROM Ditta WHERE DtCodice_Ditta <> ?"), {rows.value(0)});
        copy.execute(QStringLiteral("UPDATE Ditta SET DtCodice_Ditta = ?"), {Value(r.code)});
    }
    // The current year is set to 1 for every copy, also a full one. Without the general data this
    // is the number writeFirstYear gives its row and the year the yearly tables keep.
    std::vector<std::pair<QString, Value>> values = {
        {QStringLiteral("DtDenominazione"), Value(r.name)},
        {QStringLiteral("DtPeriodicitaLiquidazioneIva"), Value(3)},
        {QStringLiteral("DtNumeroEsercizio"), Value(1)},
    };
    for (const char* c : kEmptiedCompanyTexts) values.emplace_back(QString::fromLatin1(c), Value(QString()));
    for (const char* c : kEmptiedCompanyDates) values.emplace_back(QString::fromLatin1(c), Value::null());
    for (const char* c : kClearedCompanyFlags) values.emplace_back(QString::fromLatin1(c), Value(false));
    values.emplace_back(QStringLiteral("CapSociale"), Value(Money()));
    QStringList sets;
    std::vector<Value> params;
    // Column and parameter are added in the same pass, so the n-th "?" belongs to the n-th value:
    // the first is DtDenominazione with the new name. A column added to the lists above needs no
    // other change here, provided the catalogue has it.
    for (auto& [column, value] : values) {
        sets << copy.dialect().identifier(knownColumn(ditta, column).name) + QStringLiteral(" = ?");
        params.push_back(value);
    }
    copy.execute(QStringLiteral("UPDATE Ditta SET ") + sets.join(QStringLiteral(", ")), params);
}

// Adds financial year 1 with the dates of the request. It needs TbEsercizi without a year 1, which
// holds when the general data is not carried.
void writeFirstYear(db::Connection& copy, const NuovaAziendaInfo& r) {
    // The three VAT start dates take the day before the year begins: for a start on 1 January 2026
    // they are 31 December 2025.
    const QDateTime dayBefore = LocalDateTime(r.start.addDays(-1));
    copy.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, "
                                "esczdatstareivaacquisti, esczdatstareivavendite, ESCZDATSTARENOIVA, CodVal) "
                                "VALUES (1, ?, ?, ?, 0, ?, ?, ?, 'EUR')"),
                 {Value(r.year), Value(LocalDateTime(r.start)), Value(LocalDateTime(r.end)), Value(dayBefore),
                  Value(dayBefore), Value(dayBefore)});
}

// Fills the new database (created empty from the catalogue) from the source.
void buildCopy(const db::ConnectionSettings& sourceSettings, const db::ConnectionSettings& copySettings,
               const NuovaAziendaInfo& r) {
    const db::SchemaCatalogue& catalogue = schema::CompanyCatalogue();
    auto source = db::OpenConnection(sourceSettings);
    source->setCatalogue(&catalogue);
    auto copy = db::OpenConnection(copySettings);
    copy->setCatalogue(&catalogue);
    db::CreateDatabase(*copy, catalogue);
    {
        // Everything written from here to the commit is one unit, so a failure in a late step such
        // as the company row does not leave a committed half copy.
        db::Transaction tx = copy->transaction();
        // The emptied tables are passed to the copying itself, so the steps below deal only with
        // tables that stay.
        CopyCompanyData(*source, *copy, catalogue, {emptiedTables(catalogue, r.flags)});
        if (!keepsGeneral(r.flags)) {
            // The e-invoice file names go on from the source's: a name already
            // sent under the same VAT number would be discarded by the exchange.
            const std::optional<long long> nextFile = StoredEInvoiceCounter(*copy);
            // The counter is read before these statements and stored after them, because they set
            // stored numbers back to 0. When the copy holds no counter, none is written.
            runStatements(*copy, catalogue, kGeneralStatements);
            if (nextFile) StoreEInvoiceCounter(*copy, *nextFile);
        }
        if (!keepsParties(r.flags)) runStatements(*copy, catalogue, kPartyStatements);
        forgetMissingReferences(*copy, catalogue);
        // Runs for every set of flags: even a full copy gets its own code and name and loses the
        // source's identity data.
        writeCompanyRow(*copy, catalogue, r);
        // Its e-invoices go to folders of its own, never to the source's.
        schema::SeedEinvoiceFolders(*copy, r.code);
        // When the general data is carried, the years come over with TbEsercizi and no row is
        // added.
        if (!keepsGeneral(r.flags)) writeFirstYear(*copy, r);
        tx.commit();
    }
    // Compacting comes after the commit and outside the transaction's scope, when the rows deleted
    // above are finally gone.
    db::CompactArchive(*copy);
}

// Whether the target may be written: false (after its message) when it must not.
bool targetAllowed(const NuovaAziendaInfo& r, const CreationEnvironment& env, const db::ConnectionSettings& target,
                   bool& adopt) {
    // The answer has three outcomes: false refuses, true with adopt false means build or
    // overwrite, true with adopt true means take the existing archive as it is. A target that does
    // not exist yet needs no question.
    adopt = false;
    if (!DatabaseExists(target)) return true;
    const QString owner = CompanyAtLocation(env.base, r.archive);
    // An archive that belongs to a registered company, is the one open now or is in use elsewhere
    // is refused without offering to overwrite it. The owner is looked up first, since the message
    // names it when there is one.
    if (!owner.isEmpty() || SameLocation(r.archive, env.openCompanyLocation) || db::DatabaseInUse(target)) {
        ShowMessage(owner.isEmpty()
                        ? ArchiveInUseMessage(r.archive, QStringLiteral("sostituito"))
                        : QStringLiteral("L'archivio %1 appartiene all'azienda %2 e non può essere sostituito.")
                              .arg(r.archive, owner),
                    kTitle, PromptIcon::Warning);
        return false;
    }
    const PromptAnswer answer =
        ShowMessage(QStringLiteral("L'archivio %1 è già esistente! Sovrascriverlo?").arg(r.archive), kTitle,
                    PromptIcon::Warning, PromptButtons::YesNo);
    // Declining to overwrite does not cancel the request: it selects the existing archive.
    if (answer != PromptAnswer::Yes) adopt = true;
    return true;
}

// The copy takes the tables and columns this program knows, by their names of
// this version: a source of another version would lose what it keeps elsewhere.
bool sourceOfThisVersion(const db::ConnectionSettings& sourceSettings, const QString& code) {
    // Both directions are refused, each with its own advice: with 12 expected, a source at 11 has
    // to be updated first, and one at 13 needs a newer program.
    const int version = db::ReadSchemaVersion(*db::OpenConnection(sourceSettings));
    const int expected = schema::CompanyCatalogue().version;
    if (version == expected) return true;
    ShowMessage(version < expected
                    ? QStringLiteral("L'archivio dell'azienda sorgente %1 deve essere aggiornato: eseguire il programma "
                                     "di aggiornamento.").arg(code)
                    : QStringLiteral("L'archivio dell'azienda sorgente %1 è stato aggiornato da una versione più recente "
                                     "del programma: installare la nuova versione.").arg(code),
                kTitle, PromptIcon::Warning);
    return false;
}

}  // namespace

CreationOutcome CreaNuovaAzienda(const NuovaAziendaInfo& r, const CreationEnvironment& env) {
    CreationOutcome outcome;
    // The code is checked before any database is touched, since it is written into the company row
    // and passed on for the e-invoice folders.
    if (!IsValidCompanyCode(r.code)) {
        ShowMessage(InvalidCompanyCodeMessage(), kTitle, PromptIcon::Warning);
        outcome.result = ErrBadCompanyRequest;
        return outcome;
    }
    try {
        const std::optional<CompanyRecord> source = FindCompany(env.base, r.source);
        // A company that is not registered, has a blank location or still has an Access archive
        // cannot be a source.
        if (!source || source->archive.trimmed().isEmpty() || IsAccessArchive(source->archive)) {
            ShowMessage(QStringLiteral("L'azienda sorgente %1 non è installata o non ha un archivio valido.").arg(r.source),
                        kTitle, PromptIcon::Warning);
            outcome.result = ErrBadCompanyRequest;
            return outcome;
        }
        const db::ConnectionSettings target = env.passwords.settingsFor(r.archive);
        const db::ConnectionSettings sourceSettings = env.passwords.settingsFor(source->archive);
        if (!DatabaseExists(sourceSettings)) {
            ShowMessage(QStringLiteral("L'archivio %1 dell'azienda sorgente non esiste.").arg(source->archive), kTitle,
                        PromptIcon::Warning);
            outcome.result = ErrBadCompanyRequest;
            return outcome;
        }
        if (!sourceOfThisVersion(sourceSettings, r.source)) {
            outcome.result = ErrBadCompanyRequest;
            return outcome;
        }
        // The source's own archive is ruled out first, so the user is not asked whether to
        // overwrite the data about to be copied.
        if (SameLocation(source->archive, r.archive) || !targetAllowed(r, env, target, outcome.adopted)) {
            outcome.adopted = false;
            outcome.result = ErrBadCompanyRequest;
            return outcome;
        }
        // An adopted archive is not written here: neither its company row nor its data is changed,
        // and the caller learns of it from the adopted flag.
        if (outcome.adopted) return outcome;

        // The function fills the database whose settings BuildDatabase hands it, not target
        // directly, so buildCopy must not assume the final location.
        BuildDatabase(target, QStringLiteral("creating"),
                      [&](const db::ConnectionSettings& copy) { buildCopy(sourceSettings, copy, r); });
    } catch (const AppError& e) {
        MngError(e, kTitle);
        // An AppError keeps its own number as the result; one numbered 0 is answered as
        // ErrBadCompanyRequest, so that it still counts as an error.
        outcome.result = int(e.number() == 0 ? ErrBadCompanyRequest : e.number());
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        outcome.result = ErrBadCompanyRequest;
    }
    return outcome;
}

}  // namespace velmarp
