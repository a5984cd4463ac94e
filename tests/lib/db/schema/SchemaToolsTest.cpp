/*
 * Runs the schema tools on live databases of both engines: finding tables, columns and stored
 * queries, scripting a table, changing columns and indexes, copying relations, compacting and
 * repairing. For each test SetUp builds a database from one catalogue text and adds a few rows;
 * the tests change the structure, read it back with DescribeTable, and use row counts, the next
 * automatic number and refused inserts to show that data and constraints came through. The one
 * test outside the fixture needs a second connection to a PostgreSQL server.
 */
#include <gtest/gtest.h>

#include "EngineDatabases.h"
#include "db/DbError.h"
#include "db/schema/CatalogueText.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaTools.h"

using namespace velmarp;
using namespace velmarp::db;

namespace {

// Righe hangs on Documenti and Documenti on TbClient, so a change to a parent or a child can be
// tried on either. Agenti has no numbering and gets some later. Keep Righe third: the test of
// copied relations removes it by position.
const char* kSchema = R"(
table TbClient
  CodCli  TEXT(10) not null
  RagSoc  TEXT(10)
  Desc    TEXT(20)
  index PrimaryKey primary (CodCli)
  index RagSoc (RagSoc)
table Documenti
  IDDoc   COUNTER
  CodCli  TEXT(10) not null
  Totale  CURRENCY default 0
  index PrimaryKey primary (IDDoc)
table Righe
  IDDoc   LONG not null
  Riga    LONG not null
  index PrimaryKey primary (IDDoc, Riga)
table Agenti
  CodAge  TEXT(10) not null
  index PrimaryKey primary (CodAge)
relation RelDocCli Documenti(CodCli) -> TbClient(CodCli) cascade update
relation RelRigDoc Righe(IDDoc) -> Documenti(IDDoc) cascade delete
view qry_Clienti
  SELECT CodCli, RagSoc FROM TbClient
)";

// Without relations it describes a database that CopyForeignKeys can fill in. The text gives no
// version, so it is set here.
SchemaCatalogue catalogue(bool withRelations = true) {
    SchemaCatalogue c = ParseCatalogue({{"tools.schema", QString::fromUtf8(kSchema)}});
    if (!withRelations) c.relations.clear();
    c.version = 1;
    return c;
}

// One line for each column, with type, size, nullability, numbering and default, so that two
// tables, or one table before and after a change, compare as plain lists. Names are lowered so
// that their case does not count.
QStringList columnLines(Connection& c, const QString& table) {
    QStringList out;
    for (const LiveColumnInfo& col : DescribeTable(c, table).columns)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(col.name.toLower(), col.engineType)
                   .arg(col.size)
                   .arg(col.nullable)
                   .arg(col.autoIncrement)
                   .arg(col.defaultSql);
    return out;
}

class SchemaToolsTest : public test::EngineDatabasesTest {
protected:
    // Made while the fixture is constructed, before SetUp. The base class owns the database; a
    // second createDatabase() leaves this pointer valid, because the list there holds each
    // database by its own pointer.
    Connection* db = createDatabase();

    QString desc() const { return db->dialect().identifier("Desc"); }

    void SetUp() override {
        CreateDatabase(*db, catalogue());
        // "Desc" is a reserved word: the dialect quotes it.
        db->execute(QString("INSERT INTO TbClient (CodCli, RagSoc, %1) VALUES (?, ?, ?), (?, ?, ?)").arg(desc()),
                    {"C1", "Rossi", "primo", "C2", Value::null(), "secondo"});
        // The counter numbers these 1, 2 and 3, which the rows of Righe below refer to; so the
        // order of the inserts matters.
        db->execute("INSERT INTO Documenti (CodCli, Totale) VALUES (?, ?), (?, ?), (?, ?)",
                    {"C1", *Money::parse("10.5"), "C2", Money(), "C2", Money()});
        db->execute("INSERT INTO Righe (IDDoc, Riga) VALUES (1, 1), (1, 2), (2, 1)");
        // The highest number is used up and then freed: a table rebuilt without its counter would
        // give 3 again, where 4 is due.
        db->execute("DELETE FROM Documenti WHERE IDDoc = 3");
    }
};

}  // namespace

TEST_P(SchemaToolsTest, FindsTablesColumnsAndQueriesWhateverTheCase) {
    EXPECT_TRUE(TableExists(*db, "TBCLIENT"));
    EXPECT_FALSE(TableExists(*db, "qry_Clienti")) << "a view is not a table";
    const QStringList names = db->tableNames();
    // A list of names read beforehand can be passed in, and is searched without regard to case as
    // well.
    EXPECT_TRUE(TableExists(*db, "documenti", &names));
    EXPECT_FALSE(TableExists(*db, "Nessuna", &names));
    EXPECT_TRUE(ColumnExists(*db, "tbclient", "RAGSOC"));
    EXPECT_FALSE(ColumnExists(*db, "TbClient", "Nessuna"));
    // A missing table means no column, not an error.
    EXPECT_FALSE(ColumnExists(*db, "Nessuna", "CodCli"));
    // The view is found whichever kind is asked for.
    for (QueryKind kind : {QueryKind::Any, QueryKind::Procedure, QueryKind::View})
        EXPECT_TRUE(QueryExists(*db, "QRY_CLIENTI", kind));
    EXPECT_FALSE(QueryExists(*db, "TbClient"));

    // A stored query of the same name is replaced; another one is left alone.
    CreateQuery(*db, "qry_Mia", "SELECT CodCli FROM TbClient");
    // The name differs from qry_Clienti only in case, so it replaces that view. The old one gave
    // both clients and no Desc; the single row "secondo" proves the new text is in use.
    CreateQuery(*db, "qry_clienti", QString("SELECT CodCli, %1 FROM TbClient WHERE CodCli = 'C2'").arg(desc()),
                QueryKind::Procedure);
    Recordset rs = db->query("SELECT * FROM qry_Clienti");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("Desc"), "secondo");
    EXPECT_TRUE(QueryExists(*db, "qry_mia"));
    EXPECT_THROW(CreateQuery(*db, "qry_Clienti", "SELECT Nessuna FROM TbClient"), DbError);
    EXPECT_TRUE(QueryExists(*db, "qry_Clienti")) << "a refused replacement keeps the old query";
}

TEST_P(SchemaToolsTest, ScriptedTableMakesAWorkTableOfTheSameStructure) {
    const QString script = ScriptCreateTable(*db, "Documenti");
    EXPECT_FALSE(script.contains("FOREIGN KEY", Qt::CaseInsensitive)) << script.toStdString();
    const QString name = db->dialect().identifier("Documenti");
    // Only the first occurrence, the name of the table being created, is replaced, in the form in
    // which the dialect writes it. The copy leaves script itself unchanged.
    db->execute(QString(script).replace(script.indexOf(name), name.size(), "zTEMP_Documenti"));
    EXPECT_EQ(columnLines(*db, "zTEMP_Documenti"), columnLines(*db, "Documenti"));
    // X9 is no client: the row is accepted because the script carries no relation.
    db->execute("INSERT INTO zTEMP_Documenti (CodCli) VALUES (?)", {"X9"});
    // The new table counts for itself from 1, though Documenti has already reached 3.
    EXPECT_EQ(db->query("SELECT IDDoc FROM zTEMP_Documenti").value(0).toInt(), 1);

    const LiveTableInfo clients = DescribeTable(*db, "TbClient");
    const QStringList def = ColumnDefinition(*db, *clients.column("Desc"));
    EXPECT_EQ(def[0], db->dialect().identifier("Desc"));
    // The third part is "NULL" for a column that may be null and empty for a required one.
    EXPECT_EQ(def[2], "NULL");
    EXPECT_EQ(ColumnDefinition(*db, *clients.column("CodCli"))[2], "");
}

TEST_P(SchemaToolsTest, EnsureColumnChangesInPlaceKeepingValuesAndNumbers) {
    ColumnDef wider{"RagSoc", adVarWChar, 60};
    // True means that the column was changed; the same call again finds nothing to do and answers
    // false.
    EXPECT_TRUE(EnsureColumn(*db, "TbClient", wider));
    EXPECT_EQ(DescribeTable(*db, "TbClient").column("ragsoc")->size, 60);
    EXPECT_EQ(db->query("SELECT RagSoc FROM TbClient WHERE CodCli = 'C1'").value(0).toText(), "Rossi");
    EXPECT_FALSE(EnsureColumn(*db, "TbClient", wider)) << "nothing left to change";
    // Sixty characters fill the new width exactly.
    db->execute("INSERT INTO TbClient (CodCli, RagSoc) VALUES (?, ?)", {"C3", QString(60, 'r')});

    // A size not compared: a text column of any length stays.
    EnsureColumnOptions noSize;
    noSize.compareSize = false;
    // Desc is 20 wide and 5 is asked for; with sizes left out of the comparison nothing differs.
    EXPECT_FALSE(EnsureColumn(*db, "TbClient", ColumnDef{"Desc", adVarWChar, 5}, noSize));

    // A column of the parent of a relation, and one of a table with numbering:
    // rows, relations and the next number all survive.
    EXPECT_TRUE(EnsureColumn(*db, "TbClient", ColumnDef{"CodCli", adVarWChar, 16, false}));
    EXPECT_TRUE(EnsureColumn(*db, "Documenti", ColumnDef{"CodCli", adVarWChar, 16, false}));
    db->execute("INSERT INTO Documenti (CodCli) VALUES (?)", {"C1"});
    // Numbers 1 to 3 were given out before the change, 3 to a row since deleted, so the next is 4.
    EXPECT_EQ(db->query("SELECT MAX(IDDoc) FROM Documenti").value(0).toInt(), 4);
    // The client NONE does not exist: the refusal shows that the relation outlived the change of
    // both its columns.
    EXPECT_THROW(db->execute("INSERT INTO Documenti (CodCli) VALUES (?)", {"NONE"}), DbError);
    db->execute("DELETE FROM Documenti WHERE IDDoc = 1");
    // Document 1 takes its two rows with it, and the one of document 2 stays.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM Righe").value(0).toInt(), 1) << "cascade delete still there";

    // Whole numbers become amounts when the caller says what they were.
    db->execute("UPDATE Documenti SET Totale = ? WHERE IDDoc = 2", {Money::fromInt(7)});
    EnsureColumnOptions fromMoney;
    // Totale turns from an amount into a whole number here. Told that the column holds amounts,
    // the change converts the stored value, and 7 still reads as 7.
    fromMoney.currentType = adCurrency;
    EXPECT_TRUE(EnsureColumn(*db, "Documenti", ColumnDef{"Totale", adInteger}, fromMoney));
    EXPECT_EQ(db->query("SELECT Totale FROM Documenti WHERE IDDoc = 2").value(0).toInt(), 7);

    // New columns: a yes/no column is never NULL; an autoincrement one numbers the rows.
    EXPECT_TRUE(EnsureColumn(*db, "TbClient", ColumnDef{"Bloccato", adBoolean}));
    // The clients already there must get a value too, not just later ones.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM TbClient WHERE Bloccato IS NULL").value(0).toInt(), 0);
    // The last two values make the column required and numbered; Agenti is still empty, so its
    // first rows become 1 and 2.
    AddColumn(*db, "Agenti", ColumnDef{"IDAge", adInteger, 0, false, true});
    db->execute("INSERT INTO Agenti (CodAge) VALUES ('A1'), ('A2')");
    EXPECT_EQ(db->query("SELECT MAX(IDAge) FROM Agenti").value(0).toInt(), 2);
}

TEST_P(SchemaToolsTest, FailedColumnChangeLeavesTheTableAsItWas) {
    const QStringList before = columnLines(*db, "TbClient");
    ColumnDef required{"RagSoc", adVarWChar, 10, false};  // C2 has none
    // The null RagSoc of C2 cannot satisfy a required column. The checks below make sure that no
    // half-made change remains: same columns, both clients.
    EXPECT_THROW(EnsureColumn(*db, "TbClient", required), DbError);
    EXPECT_EQ(columnLines(*db, "TbClient"), before);
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM TbClient").value(0).toInt(), 2);
    // A missing table is an error; EnsureColumn does not create it.
    EXPECT_THROW(EnsureColumn(*db, "Nessuna", required), DbError);
}

TEST_P(SchemaToolsTest, IndexesAreDroppedAndCreated) {
    // Not unique, since Riga 1 occurs in documents 1 and 2.
    CreateIndex(*db, "Righe", IndexDef{"Ordine", {"Riga"}, false, false});
    // The primary key is listed among the indexes, so there are two.
    ASSERT_EQ(DescribeTable(*db, "Righe").indexes.size(), 2u);
    // The primary key goes as well, not only the plain indexes.
    DropIndexes(*db, "Righe");
    EXPECT_TRUE(DescribeTable(*db, "Righe").indexes.empty());
    db->execute("INSERT INTO Righe (IDDoc, Riga) VALUES (1, 1)");  // no key any more
    // Removes both copies of (1, 1); with duplicates left the key could not be created again. (1,
    // 2) and (2, 1) remain, hence the count of 2 below.
    db->execute("DELETE FROM Righe WHERE IDDoc = 1 AND Riga = 1");
    CreateIndex(*db, "Righe", IndexDef{"PrimaryKey", {"IDDoc", "Riga"}, true, true});
    CreateIndex(*db, "Righe", IndexDef{"Ordine", {"Riga", "IDDoc"}, false, true});
    const LiveTableInfo t = DescribeTable(*db, "Righe");
    ASSERT_NE(t.primaryKey(), nullptr);
    // The order of the key columns is kept.
    EXPECT_EQ(t.primaryKey()->columns.join(',').toLower(), "iddoc,riga");
    ASSERT_NE(t.index("ORDINE"), nullptr);
    EXPECT_TRUE(t.index("ordine")->unique);
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM Righe").value(0).toInt(), 2);
    EXPECT_THROW(db->execute("INSERT INTO Righe (IDDoc, Riga) VALUES (2, 1)"), DbError) << "the key is back";
}

TEST_P(SchemaToolsTest, RelationsAreCopiedReportingWhatFailed) {
    auto target = createDatabase();
    SchemaCatalogue bare = catalogue(false);
    // Position 2 is Righe, the third table of the catalogue text.
    bare.tables.erase(bare.tables.begin() + 2);  // no Righe in the target
    CreateDatabase(*target, bare);
    target->execute("INSERT INTO TbClient (CodCli) VALUES ('C1')");
    target->execute("INSERT INTO Documenti (CodCli) VALUES ('C1'), ('ORFANO')");  // breaks RelDocCli

    // RelDocCli fails on the row ORFANO, while RelRigDoc has no table to go to and is reported as
    // skipped. The failure is returned in the result, not thrown, and leaves no relation behind.
    RelationCopyResult r = CopyForeignKeys(*db, *target);
    EXPECT_TRUE(r.created.isEmpty());
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_TRUE(r.failed[0].startsWith("RelDocCli", Qt::CaseInsensitive)) << r.failed[0].toStdString();
    EXPECT_EQ(r.skippedTables.size(), 1);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(IsForeignKey(*target, "Documenti", "RelDocCli"));

    target->execute("DELETE FROM Documenti WHERE CodCli = 'ORFANO'");
    r = CopyForeignKeys(*db, *target);
    // The target still has no Righe: a skipped table does not make the result a failure.
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.created.size(), 1);
    EXPECT_TRUE(IsForeignKey(*target, "documenti", "RELDOCCLI"));
    r = CopyForeignKeys(*db, *target);
    EXPECT_TRUE(r.created.isEmpty());
    EXPECT_EQ(r.alreadyPresent.size(), 1) << "a relation the target has is skipped quietly";

    // Only the relations go: the three rows of Righe stay, and a document for the unknown client
    // NONE is now accepted.
    DropForeignKeys(*db);
    EXPECT_FALSE(IsForeignKey(*db, "Documenti", "RelDocCli"));
    EXPECT_FALSE(IsForeignKey(*db, "Righe", "RelRigDoc"));
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM Righe").value(0).toInt(), 3);
    db->execute("INSERT INTO Documenti (CodCli) VALUES ('NONE')");
}

TEST_P(SchemaToolsTest, CompactAndRepairReallyRun) {
    // Deleted rows leave the compaction some space to give back.
    db->execute("DELETE FROM Righe");
    MaintenanceResult compact = CompactArchive(*db);
    EXPECT_TRUE(compact.ok) << compact.summary.toStdString();
    MaintenanceResult repair = RepairArchive(*db);
    EXPECT_TRUE(repair.ok) << repair.findings.join('\n').toStdString();
    {
        // With a transaction open on the connection neither can do its work, and both must report
        // this through ok instead of throwing.
        Transaction tx = db->transaction();
        EXPECT_FALSE(CompactArchive(*db).ok) << "never a success that did not happen";
        EXPECT_FALSE(RepairArchive(*db).ok);
    }
}

// Another company is being created on the same server meanwhile: its
// transaction holds the server's list of databases until it commits. The
// repair rebuilds the company's own indexes and has nothing to wait for.
TEST(SchemaToolsPostgres, RepairIsNotHeldUpByACompanyBeingCreatedOnTheServer) {
    test::TestDatabase company(Engine::PostgreSQL);
    CreateDatabase(company.connection(), catalogue());
    ConnectionSettings server = company.settings();
    // A second connection, to another database of the same server. pg_database is shared by all of
    // them, so a lock taken there is felt in the company's database too.
    server.database = "postgres";
    auto creating = OpenConnection(server);
    Transaction tx = creating->transaction();
    // The mode that writing to the table takes. It conflicts with the SHARE lock a reindex needs,
    // so a repair that touched pg_database would have to wait.
    creating->execute("LOCK TABLE pg_database IN ROW EXCLUSIVE MODE");
    // tx is still open and belongs to this same thread: a repair that waited for its lock could
    // not be released by the test.
    const MaintenanceResult repair = RepairArchive(company.connection());
    EXPECT_TRUE(repair.ok) << repair.findings.join('\n').toStdString();
}

VELMARP_ON_BOTH_ENGINES(SchemaToolsTest);
