/*
 * Checks how catalogue text becomes a SchemaCatalogue. One sample covers the accepted syntax and
 * is compared piece by piece with the parsed tables, indexes, relations and views; a table of
 * small faulty texts shows that each is refused with a message that helps to find the fault. The
 * last test writes files to a temporary folder and loads them together, so that a relation can
 * reach a table of another file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "db/schema/CatalogueText.h"

using namespace velmarp;
using namespace velmarp::db;

namespace {

// The checks below count on this text: three tables, nine columns in TbClient, and the order of
// its indexes. IDCli follows a doubled quote on purpose of order alone; new columns go with a
// change of the count.
const char* kSample = R"(# clients and their banks
table TbClient
  CodCli    TEXT(16) not null description "Codice cliente"
  RagSoc    TEXT(60)
  Note      MEMO
  Fido      CURRENCY default 1500.5
  Sconto    DOUBLE default 0.125
  Bloccato  BIT
  DataIns   DATE default '2024-01-31'
  Nome      TEXT(10) default 'O''Brien'
  IDCli     COUNTER
  index PrimaryKey primary (CodCli)
  index RagSoc unique (RagSoc, CodCli)

table BancheCli
  CodCli TEXT(16) not null
  Nr     SHORT not null
  "Codice Banca" TEXT(10)
  index PrimaryKey primary (CodCli, Nr)

relation RelBanche BancheCli(CodCli) -> TbClient(CodCli) cascade update cascade delete

view qry_Clienti
  SELECT CodCli, RagSoc
  FROM TbClient

table zTEMP_Stampa work
  IDPC TEXT(20)
)";

}  // namespace

TEST(CatalogueText, ParsesTablesIndexesRelationsAndViews) {
    const SchemaCatalogue cat = ParseCatalogue({{"clienti.schema", kSample}});
    ASSERT_EQ(cat.tables.size(), 3u);
    // Names are looked up in any case, while the catalogue keeps them as written.
    const TableDef* t = cat.table("tbclient");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->columns.size(), 9u);
    EXPECT_EQ(t->column("codcli")->type, adVarWChar);
    EXPECT_EQ(t->column("codcli")->size, 16);
    EXPECT_FALSE(t->column("codcli")->nullable);
    EXPECT_EQ(t->column("codcli")->description, "Codice cliente");
    EXPECT_EQ(t->column("Note")->type, adLongVarWChar);
    EXPECT_EQ(t->column("Note")->size, 0);
    // A default is held in the type of its column: an exact amount for CURRENCY, a Decimal8 for
    // DOUBLE.
    EXPECT_EQ(t->column("Fido")->defaultValue, Value(*Money::parse("1500.5")));
    EXPECT_EQ(t->column("Sconto")->defaultValue, Value(*Decimal8::parse("0.125")));
    EXPECT_EQ(t->column("Bloccato")->defaultValue, Value(false));  // yes/no: false unless told
    EXPECT_FALSE(t->column("Bloccato")->nullable);
    EXPECT_EQ(t->column("DataIns")->defaultValue.toDateTime().date(), QDate(2024, 1, 31));
    // A doubled quote inside a quoted default stands for one.
    EXPECT_EQ(t->column("Nome")->defaultValue, Value("O'Brien"));
    EXPECT_TRUE(t->column("IDCli")->autoIncrement);
    // COUNTER is no type of its own: it is a whole number with autoIncrement set.
    EXPECT_EQ(t->column("IDCli")->type, adInteger);
    ASSERT_EQ(t->indexes.size(), 2u);
    EXPECT_TRUE(t->indexes[0].primary);
    EXPECT_TRUE(t->indexes[1].unique);
    EXPECT_EQ(t->indexes[1].columns, QStringList({"RagSoc", "CodCli"}));

    ASSERT_EQ(cat.relations.size(), 1u);
    const RelationDef& r = cat.relations[0];
    EXPECT_EQ(r.table, "BancheCli");
    // Quotes allow a space in a column name and are not part of it.
    EXPECT_EQ(cat.table("BancheCli")->column("codice banca")->size, 10);
    EXPECT_EQ(r.relatedTable, "TbClient");
    EXPECT_TRUE(r.cascadeUpdate);
    EXPECT_TRUE(r.cascadeDelete);

    ASSERT_NE(cat.view("QRY_CLIENTI"), nullptr);
    // The body keeps its line break but loses the indentation, and ends before the blank line.
    EXPECT_EQ(cat.view("qry_clienti")->sql, "SELECT CodCli, RagSoc\nFROM TbClient");
    EXPECT_TRUE(cat.table("zTEMP_Stampa")->workTable);
    EXPECT_FALSE(t->workTable);
}

// Each text holds one fault, and expected is a fragment of the message: either the place, as in
// "a.schema, riga 2" for the unknown type on the second line, or the words that tell the fault.
TEST(CatalogueText, RefusesFaultsNamingFileAndLine) {
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"table A\n  X VARCHAR(3)\n", "a.schema, riga 2"},
        {"table A\n  X CURRENCY default 'abc'\n", "valore predefinito"},
        {"table A\n  X LONG default 1.5\n", "riga 2"},
        {"table A\n  X TEXT\n", "riga 2"},
        {"table A\n  X LONG\ntable a\n  Y LONG\n", "due volte"},
        {"table A\n  X LONG\n  x LONG\n", "due volte"},
        {"table A\n  X LONG\n  index I (Y)\n", "non ha la colonna Y"},
        {"table A\n  X COUNTER\n  Y COUNTER\n", "incremento automatico"},
        {"table A\n  X LONG\nrelation R A(X) -> B(X)\n", "la tabella B non esiste"},
        {"table A\n  X LONG\nrelation R A(X) -> A(X, X)\n", "numero diverso"},
        {"  X LONG\n", "fuori da una tabella"},
        {"table A\n", "non ha colonne"},
        {"view V\n", "non ha testo"},
        {"table A\n  X TEXT(5) description \"open\n", "virgolette"},
        {"tabella A\n", "atteso table"},
    };
    for (const Case& c : cases) {
        try {
            ParseCatalogue({{"a.schema", c.text}});
            // Reached only when the parser threw nothing; the loop then goes on to the next case.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CatalogueTextError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.expected)))
                << c.text << " -> " << e.description().toStdString();
        }
    }
}

TEST(CatalogueText, FilesOfAFolderFormOneCatalogue) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // ASSERT_TRUE in a lambda leaves only the lambda. The file is closed when f goes out of scope,
    // so its text is written before the folder is loaded.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("10-clienti.schema", "table TbClient\n  CodCli TEXT(16)\n");
    // The relation points to a table of the other file, so references can be checked only once
    // both are read.
    write("20-banche.schema", "table BancheCli\n  CodCli TEXT(16)\nrelation R BancheCli(CodCli) -> TbClient(CodCli)\n");
    // Text like this would be refused as a catalogue; loading succeeds because the file is passed
    // over.
    write("notes.txt", "not a schema file");
    const SchemaCatalogue cat = LoadCatalogueFolder(dir.path());
    EXPECT_EQ(cat.tables.size(), 2u);
    EXPECT_EQ(cat.relations.size(), 1u);
}
