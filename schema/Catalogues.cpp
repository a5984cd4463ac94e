/*
 * Builds the two in-memory schemas, base and company, and hands each with its own migration steps
 * to the upgrade routine. load() reads a resource folder and sets the version; the company
 * catalogue then gains two work tables derived from tables just read, so they are added only after
 * loading. Each catalogue is built on first request, kept in a function-local static and returned
 * by reference, so later calls and the upgrade functions see the same object.
 */
#include "Catalogues.h"

#include <algorithm>

#include "db/schema/CatalogueText.h"
#include "db/schema/SchemaVersion.h"
#include "files/Workstation.h"

namespace velmarp::schema {

namespace {

// The version starts at 1, so a database without steps still has one: the empty base list gives 1,
// the company list with its step 2 gives max(1, 2) = 2. Taking the maximum keeps the result
// independent of the order of the steps.
db::SchemaCatalogue load(const QString& folder, const std::vector<db::MigrationStep>& steps) {
    db::SchemaCatalogue catalogue = db::LoadCatalogueFolder(QStringLiteral(":/schema/catalogue/") + folder);
    // Added only when the text files don't already define it, so that the table doesn't appear
    // twice.
    if (!catalogue.table(db::SchemaVersionTable().name)) catalogue.tables.push_back(db::SchemaVersionTable());
    catalogue.version = 1;
    for (const db::MigrationStep& s : steps) catalogue.version = std::max(catalogue.version, s.version);
    return catalogue;
}

// The generation procedures' per-run copy of the document types: the columns
// of TipiDoc, in its order, followed by the workstation and the procedure's
// own register and flags, one row per workstation and type. Derived here so
// that it follows every column TipiDoc gains.
void addTypeWorkTable(db::SchemaCatalogue& catalogue) {
    const db::TableDef* types = catalogue.table(QStringLiteral("TipiDoc"));
    // Without TipiDoc there is nothing to derive from, and a table of that name already read from
    // the files is left as it is.
    if (!types || catalogue.table(TypeWorkTableName)) return;
    db::TableDef work;
    work.name = TypeWorkTableName;
    work.workTable = true;
    work.columns = types->columns;
    auto text = [](const char* name, int size) {
        db::ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = db::adVarWChar;
        c.size = size;
        return c;
    };
    work.columns.push_back(text("IDPC", WorkstationIdLength));
    work.columns.push_back(text("NewDocRegIVATipo", 1));
    work.columns.push_back(text("NewDocRegIVASerie", 1));
    db::ColumnDef flags;
    flags.name = QStringLiteral("Flags");
    flags.type = db::adInteger;
    work.columns.push_back(flags);
    for (db::ColumnDef& c : work.columns) {
        // The copies keep the source row's values, so no column may number itself.
        c.autoIncrement = false;
        // Only the two primary key columns are required; the rest become nullable whatever TipiDoc
        // says, so a row can be written with part of its columns.
        const bool key = c.name.compare(QStringLiteral("Codice"), Qt::CaseInsensitive) == 0 ||
                         c.name.compare(QStringLiteral("IDPC"), Qt::CaseInsensitive) == 0;
        c.nullable = !key;
    }
    work.indexes.push_back(db::IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("IDPC"), QStringLiteral("Codice")}, true, true});
    catalogue.tables.push_back(std::move(work));
}

// The service catalogue print's lines: the workstation and the line's order,
// every column of Articoli, in its order, then the value and the descriptions
// the print works out. Derived here so that it follows every column Articoli gains.
void addServicePrintTable(db::SchemaCatalogue& catalogue) {
    const db::TableDef* services = catalogue.table(QStringLiteral("Articoli"));
    if (!services || catalogue.table(ServicePrintTableName)) return;
    auto column = [](const char* name, int type, int size = 0) {
        db::ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.size = size;
        return c;
    };
    db::TableDef work;
    work.name = ServicePrintTableName;
    work.workTable = true;
    work.columns.push_back(column("IDPC", db::adVarWChar, WorkstationIdLength));
    work.columns.push_back(column("ID", db::adInteger));
    // Each column is taken by value, because changing autoIncrement and nullable must not alter
    // Articoli itself.
    for (db::ColumnDef c : services->columns) {
        c.autoIncrement = false;
        c.nullable = c.name.compare(QStringLiteral("CodArt"), Qt::CaseInsensitive) != 0;
        work.columns.push_back(c);
    }
    work.columns.push_back(column("CodiceSel", db::adVarWChar, 20));
    work.columns.push_back(column("Valore", db::adDouble));
    work.columns.push_back(column("fmtValore", db::adVarWChar, 20));
    work.columns.push_back(column("LisSc1", db::adSingle));
    work.columns.push_back(column("LisSc2", db::adSingle));
    work.columns.push_back(column("Deposito", db::adVarWChar, 10));
    work.columns.push_back(column("EsistenzaQta", db::adSingle));
    work.columns.push_back(column("EsistenzaVal", db::adCurrency));
    work.columns.push_back(column("DesGruppo", db::adVarWChar, 60));
    work.columns.push_back(column("DesLinea", db::adVarWChar, 60));
    work.columns.push_back(column("DesDeposito", db::adVarWChar, 60));
    work.columns.push_back(column("DesStagione", db::adVarWChar, 60));
    work.columns.push_back(column("AliqIVAAcq", db::adSingle));
    work.columns.push_back(column("AliqIVAVen", db::adSingle));
    // Positions 0 and 1 are IDPC and ID, pushed first above; with CodArt they form the primary
    // key. A column inserted ahead of them would shift these two lines onto the wrong columns.
    work.columns[0].nullable = false;
    work.columns[1].nullable = false;
    work.indexes.push_back(db::IndexDef{QStringLiteral("PrimaryKey"),
                                        {QStringLiteral("IDPC"), QStringLiteral("ID"), QStringLiteral("CodArt")}, true, true});
    catalogue.tables.push_back(std::move(work));
}

}  // namespace

const db::SchemaCatalogue& BaseCatalogue() {
    static const db::SchemaCatalogue catalogue = load(QStringLiteral("base"), BaseMigrations());
    return catalogue;
}

const db::SchemaCatalogue& CompanyCatalogue() {
    static const db::SchemaCatalogue catalogue = [] {
        db::SchemaCatalogue c = load(QStringLiteral("company"), CompanyMigrations());
        addTypeWorkTable(c);
        addServicePrintTable(c);
        return c;
    }();
    return catalogue;
}

db::UpgradeResult UpgradeBaseDatabase(db::Connection& connection, const db::BackupHook& backup) {
    return db::UpgradeDatabase(connection, BaseCatalogue(), BaseMigrations(), backup);
}

db::UpgradeResult UpgradeCompanyDatabase(db::Connection& connection, const db::BackupHook& backup) {
    return db::UpgradeDatabase(connection, CompanyCatalogue(), CompanyMigrations(), backup);
}

}  // namespace velmarp::schema
