/*
 * Checks that a database created from a schema catalogue and an older one upgraded to it end up
 * alike. Two catalogues written as text become v1 and v2; oldArchive creates a v1 database with
 * rows, and UpgradeDatabase takes it to v2 with the step from steps(). The function lines() turns
 * a live description into a string list, so that two databases, or one database before and after a
 * failed run, compare with a plain equality. The tests look at the rows as well as the schema,
 * because an upgrade could get the structure right and still lose data.
 */
#include <gtest/gtest.h>

#include "EngineDatabases.h"
#include "db/DbError.h"
#include "db/schema/CatalogueText.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaTools.h"
#include "db/schema/SchemaUpgrade.h"
#include "db/schema/SchemaVersion.h"

using namespace velmarp;
using namespace velmarp::db;

namespace {

// CodCli has the same length on both sides of RelDocCli. A change to one table belongs in the
// other as well, as kVersion2 does when it takes both to 16.
const char* kVersion1 = R"(
table TbClient
  CodCli  TEXT(10) not null
  RagSoc  TEXT(40)
  Fido    LONG
  Citta   TEXT(30)
  index PrimaryKey primary (CodCli)
table Documenti
  IDDoc   COUNTER
  CodCli  TEXT(10) not null
  Totale  CURRENCY default 0
  index PrimaryKey primary (IDDoc)
relation RelDocCli Documenti(CodCli) -> TbClient(CodCli)
)";

// Fido becomes an amount, Citta is renamed, codes grow, payments move out of
// the documents into their own table, and the rest is simply new.
const char* kVersion2 = R"(
table TbClient
  CodCli   TEXT(16) not null
  RagSoc   TEXT(40)
  Fido     CURRENCY default 0
  Localita TEXT(30)
  Bloccato BIT
  Note     MEMO
  index PrimaryKey primary (CodCli)
  index RagSoc (RagSoc)
table Documenti
  IDDoc   COUNTER
  CodCli  TEXT(16) not null
  Totale  CURRENCY default 0
  DataDoc DATE
  index PrimaryKey primary (IDDoc)
  index Cliente (CodCli, DataDoc)
table Pagamenti
  IDDoc   LONG not null
  Importo CURRENCY default 0
  index PrimaryKey primary (IDDoc)
relation RelDocCli Documenti(CodCli) -> TbClient(CodCli) cascade update
relation RelPagDoc Pagamenti(IDDoc) -> Documenti(IDDoc) cascade delete
view qry_Clienti
  SELECT CodCli, RagSoc, Localita FROM TbClient
table zTEMP_Stampa work
  IDPC TEXT(20) not null
  Riga LONG
)";

// The schema text carries no version number, so it is set after parsing. The tests later expect
// this number from ReadSchemaVersion and in the upgrade result.
SchemaCatalogue catalogue(const char* text, int version) {
    SchemaCatalogue c = ParseCatalogue({{"test.schema", QString::fromUtf8(text)}});
    c.version = version;
    return c;
}

// Holds a single step, for version 2. The longer codes, the new indexes, the relations and the
// view are not mentioned in it, yet the upgraded database must equal a fresh one, so
// UpgradeDatabase has to take those from the catalogue itself.
std::vector<MigrationStep> steps(bool failing = false) {
    return {{2, "Fido in euro, località, pagamenti", [failing](MigrationContext& m) {
                 // A rename keeps the stored values: the upgrade test expects "Roma" under
                 // Localita, which a newly added column would not contain.
                 m.renameColumn("TbClient", "Citta", "Localita");
                 m.ensureColumn("TbClient", "Fido", adInteger);
                 // Thrown after the rename on purpose: the table has already been changed by then,
                 // so the caller can tell whether the work done so far is undone.
                 if (failing) throw DbError(ErrEngine, "guasto simulato");
                 // The table has to exist before the INSERT below can fill it.
                 m.ensureTable("Pagamenti");
                 // Gives one payment per remaining document. With the rows of oldArchive these are
                 // 100.25 for document 1 and 7.5 for document 2.
                 m.execute("INSERT INTO Pagamenti (IDDoc, Importo) SELECT IDDoc, Totale FROM Documenti");
             }}};
}

// The whole live description as lines, so that a difference reads plainly.
QStringList lines(const LiveSchema& s) {
    // Names are lower-cased, so a difference in case alone does not count, while types and
    // defaults are compared as they stand. The order of the lines counts too: the same columns in
    // another order make two databases differ.
    QStringList out;
    for (const LiveTableInfo& t : s.tables) {
        out << "table " + t.name.toLower();
        for (const LiveColumnInfo& c : t.columns)
            out << QStringLiteral("  %1 %2 size=%3 null=%4 auto=%5 default=%6")
                       .arg(c.name.toLower(), c.engineType)
                       .arg(c.size)
                       .arg(c.nullable)
                       .arg(c.autoIncrement)
                       .arg(c.defaultSql);
        // The columns keep their order inside the index, so (CodCli, DataDoc) and (DataDoc,
        // CodCli) give different lines.
        for (const IndexDef& i : t.indexes)
            out << QStringLiteral("  index %1 primary=%2 unique=%3 (%4)")
                       .arg(i.name.toLower())
                       .arg(i.primary)
                       .arg(i.unique)
                       .arg(i.columns.join(',').toLower());
        for (const RelationDef& r : t.foreignKeys)
            out << QStringLiteral("  fk %1 (%2) -> %3 (%4) upd=%5 del=%6")
                       .arg(r.name.toLower(), r.columns.join(',').toLower(), r.relatedTable.toLower(),
                            r.relatedColumns.join(',').toLower())
                       .arg(r.cascadeUpdate)
                       .arg(r.cascadeDelete);
    }
    // Views are listed by name only; a view with the right name and another query would not show
    // up as a difference.
    for (const QString& v : s.views) out << "view " + v.toLower();
    return out;
}

// GoogleTest builds a new fixture object for each test, so both catalogues are parsed again every
// time and, being const, cannot be altered by a test.
class SchemaUpgradeTest : public test::EngineDatabasesTest {
protected:
    const SchemaCatalogue v1 = catalogue(kVersion1, 1);
    const SchemaCatalogue v2 = catalogue(kVersion2, 2);

    // An archive of the first version with a few rows.
    Connection* oldArchive() {
        auto c = createDatabase();
        CreateDatabase(*c, v1);
        // The second client has no Fido, so that the change of type is tried on a null as well as
        // on a number.
        c->execute("INSERT INTO TbClient (CodCli, RagSoc, Fido, Citta) VALUES (?, ?, ?, ?), (?, ?, ?, ?)",
                   {"C001", "Rossi srl", 1500, "Roma", "C002", "Bianchi", Value::null(), "Milano"});
        c->execute("INSERT INTO Documenti (CodCli, Totale) VALUES (?, ?), (?, ?), (?, ?)",
                   {"C001", *Money::parse("100.25"), "C001", *Money::parse("7.5"), "C002", Money()});
        c->execute("DELETE FROM Documenti WHERE IDDoc = 3");  // the numbering must not reuse 3
        return c;
    }
};

}  // namespace

TEST_P(SchemaUpgradeTest, CreatedDatabaseMatchesItsCatalogue) {
    auto c = createDatabase();
    CreateDatabase(*c, v2);
    EXPECT_EQ(ReadSchemaVersion(*c), 2);
    const SchemaDifferences diff = CompareWithCatalogue(v2, DescribeDatabase(*c), c->engine());
    EXPECT_TRUE(diff.isEmpty()) << diff.describe().join('\n').toStdString();
    CreateSessionWorkTables(*c, v2);
    CreateSessionWorkTables(*c, v2);  // once there, left alone
    // Asked for in lower case although the catalogue writes zTEMP_Stampa: the lookup must ignore
    // case.
    EXPECT_TRUE(TableExists(*c, "ztemp_stampa"));
    c->execute("INSERT INTO zTEMP_Stampa (IDPC, Riga) VALUES (?, ?)", {"PC1", 1});

    // Defaults, autoincrement, the length check and the relations work.
    c->execute("INSERT INTO TbClient (CodCli) VALUES (?)", {"C1"});
    // The row was inserted with CodCli alone, so the zero in Fido comes from the column's default.
    Recordset rs = c->query("SELECT Fido, Bloccato FROM TbClient");
    EXPECT_EQ(rs.money("Fido"), Money());
    EXPECT_FALSE(rs.boolean("Bloccato"));
    // 17 characters, one more than the TEXT(16) of CodCli.
    EXPECT_THROW(c->execute("INSERT INTO TbClient (CodCli) VALUES (?)", {QString(17, 'X')}), DbError);
    // No client has the code NONE, so RelDocCli must refuse the document.
    EXPECT_THROW(c->execute("INSERT INTO Documenti (CodCli) VALUES (?)", {"NONE"}), DbError);
    // The client is stored as C1; the relation has to accept c1, which means that codes are
    // matched without regard to case.
    c->execute("INSERT INTO Documenti (CodCli) VALUES (?)", {"c1"});
    EXPECT_EQ(c->query("SELECT COUNT(*) FROM qry_Clienti").value(0).toInt(), 1);
}

TEST_P(SchemaUpgradeTest, OldArchiveUpgradedEqualsAFreshDatabase) {
    auto old = oldArchive();
    int backups = 0;
    // The callback receives the old and the new version, and its true lets the upgrade go on.
    // Counting the calls shows that the backup is asked for once, not once per change.
    const UpgradeResult result = UpgradeDatabase(*old, v2, steps(), [&](int from, int to) {
        EXPECT_EQ(from, 1);
        EXPECT_EQ(to, 2);
        ++backups;
        return true;
    });
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(result.fromVersion, 1);
    EXPECT_EQ(result.toVersion, 2);
    EXPECT_EQ(result.stepsRun.size(), 1);
    EXPECT_EQ(ReadSchemaVersion(*old), 2);

    auto fresh = createDatabase();
    CreateDatabase(*fresh, v2);
    EXPECT_EQ(lines(DescribeDatabase(*old)), lines(DescribeDatabase(*fresh)));

    // The data came through: whole euros became amounts, the city moved, the
    // payments were copied, and numbering goes on after the highest number given.
    Recordset clients = old->query("SELECT CodCli, Fido, Localita, Bloccato FROM TbClient ORDER BY CodCli");
    ASSERT_EQ(clients.recordCount(), 2);
    EXPECT_EQ(clients.money("Fido"), Money::fromInt(1500));
    EXPECT_EQ(clients.text("Localita"), "Roma");
    EXPECT_FALSE(clients.boolean("Bloccato"));
    clients.moveNext();
    // C002 had no Fido before. The default 0 of the new column is for new rows and must not
    // replace a null already stored.
    EXPECT_TRUE(clients.value("Fido").isNull());
    Recordset payments = old->query("SELECT IDDoc, Importo FROM Pagamenti ORDER BY IDDoc");
    ASSERT_EQ(payments.recordCount(), 2);
    EXPECT_EQ(payments.money("Importo"), *Money::parse("100.25"));
    old->execute("INSERT INTO Documenti (CodCli) VALUES (?)", {"C002"});
    // Documents 1 and 2 are left and 3 was deleted. Counting on from the highest remaining row
    // would give 3, so the 4 shows that the counter itself survived the upgrade.
    EXPECT_EQ(old->query("SELECT MAX(IDDoc) FROM Documenti").value(0).toInt(), 4);
    // A relation of the new version holds: deleting a document deletes its payment.
    old->execute("DELETE FROM Documenti WHERE IDDoc = 1");
    // Payments existed for documents 1 and 2 only, as document 4 was added after the step had run.
    // The cascade removes the first and leaves one.
    EXPECT_EQ(old->query("SELECT COUNT(*) FROM Pagamenti").value(0).toInt(), 1);

    // A second run finds nothing to do and asks for no backup.
    const UpgradeResult again = UpgradeDatabase(*old, v2, steps(), [&](int, int) { return ++backups, true; });
    EXPECT_FALSE(again.changed());
    // The callback would raise the count to 2 if it were called.
    EXPECT_EQ(backups, 1);
}

TEST_P(SchemaUpgradeTest, RefusedBackupOrFailedStepLeavesTheArchiveAsItWas) {
    auto old = oldArchive();
    const QStringList before = lines(DescribeDatabase(*old));
    // A refusal is reported through the result, unlike a failing step, which throws.
    const UpgradeResult refused = UpgradeDatabase(*old, v2, steps(), [](int, int) { return false; });
    EXPECT_TRUE(refused.backupRefused);
    EXPECT_EQ(lines(DescribeDatabase(*old)), before);

    // Called without a backup callback, which may be left out. The DbError raised inside the step
    // has to reach the caller.
    EXPECT_THROW(UpgradeDatabase(*old, v2, steps(true)), DbError);
    EXPECT_EQ(ReadSchemaVersion(*old), 1);
    // Citta had already been renamed when the step threw, so equal lines mean that the rename was
    // taken back.
    EXPECT_EQ(lines(DescribeDatabase(*old)), before);
    EXPECT_EQ(old->query("SELECT Fido FROM TbClient WHERE CodCli = 'C001'").value(0).toInt(), 1500);

    // A database newer than the program is refused, untouched.
    WriteSchemaVersion(*old, 3);
    // The database now says 3 while the catalogue stands at 2.
    EXPECT_THROW(UpgradeDatabase(*old, v2, steps()), DbError);
}

VELMARP_ON_BOTH_ENGINES(SchemaUpgradeTest);
