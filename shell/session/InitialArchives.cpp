/*
 * Builds the databases a fresh installation starts with: a base database that lists the two
 * demonstration companies, and a separate database for each of them. Each create function makes an
 * empty database, opens its own connection, builds the tables from the schema catalogue and hands
 * the connection to its seeding function. The seeding functions insert inside one transaction and
 * commit as their last step, so an exception on the way leaves before the commit. Exceptions are
 * not caught here; the callers in the session code report them. The base database holds only the
 * companies' codes, names and locations, and a company's own database is made later by a separate
 * call.
 */
#include "session/InitialArchives.h"

#include <QDir>

#include "Catalogues.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "seeds/OtherPartySeeds.h"
#include "seeds/ClientSeeds.h"
#include "seeds/CollectionSeeds.h"
#include "seeds/CompanyDataSeeds.h"
#include "seeds/FeeSeeds.h"
#include "seeds/GroupSeeds.h"
#include "seeds/ImportSeeds.h"
#include "seeds/MenuCatalogueSeed.h"
#include "seeds/PartySeeds.h"
#include "seeds/RegistrySeeds.h"
#include "seeds/PaymentSeeds.h"
#include "seeds/ShippedDocumentTypes.h"
#include "seeds/ShippedVatCodes.h"
#include "seeds/ServiceSeeds.h"
#include "seeds/StatisticsSeeds.h"
#include "seeds/ShippedCodedRows.h"
#include "seeds/WithholdingSeeds.h"
#include "session/DatabaseLocation.h"

namespace velmarp {

namespace {

// The comparison is exact, unlike IsDemoCompany: "DEMO" gives the plain name, and any other text,
// even "demo", gives the one ending in "(prova)". Callers must therefore pass the code in
// capitals.
QString demoName(const QString& code) {
    return code == kDemoCompany ? QStringLiteral("Azienda dimostrativa") : QStringLiteral("Azienda dimostrativa (prova)");
}

}  // namespace

// Accepts both codes in any letter case, so "demo_p" matches. Session::openCompany relies on it to
// decide whether a missing company database may be created on the spot; a wider match would make
// it create demonstration data for a real company.
bool IsDemoCompany(const QString& code) {
    return code.compare(kDemoCompany, Qt::CaseInsensitive) == 0 || code.compare(kDemoCompanyP, Qt::CaseInsensitive) == 0;
}

// The order is fixed: the database must exist before a connection can be opened, and the tables
// before the rows go in. The connection belongs to this function and ends with it, so the caller
// opens its own afterwards.
void CreateBaseArchive(const QString& baseLocation, const db::ConnectionSettings& settings,
                       const QString& companiesFolder, const QString& reportsFolder) {
    CreateEmptyDatabase(settings);
    auto base = db::OpenConnection(settings);
    db::CreateDatabase(*base, schema::BaseCatalogue());
    SeedBaseArchive(*base, baseLocation, companiesFolder, reportsFolder);
}

// Inserts without looking for rows already there, so it is meant to run once, on new tables.
void SeedBaseArchive(db::Connection& base, const QString& baseLocation, const QString& companiesFolder,
                     const QString& reportsFolder) {
    db::Transaction tx = base.transaction();
    // The same profile constant goes into the profile row, the account row and the menu catalogue
    // below. LoginForm::confirm compares against it to recognise an administrator, so these must
    // stay equal.
    base.execute(QStringLiteral("INSERT INTO Profiles (Profilo, Descrizione) VALUES (?, ?)"),
                 {Value(kAdministratorsProfile), Value("Amministratori del sistema")});
    // The system account starts with an empty password until the administrator sets one.
    base.execute(QStringLiteral("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES (?, ?, ?, ?, 0)"),
                 {Value(kAdministratorAccount), Value("Amministratore"), Value(kAdministratorsProfile), Value("")});
    // For "DEMO" and a reports folder "R", CampoUnione becomes "DEMO Azienda dimostrativa" and
    // ReportsPath "R/DEMO/", with the closing slash added by hand because filePath does not add
    // one.
    for (const QString& code : {kDemoCompany, kDemoCompanyP}) {
        const QString name = demoName(code);
        base.execute(QStringLiteral("INSERT INTO TabDitte (Codice_Ditta, Denominazione, CampoUnione, PercorsoMDB, "
                                    "ReportsPath) VALUES (?, ?, ?, ?, ?)"),
                     {Value(code), Value(name), Value(code + QLatin1Char(' ') + name),
                      Value(CompanyLocation(baseLocation, code, companiesFolder)),
                      Value(QDir(reportsFolder).filePath(code) + QLatin1Char('/'))});
        base.execute(QStringLiteral("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                                    "VALUES (?, ?, ?)"),
                     {Value(kAdministratorAccount), Value(code), Value(name)});
    }
    schema::SeedMenuCatalogue(base, kAdministratorsProfile);
    tx.commit();
}

// Expects the code in capitals, since it is stored as given and also selects the company's name
// through demoName.
void CreateDemoCompanyArchive(const db::ConnectionSettings& settings, const QString& code) {
    CreateEmptyDatabase(settings);
    auto company = db::OpenConnection(settings);
    db::CreateDatabase(*company, schema::CompanyCatalogue());
    SeedDemoCompany(*company, code);
}

void SeedDemoCompany(db::Connection& company, const QString& code) {
    // Read once, so that every date of the fiscal year below comes from the same year even if
    // midnight passes meanwhile.
    const int year = Today().year();
    db::Transaction tx = company.transaction();
    company.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta, DtDenominazione, DtIndirizzo, DtCap, DtCitta, "
                                   "Prov, Nazione, DtNumeroEsercizio, DtContoClienti, DtContoFornitori, MaskCli, "
                                   "MaskFor, MaskArt, TipoGestioneIncassi) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 'PF')"),
                    {Value(code), Value(demoName(code)), Value("Via Roma, 1"), Value("00100"), Value("Roma"),
                     Value("RM"), Value("IT"), Value("1501"), Value("2601"), Value("000000"), Value("000000"),
                     Value("")});
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    // The fiscal year gets number 1, the same number the company row above carries in
    // DtNumeroEsercizio. In 2025 it would run from 1 January to 31 December 2025, and the three
    // "esczdatstare" dates would be the day before it starts, 31 December 2024.
    company.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, CodVal, "
                                   "esczdatstareivaacquisti, esczdatstareivavendite, ESCZDATSTARENOIVA) "
                                   "VALUES (1, ?, ?, ?, 0, 'EUR', ?, ?, ?)"),
                    {Value(year), Value(LocalDateTime(first)), Value(LocalDateTime(last)),
                     Value(LocalDateTime(first.addDays(-1))), Value(LocalDateTime(first.addDays(-1))),
                     Value(LocalDateTime(first.addDays(-1)))});
    // The two rates count in opposite directions: Cambio is lire for one unit, CambioEur is units
    // for one euro. The euro row therefore has 1936.27 and 1, and the lira row below has 1 and
    // 1936.27. The parsed literals are valid numbers, so dereferencing the results is sound.
    company.execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Decimali, Cambio, CambioEur, "
                                   "Formato, Simbolo) VALUES ('EUR', 'Euro', 2, ?, ?, '#,##0.00', ?)"),
                    {Value(*Decimal8::parse("1936.27")), Value(*Decimal8::parse("1")), Value(QStringLiteral("\u20AC"))});
    company.execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Decimali, Cambio, CambioEur, "
                                   "Formato, Simbolo) VALUES ('LIT', 'Lire italiane', 0, ?, ?, '#,##0', 'L.')"),
                    {Value(*Decimal8::parse("1")), Value(*Decimal8::parse("1936.27"))});
    struct Coded {
        const char* cat;
        const char* cod;
        const char* desc;
    };
    const Coded coded[] = {{"UM", "NR", "Numero"}, {"UM", "ORE", "Ore"}, {"NA", "IT", "Italia"}};
    // DESC is a reserved word in SQL, so the column name must be quoted the way the connected
    // database expects; written bare, the statement would not parse.
    for (const Coded& c : coded)
        company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, ") + company.dialect().identifier("Desc") +
                            QStringLiteral(") VALUES (?, ?, ?)"),
                        {Value(c.cat), Value(c.cod), Value(c.desc)});
    // Must follow the loop that inserts the "NA"/"IT" row: an UPDATE that finds no row changes
    // nothing and raises no error.
    company.execute(QStringLiteral("UPDATE Tabelle SET flg1 = ?, Lng1 = 11 WHERE Cat = 'NA' AND Cod = 'IT'"), {Value(true)});
    // The seeders share this connection and run before the commit below. A new one belongs between
    // here and that commit, after the seeders whose rows it reads.
    schema::AddShippedDocumentTypes(company);
    schema::AddShippedVatCodes(company);
    schema::SeedPaymentTerms(company);
    schema::AddShippedInvoicingTypes(company);
    schema::AddShippedSavedViews(company);
    schema::SeedDemoClients(company);
    schema::SeedDemoPartiesAndLists(company);
    schema::SeedDemoOtherParties(company);
    schema::SeedDemoServices(company, code);
    schema::SeedDemoCompanyData(company);
    schema::SeedEinvoiceFolders(company, code);
    schema::SeedDemoFeeCodes(company);
    schema::SeedDemoMerchandiseGroups(company);
    schema::SeedDemoRegistries(company);
    schema::SeedDemoStatistics(company, code);
    schema::SeedDemoWithholdingEntries(company);
    schema::SeedDemoImportSettings(company, code);
    schema::SeedDemoCollections(company, code);
    // The program host adds its documents last, when the reference data above is already in place.
    host::Host().SeedDemoDocuments(company, code);
    tx.commit();
}

}  // namespace velmarp
