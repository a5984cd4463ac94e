// Reading old Access archives, converting their tables, and importing a
// company into the installation.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompaniesTestSupport.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "support/TestPaths.h"
#include "companies/CompanyRegistry.h"
#include "companies/DatabaseBuild.h"
#include "companies/import/AccessArchive.h"
#include "companies/import/ArchiveConversion.h"
#include "companies/import/CompanyImport.h"
#include "core/LocalDateTime.h"
#include "db/schema/CatalogueText.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/SchemaTools.h"
#include "session/DatabaseLocation.h"
#include "ImportedCompanyUpgrade.h"
#include "db/TypedValue.h"
#include "upgrade/ImportUpgradeHook.h"
#include "support/Refusals.h"

using namespace velmarp;
using velmarp::db::Engine;
using velmarp::test::CountRows;

namespace {

// Tables written as neutral text (see the fixture's header), read as an
// archive to convert.
class DumpSource : public ArchiveSource {
public:
    // Reads the dump in one pass. A "table" line starts a table, and the "columns" and "row" lines
    // after it belong to that table. Those met before any table, and lines of another kind, are
    // ignored.
    explicit DumpSource(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream in(&f);
        Table* current = nullptr;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith("table ")) {
                tables_.push_back({line.mid(6).trimmed(), {}, {}, {}});
                // Taken again after each push_back, since growing the vector may move the tables
                // and leave an older pointer dangling.
                current = &tables_.back();
            } else if (line.startsWith("columns ") && current) {
                for (const QString& c : line.mid(8).split('|')) {
                    // A column is written as name:type. One without a type gets an empty type and
                    // is read as text.
                    current->columns << c.section(':', 0, 0);
                    current->types << c.section(':', 1, 1);
                }
            } else if (line.startsWith("row ") && current) {
                // Splitting keeps empty cells, so a||b gives three cells and the later ones stay
                // under their own columns.
                current->rows << line.mid(4).split('|');
            }
        }
    }
    QStringList tableNames() override {
        QStringList names;
        for (const Table& t : tables_) names << t.name;
        return names;
    }
    QStringList columnNames(const QString& table) override { return find(table).columns; }
    void readRows(const QString& table, const std::function<bool(const std::vector<Value>&)>& onRow,
                  const std::function<void(const FlaggedValue&)>& flag) override {
        // Turns the text cells into typed values by the type letter of their column: i integer, m
        // money, b boolean, d date, anything else text. An unknown table makes find throw.
        const Table& t = find(table);
        int number = 0;
        for (const QStringList& raw : t.rows) {
            // Rows count from 1, and a flagged value carries this number.
            ++number;
            std::vector<Value> row(t.columns.size());
            for (int i = 0; i < t.columns.size(); ++i) {
                // A row shorter than the column list yields empty text for the missing cells, not
                // null.
                const QString v = raw.value(i);
                // \N stands for null and leaves the cell as constructed, which keeps it distinct
                // from an empty cell.
                if (v == "\\N") continue;
                const QString type = t.types[i];
                if (type == "i") row[i] = Value(v.toLongLong());
                else if (type == "m") row[i] = Value(*Money::parse(v.toStdString()));
                else if (type == "b") row[i] = Value(v == "1");
                else if (type == "d") {
                    const QDateTime dt = QDateTime::fromString(v, "yyyy-MM-dd HH:mm:ss");
                    // A date that does not parse is flagged and its cell stays null, but the row
                    // is still delivered.
                    if (dt.isValid()) row[i] = Value(dt);
                    else flag({t.name, t.columns[i], number, "data illeggibile"});
                } else row[i] = Value(v);
            }
            // The callback ends the reading of the table by returning false.
            if (!onRow(row)) return;
        }
    }

private:
    // columns and types run in parallel: types[i] says how cell i of a row is read.
    struct Table {
        QString name;
        QStringList columns;
        QStringList types;
        QList<QStringList> rows;
    };
    // Ignores case and throws when the table is missing. The reference stays valid because tables_
    // no longer changes once the constructor is done.
    const Table& find(const QString& name) const {
        for (const Table& t : tables_)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
        throw std::runtime_error("no table");
    }
    std::vector<Table> tables_;
};

QString sample(const char* name) { return test::SharedDataDir() + "/access/" + name; }

// Gives an empty array when the file cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A damaged copy of a sample archive: cut to `cutTo` bytes, or with one page
// (of `pageSize` bytes) overwritten with `fill`.
struct Damage {
    const char* file;
    qint64 cutTo = 0;
    int page = 0;
    int pageSize = 0;
    char fill = 0;
};

// The file name holds the sample, the cut and the page, so several damaged copies fit in one
// directory. A failed write returns an empty path.
QString damagedCopy(const QTemporaryDir& dir, const Damage& d) {
    const QString path = dir.filePath(QStringLiteral("rotto-%1-%2-%3.mdb").arg(d.file).arg(d.cutTo).arg(d.page));
    QByteArray bytes = fileBytes(sample(d.file));
    // A cut wins over a page. Otherwise page n starts at n times the page size, 452 * 2048 =
    // 925696 for instance, and is replaced by as many bytes, so the pages after it keep their
    // place.
    if (d.cutTo > 0) bytes.truncate(d.cutTo);
    else bytes.replace(qsizetype(d.page) * d.pageSize, d.pageSize, QByteArray(d.pageSize, d.fill));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return QString();
    return path;
}

// A catalogue of ours that knows two Northwind tables, so that they are converted.
const db::SchemaCatalogue& northwindCatalogue() {
    // Parsed on the first call and kept for the whole run, so the returned reference stays valid.
    static const db::SchemaCatalogue catalogue = db::ParseCatalogue({{"northwind.schema", R"(
table Orders
  OrderID     LONG not null
  CustomerID  TEXT(5)
  Freight     CURRENCY
  index PrimaryKey primary (OrderID)
table Shippers
  ShipperID   LONG not null
  CompanyName TEXT(40)
  index PrimaryKey primary (ShipperID)
)"}});
    return catalogue;
}

TEST(AccessArchiveTest, ReadsTypedValuesFromBothJetFormats) {
    VELMARP_REQUIRE_SHARED_DATA("access/nwind.mdb");
    // One sample for each format. Both hold the same 830 orders, so the same expectations serve
    // for the two.
    for (const char* file : {"nwind.mdb", "Northwind.mdb"}) {
        SCOPED_TRACE(file);
        auto archive = AccessArchive::open(sample(file));
        EXPECT_TRUE(archive->tableNames().contains("Orders"));
        const QStringList columns = archive->columnNames("Orders");
        const int date = columns.indexOf("OrderDate"), freight = columns.indexOf("Freight");
        int rows = 0;
        std::vector<FlaggedValue> flagged;
        std::vector<Value> first;
        archive->readRows("Orders", [&](const std::vector<Value>& row) {
            // Keeps the first row and counts them all; the types are checked on that one.
            if (rows++ == 0) first = row;
            return true;
        }, [&](const FlaggedValue& f) { flagged.push_back(f); });
        EXPECT_EQ(rows, 830);
        EXPECT_TRUE(flagged.empty());
        ASSERT_FALSE(first.empty());
        // Dates and amounts must arrive with their own kinds, not as text or plain numbers.
        EXPECT_EQ(first[date].kind(), Value::Kind::DateTime);
        EXPECT_EQ(first[freight].kind(), Value::Kind::Money);
    }
    auto nwind = AccessArchive::open(sample("nwind.mdb"));
    bool found = false;
    const QStringList columns = nwind->columnNames("Customers");
    nwind->readRows("Customers", [&](const std::vector<Value>& row) {
        // The accented name matches only if the archive's text is decoded correctly. The |= keeps
        // a match found in an earlier row.
        found |= row[columns.indexOf("CompanyName")].toText() == QString::fromUtf8("Blondel père et fils");
        return true;
    }, [](const FlaggedValue&) {});
    EXPECT_TRUE(found);
}

TEST(AccessArchiveTest, ValuesItCannotReadAreFlaggedNotStored) {
    VELMARP_REQUIRE_SHARED_DATA("access/DateTestDatabase.mdb");
    auto archive = AccessArchive::open(sample("DateTestDatabase.mdb"));
    const QStringList columns = archive->columnNames("DateTest");
    std::vector<std::vector<Value>> rows;
    std::vector<FlaggedValue> flagged;
    archive->readRows("DateTest", [&](const std::vector<Value>& row) {
        rows.push_back(row);
        return true;
    }, [&](const FlaggedValue& f) { flagged.push_back(f); });
    // An assertion that stops the test, because rows 0 to 3 are indexed below.
    ASSERT_GE(rows.size(), 4u);
    const int dateCol = columns.indexOf("DateTimeCol");
    EXPECT_EQ(rows[0][dateCol].toDateTime().date(), QDate(2021, 12, 2));
    for (int r = 1; r < 4; ++r) EXPECT_TRUE(rows[r][dateCol].isNull()) << r;  // misread by the library
    bool row2Flagged = false;
    // Flagged rows count from 1 and the vector from 0, so row 2 here is rows[1], one of those
    // found null above.
    for (const FlaggedValue& f : flagged) row2Flagged |= f.row == 2 && f.column == "DateTimeCol";
    EXPECT_TRUE(row2Flagged);

    // Embedded pictures are not imported.
    auto nwind = AccessArchive::open(sample("Northwind.mdb"));
    int pictures = 0;
    nwind->readRows("Categories", [](const std::vector<Value>&) { return true; },
                    [&](const FlaggedValue& f) { pictures += f.column == "Picture"; });
    EXPECT_GT(pictures, 0);
}

TEST(AccessArchiveTest, AFileItCannotReadGetsAClearMessage) {
    QTemporaryDir dir;
    QFile f(dir.filePath("rotto.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes that form no Access file. The second path in the loop does not exist at all, and
    // both must end in an ImportError that names the path.
    f.write(QByteArray(4096, 'z'));
    // Closed first, so that the bytes are on disk when the archive is opened.
    f.close();
    for (const QString& path : {dir.filePath("rotto.mdb"), dir.filePath("manca.mdb")}) {
        try {
            AccessArchive::open(path);
            // ADD_FAILURE lets the loop go on to the next path, where FAIL would leave the test.
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const ImportError& e) {
            EXPECT_TRUE(e.description().contains(path));
        }
    }
}

TEST(AccessArchiveTest, ADamagedArchiveShowsItsShortTablesAndTheLibrarysWords) {
    VELMARP_REQUIRE_SHARED_DATA("access/nwind.mdb");
    QTemporaryDir dir;
    // Data pages of the table overwritten: the library ends the table there.
    struct ShortCase { Damage damage; const char* table; int stored; };
    // The page sizes differ with the format, 2048 or 4096 bytes, and a page number is meaningful
    // only with the right one. The last figure is the row count that the archive itself records.
    const ShortCase shortCases[] = {
        {{"nwind.mdb", 0, 452, 2048, '\xFF'}, "Orders", 830},
        {{"Northwind.mdb", 0, 731, 4096, 0}, "Orders", 830},
        {{"testV1997.mdb", 0, 31, 2048, 0}, "Table1", 2},
    };
    for (const ShortCase& c : shortCases) {
        SCOPED_TRACE(c.damage.file);
        auto archive = AccessArchive::open(damagedCopy(dir, c.damage));
        int rows = 0;
        // Counts the row and, as the count is then above zero, returns true to go on reading.
        archive->readRows(c.table, [&](const std::vector<Value>&) { return ++rows > 0; }, [](const FlaggedValue&) {});
        // The recorded count survives the damage while fewer rows come out. Comparing the two
        // reveals a table that ended early, since opening and reading raise no error here.
        EXPECT_EQ(archive->storedRowCount(c.table), c.stored);
        EXPECT_LT(rows, c.stored);
        EXPECT_FALSE(archive->readerMessages().isEmpty());
    }
    // A cut file: the list of tables itself is damaged and the archive is refused.
    for (qint64 cutTo : {40000, 1000000}) {
        // With the page fields left at zero the copy is simply cut to this length.
        const QString path = damagedCopy(dir, {"nwind.mdb", cutTo});
        try {
            AccessArchive::open(path);
            ADD_FAILURE() << "opened a file cut to " << cutTo;
        } catch (const ImportError& e) {
            EXPECT_TRUE(e.description().contains(path));
            // The message carries the library's own words under this heading, besides the path.
            EXPECT_TRUE(e.description().contains("La libreria di lettura ha segnalato:")) << e.description().toStdString();
        }
    }
    // An intact archive reads whole and silent.
    auto intact = AccessArchive::open(sample("nwind.mdb"));
    int rows = 0;
    intact->readRows("Orders", [&](const std::vector<Value>&) { return ++rows > 0; }, [](const FlaggedValue&) {});
    EXPECT_EQ(intact->storedRowCount("Orders"), rows);
    EXPECT_TRUE(intact->readerMessages().isEmpty());
}

class ArchiveConversionOnBothEngines : public ::testing::TestWithParam<Engine> {};

// Converts a damaged archive, which must fail as a whole, and then the intact one into the same
// target.
TEST_P(ArchiveConversionOnBothEngines, ATableReadShortLeavesNothingAndNamesTheCounts) {
    VELMARP_REQUIRE_SHARED_DATA("access/nwind.mdb");
    QTemporaryDir dir;
    const QString damaged = damagedCopy(dir, {"nwind.mdb", 0, 452, 2048, '\xFF'});
    // Kept to show at the end that the conversion did not touch the source file.
    const QByteArray before = fileBytes(damaged);
    test::TestDatabase target(GetParam());
    // The tables must exist before the conversion, which fills them. The same catalogue serves
    // both steps.
    db::CreateDatabase(target.connection(), northwindCatalogue());
    auto source = AccessArchive::open(damaged);
    try {
        ConvertArchive(*source, target.connection(), northwindCatalogue(), {});
        ADD_FAILURE() << "converted a damaged archive";
    } catch (const ImportError& e) {
        // 17 of the 830 orders are lost with page 452. The message gives the table, both counts
        // and the page reported by the library, and leaves out Shippers, which has no shortfall.
        EXPECT_TRUE(e.description().contains("Tabella Orders: lette 813 righe su 830")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("page 452")) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains("Shippers"));
    }
    // Shippers is empty too, though its own data was not damaged: one short table leaves the whole
    // conversion without rows.
    EXPECT_EQ(CountRows(target.connection(), "Orders"), 0);
    EXPECT_EQ(CountRows(target.connection(), "Shippers"), 0);
    EXPECT_EQ(fileBytes(damaged), before);

    // Uses the target of the failed attempt, so leftovers from it would clash with these rows or
    // raise the counts.
    auto intact = AccessArchive::open(sample("nwind.mdb"));
    ConvertArchive(*intact, target.connection(), northwindCatalogue(), {});
    EXPECT_EQ(CountRows(target.connection(), "Orders"), 830);
    EXPECT_EQ(CountRows(target.connection(), "Shippers"), 3);
}

VELMARP_ON_BOTH_ENGINES(ArchiveConversionOnBothEngines);

TEST(ArchiveConversionTest, KnownTablesAndColumnsComeOverWithPathsMapped) {
    test::TestDatabase target(Engine::SQLite);
    db::CreateDatabase(target.connection(), schema::CompanyCatalogue());
    target.connection().setCatalogue(&schema::CompanyCatalogue());
    DumpSource source(test::FixturesDir() + "/import/company.dump");
    // The mappings are separated by semicolons, each one a Windows prefix, an equals sign and the
    // local folder. One here is a drive path, the other a network share.
    const ConversionReport report = ConvertArchive(source, target.connection(), schema::CompanyCatalogue(),
                                                   ParsePathMappings("C:\\Programmi\\VELMAR=/srv/velmar; \\\\srv\\dati=/mnt"));
    db::Connection& c = target.connection();
    EXPECT_EQ(c.query("SELECT TempDir FROM Ditta").text("TempDir"), "/srv/velmar/Temp");
    EXPECT_EQ(CountRows(c, "TbEsercizi"), 2);
    // The year comes over although its last day could not be read: the cell becomes null and the
    // value appears among the flagged ones below.
    EXPECT_TRUE(c.query("SELECT esczdatfin FROM TbEsercizi WHERE escznum = 2").value(0).isNull());
    EXPECT_EQ(c.query("SELECT esczdatini FROM TbEsercizi WHERE escznum = 1").dateTime("esczdatini"),
              LocalDateTime(QDate(2024, 1, 1)));
    // Desc is a reserved word in SQL, so the dialect has to quote the column name.
    EXPECT_TRUE(c.query("SELECT " + c.dialect().identifier("Desc") + " FROM Tabelle WHERE Cod = 'BB'").value(0).isNull());
    EXPECT_EQ(CountRows(c, "Tabelle"), 2);
    // A table or column that the catalogue does not know is left out and named in the report; it
    // does not stop the conversion.
    EXPECT_EQ(report.skippedTables, QStringList{"TabellaDismessa"});
    EXPECT_EQ(report.skippedColumns, QStringList{"Ditta.ColonnaDismessa"});
    // A row that cannot be stored is dropped by itself and reported with its number, while the
    // other two rows of Tabelle come over.
    ASSERT_EQ(report.refusedRows.size(), 1);
    EXPECT_TRUE(report.refusedRows[0].startsWith("Tabelle, riga 3"));
    ASSERT_EQ(report.flagged.size(), 2u);
    EXPECT_EQ(report.flagged[0].column, "esczdatfin");
    EXPECT_EQ(report.flagged[1].column, "Desc");
    // One skipped table, one skipped column, one refused row and two flagged values make five
    // lines.
    EXPECT_EQ(report.lines().size(), 5);

    // The prefix matches whatever its case, and the backslashes of the remainder become slashes.
    EXPECT_EQ(MapWindowsPath("\\\\SRV\\Dati\\x\\y.pdf", ParsePathMappings("\\\\srv\\dati=/mnt")), "/mnt/x/y.pdf");
    // A prefix has to end at a folder boundary: VELMARX is another folder than VELMAR, so the path
    // stays as it is.
    EXPECT_EQ(MapWindowsPath("C:\\Programmi\\VELMARX\\a", ParsePathMappings("C:\\Programmi\\VELMAR=/srv")),
              "C:\\Programmi\\VELMARX\\a");
    // The prefix counts only at the start of the text, so a note that mentions a path is not
    // altered.
    EXPECT_EQ(MapWindowsPath("note: C:\\x", ParsePathMappings("C:\\=/c")), "note: C:\\x");
}

TEST(ArchiveConversionTest, DestinationsWithoutAPartyTypeComeOverAsClients) {
    QTemporaryDir dir;
    const QString dump = dir.filePath("destinazioni.dump");
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The three rows have a null type, an empty type and F. The first two are different cases for
    // the reader and must end up the same.
    f.write("table Destinazioni\ncolumns TipoAnag:t|CodAnag:t|CodDest:i|RagSoc:t\n"
            "row \\N|000001|1|Senza tipo\nrow |000001|2|Tipo vuoto\nrow F|000009|1|Fornitore\n");
    // Closed before DumpSource opens the same file, so that it finds the text complete.
    f.close();
    test::TestDatabase target(Engine::SQLite);
    db::CreateDatabase(target.connection(), schema::CompanyCatalogue());
    target.connection().setCatalogue(&schema::CompanyCatalogue());
    DumpSource source(dump);
    const ConversionReport report = ConvertArchive(source, target.connection(), schema::CompanyCatalogue(), {});
    EXPECT_TRUE(report.refusedRows.isEmpty()) << report.refusedRows.join('\n').toStdString();
    // The note counts the two rows that were given a type; the supplier row is not among them.
    EXPECT_EQ(report.notes, QStringList{"Destinazioni: 2 righe senza tipo anagrafica importate come clienti"});
    QStringList rows;
    target.connection().forEachRow("SELECT TipoAnag, CodAnag, CodDest FROM Destinazioni ORDER BY CodAnag, CodDest", {},
                                   [&](const db::RowView& r) {
                                       rows << r.value(0).toText() + "|" + r.value(1).toText() + "|" + r.value(2).toText();
                                       return true;
                                   });
    // C was filled in for both rows without a type, and F is kept. The ORDER BY makes the list
    // comparable on either engine.
    EXPECT_EQ(rows, (QStringList{"C|000001|1", "C|000001|2", "F|000009|1"}));
}

class CompanyImportTest : public ::testing::TestWithParam<Engine> {};

TEST_P(CompanyImportTest, ImportRegistersTheNewDatabaseAfterCheckingFirst) {
    VELMARP_REQUIRE_SHARED_DATA("access/nwind.mdb");
    test::Installation inst(GetParam());
    ImportContext ctx{inst.base(), inst.baseLocation(), inst.folder(), inst.folder() + "/Reports/NWIND", ServerPasswords(),
                      "rossi", {}};
    {
        // A code already installed: refused before anything is written.
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(ImportCompany({"DEMO", "Vecchia", sample("nwind.mdb")}, ctx).imported);
        EXPECT_TRUE(prompter.asked()[0].text.contains("Esiste già un'azienda con lo stesso codice 'DEMO'"));
        // The space makes this code unacceptable, whereas "nwind" is accepted further down. Its
        // message needs an Ok of its own.
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(ImportCompany({"NW IND", "Vecchia", sample("nwind.mdb")}, ctx).imported);
    }
    // Still the two companies of the installation: the refusals registered nothing.
    EXPECT_EQ(CountRows(inst.base(), "TabDitte"), 2);
    test::ScriptedPrompter prompter;
    // Typed in lower case, but the company is registered and looked up as NWIND.
    const ImportOutcome out = ImportCompany({"nwind", "Northwind", sample("nwind.mdb")}, ctx);
    ASSERT_TRUE(out.imported);
    // The company catalogue knows no Customers table, so it is skipped and the import still
    // succeeds. The new database therefore opens with its own tables and an empty Ditta.
    EXPECT_TRUE(out.report.skippedTables.contains("Customers"));
    const auto record = FindCompany(inst.base(), "NWIND");
    ASSERT_TRUE(record);
    EXPECT_TRUE(SameLocation(record->archive, inst.newCompanyLocation("NWIND")));
    EXPECT_EQ(CountRows(inst.base(), "TbUtenti2", "Codice_Ditta_UT2 = 'NWIND'"), 2);
    EXPECT_EQ(CountRows(*inst.openCompany("NWIND"), "Ditta"), 0);
}

TEST_P(CompanyImportTest, ADamagedArchiveCreatesNothingAndLeavesTheSourceAlone) {
    VELMARP_REQUIRE_SHARED_DATA("access/nwind.mdb");
    test::Installation inst(GetParam());
    ImportContext ctx{inst.base(), inst.baseLocation(), inst.folder(), inst.folder() + "/Reports/ROTTA", ServerPasswords(),
                      "rossi", {}};
    QTemporaryDir dir;
    // Cut at the length at which AccessArchive refuses the file, so the import fails on opening
    // the source.
    const QString damaged = damagedCopy(dir, {"nwind.mdb", 1000000});
    const QByteArray before = fileBytes(damaged);
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(ImportCompany({"ROTTA", "Rotta", damaged}, ctx).imported);
    // A single message tells the user that the archive is damaged and quotes the library.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.contains("danneggiato")) << prompter.asked()[0].text.toStdString();
    EXPECT_TRUE(prompter.asked()[0].text.contains("beyond EOF")) << prompter.asked()[0].text.toStdString();
    EXPECT_FALSE(FindCompany(inst.base(), "ROTTA"));
    // Neither the final database nor the one with the temporary name for an import in progress may
    // exist afterwards.
    const db::ConnectionSettings target = LocationSettings(inst.newCompanyLocation("ROTTA"), QString());
    EXPECT_FALSE(DatabaseExists(target));
    EXPECT_FALSE(DatabaseExists(TemporarySettings(target, "importing")));
    EXPECT_EQ(fileBytes(damaged), before);
}

// The import writes only for a profile that administers the archives, and a
// database already at the target (not registered to any company) is
// replaced only after a question of its own that names it.
TEST_P(CompanyImportTest, OnlyAnAdministratorOfTheArchivesImportsAndADatabaseAtTheTargetIsAskedFor) {
    test::Installation inst(GetParam());
    ImportContext ctx{inst.base(), inst.baseLocation(), inst.folder(), inst.folder() + "/Reports/ROSSI", ServerPasswords(),
                      "rossi", {}};
    // Replaces the Access reader, so the import runs on the text fixture and needs no sample
    // archive.
    const ArchiveOpener dump = [](const QString& path) { return std::make_unique<DumpSource>(path); };
    const OldCompany old{"ROSSI", "Studio Rossi", test::FixturesDir() + "/import/company.dump"};
    const QString location = inst.newCompanyLocation("ROSSI");
    const db::ConnectionSettings target = LocationSettings(location, QString());
    CreateEmptyDatabase(target);
    // A table of its own marks this database. If it is still there afterwards, the database was
    // not replaced.
    db::OpenConnection(target)->execute("CREATE TABLE Proprio (Codice TEXT)");
    // Opens a new connection at each call, so it sees what is stored at that moment and leaves no
    // connection open during the import.
    const auto targetKept = [&] { return db::TableExists(*db::OpenConnection(target), "Proprio"); };

    test::TestHost host;
    // A profile that may only view is refused before the question about overwriting: one message
    // is shown and the target is kept.
    host.rights = [](const QString&) { return QStringList{"VIEW", "", ""}; };
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(ImportCompany(old, ctx, dump).imported);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(test::IsRefusal(prompter.asked()[0].text)) << (prompter.asked()[0].text).toStdString();
    EXPECT_FALSE(FindCompany(inst.base(), "ROSSI"));
    EXPECT_TRUE(targetKept());

    host.rights = [](const QString&) { return QStringList{"FULL", "", ""}; };
    // No answers the question about overwriting, Ok the notice that the operation was cancelled.
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::Ok);
    EXPECT_FALSE(ImportCompany(old, ctx, dump).imported);
    // asked() keeps growing through the test: entry 0 is the earlier refusal, 1 the question and 2
    // the notice.
    ASSERT_EQ(prompter.asked().size(), 3u);
    EXPECT_EQ(prompter.asked()[1].text,
              "Attenzione: l'archivio destinazione '" + location + " è già esistente! Sovrascriverlo?");
    EXPECT_EQ(prompter.asked()[2].text, "Operazione annullata dall'utente");
    EXPECT_FALSE(FindCompany(inst.base(), "ROSSI"));
    EXPECT_TRUE(targetKept());
}

VELMARP_ON_BOTH_ENGINES(CompanyImportTest);

// Archives of the previous version: converted, then upgraded as the run
// upgrades an installed company, before the company is registered.
class OldVersionImportTest : public ::testing::TestWithParam<Engine> {
protected:
    // Installs the upgrade step that the import calls on the converted database. failUpgrade_ is
    // read when the step runs, so a test can set it after SetUp.
    void SetUp() override {
        host::SetImportUpgrade([this](const db::ConnectionSettings& database) {
            if (failUpgrade_) return host::CompanyUpgradeOutcome{false, "guasto simulato", {}};
            const updater::CompanyUpgradeResult r = updater::UpgradeImportedCompany(database, "Importazione archivio azienda");
            return host::CompanyUpgradeOutcome{r.succeeded(), r.error, r.log};
        });
    }
    // The installed function holds a pointer to this fixture, so it must not outlive the test.
    void TearDown() override { host::SetImportUpgrade({}); }
    // The fixture with its version marker replaced (empty: removed).
    ImportOutcome import(const QString& marker) {
        QFile f(test::FixturesDir() + "/import/company-2.5.dump");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QString text = QString::fromUtf8(f.readAll());
        // Has to match the fixture's row to the letter, line end included, or nothing is replaced
        // and the marker stays 2.5.012. Reading in text mode turns other line ends into \n.
        const QString line = "row UPD|2.5.012|Aggiornamento eseguito in data 10/01/2024|0\n";
        text.replace(line, marker.isEmpty() ? QString() : QString(line).replace("2.5.012", marker));
        // Named after the company code, so a second import in the same test gets a file of its
        // own.
        const QString archive = dir_.filePath(code_ + ".dump");
        QFile out(archive);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        ImportContext ctx{inst_.base(), inst_.baseLocation(), inst_.folder(), inst_.folder() + "/Reports/" + code_,
                          ServerPasswords(), "rossi", {}};
        return ImportCompany({code_, "Studio Bianchi", archive}, ctx,
                             [](const QString& path) { return std::make_unique<DumpSource>(path); });
    }
    // Runs the query on a new connection to the company named by code_ and returns one text per
    // row, its fields joined by a bar. Queries need an ORDER BY where more than one row is
    // expected.
    QStringList rows(const QString& sql) {
        auto c = inst_.openCompany(code_);
        QStringList out;
        c->forEachRow(sql, {}, [&](const db::RowView& r) {
            QStringList values;
            for (int i = 0; i < r.fieldCount(); ++i) values << r.value(i).toText();
            out << values.join('|');
            return true;
        });
        return out;
    }

    test::Installation inst_{GetParam()};
    QTemporaryDir dir_;
    // import() and rows() both follow this code; a test changes it to work on a second company.
    QString code_ = "BIANCHI";
    bool failUpgrade_ = false;
};

TEST_P(OldVersionImportTest, AnArchiveOfVersion25GetsItsDataStepsAndItsDueDatesRebuilt) {
    test::ScriptedPrompter prompter;
    const ImportOutcome out = import("2.5.012");
    ASSERT_TRUE(out.imported);
    // The upgrade runs without asking the user anything.
    EXPECT_TRUE(prompter.asked().empty());
    ASSERT_TRUE(FindCompany(inst_.base(), "BIANCHI"));
    EXPECT_EQ(out.report.notes, QStringList{"Destinazioni: 2 righe senza tipo anagrafica importate come clienti"});

    EXPECT_EQ(rows("SELECT Codice, Categoria, FlgScadenze FROM TipiDoc ORDER BY Codice"),
              (QStringList{"FATT|FA|1", "PARC|PF|1"}));
    EXPECT_EQ(rows("SELECT TipoGestioneIncassi FROM Ditta"), QStringList{"PF"});
    EXPECT_EQ(rows("SELECT TipoDoc, Anno, Serie, NrDoc FROM TblNumeri ORDER BY TipoDoc"),
              (QStringList{"FATT|2024|B|3", "PARC|2024||7"}));
    // The marker that came with the archive stays, and the upgrade adds its own.
    EXPECT_EQ(rows("SELECT Cod FROM Tabelle WHERE Cat = 'UPD' ORDER BY Cod"), (QStringList{"2.5.012", "2.6.000"}));
    EXPECT_EQ(rows("SELECT TipoAnag, CodDest FROM Destinazioni ORDER BY CodDest"), (QStringList{"C|1", "C|2"}));
    // Worked by hand: the closed note's two collections become its two settled
    // instalments with their descriptions; the open one (1,220.00 less 220.00
    // withheld) keeps its 400.00 collection and 600.00 still due; the invoice is
    // not of the category that carries collections.
    EXPECT_EQ(rows("SELECT Esercizio, Numero, NumRegMag, Documento FROM Scadenze ORDER BY Numero"),
              (QStringList{"1|1|10|Parcella 2024-1 del 01/03/2024", "1|2|11|Parcella 2024-2 del 02/05/2024"}));
    auto c = inst_.openCompany("BIANCHI");
    QStringList instalments;
    c->forEachRow("SELECT Numero, NRata, c_Importo, c_Pagato, flg1, DataPag, Note FROM ScadRighe ORDER BY Numero, NRata",
                  {}, [&](const db::RowView& r) {
                      // Amounts are held in ten-thousandths, so 2000000 units print as 200. A
                      // payment date that is null prints as nothing.
                      instalments << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                         .arg(r.value(0).toInt())
                                         .arg(r.value(1).toInt())
                                         .arg(db::MoneyOf(r.value(2)).units() / 10000)
                                         .arg(db::MoneyOf(r.value(3)).units() / 10000)
                                         .arg(r.value(4).toBool())
                                         .arg(r.isNull(5) ? QString() : r.value(5).toDateTime().date().toString(Qt::ISODate))
                                         .arg(r.value(6).toText());
                      return true;
                  });
    // The closed note has two paid instalments, 200 and 300. The open one has 1000 to collect: 400
    // paid, and 600 with no payment, date or text, hence the two bars at the end.
    EXPECT_EQ(instalments, (QStringList{"1|1|200|200|1|2024-03-10|Contanti", "1|2|300|300|1|2024-04-10|Bonifico del 10/04",
                                        "2|1|400|400|1|2024-06-01|", "2|2|600|0|0||"}));
}

// The line expected in the upgrade log when no version is recorded. One test wants it first in the
// log, and others want it absent.
const QString kUnrecordedVersion =
    "L'archivio non indica la versione dell'ultimo aggiornamento: è stato aggiornato come un archivio delle versioni "
    "precedenti alla 2.6";

TEST_P(OldVersionImportTest, AnArchiveOfThisVersionIsNotRebuilt) {
    test::ScriptedPrompter prompter;
    const ImportOutcome out = import("2.6.000");
    ASSERT_TRUE(out.imported);
    // The fixture is the same apart from its marker, which says 2.6.000, so the rebuilding of due
    // dates does not run and the table stays empty.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Scadenze"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT Codice, Categoria FROM TipiDoc ORDER BY Codice"), (QStringList{"FATT|FA", "PARC|PF"}));
    // The archive already carried this marker, and it is not entered twice.
    EXPECT_EQ(rows("SELECT Cod FROM Tabelle WHERE Cat = 'UPD' ORDER BY Cod"), QStringList{"2.6.000"});
    EXPECT_FALSE(out.report.upgradeLog.contains(kUnrecordedVersion));
}

// An archive that records no version (made by the old program and never
// upgraded) is upgraded as one of the oldest versions: its due dates are
// rebuilt from its old collections as for version 2.5, the marker then
// written stops no later step, and the report says first what was assumed.
TEST_P(OldVersionImportTest, AnUnmarkedArchiveIsUpgradedAsTheOldestAndTheReportSaysSo) {
    test::ScriptedPrompter prompter;
    // The same data with its marker, imported first as the yardstick for the import without one.
    const ImportOutcome marked = import("2.5.012");
    ASSERT_TRUE(marked.imported);
    EXPECT_FALSE(marked.report.upgradeLog.contains(kUnrecordedVersion));
    // Joins each due date to its instalments by year and number. The fixed order lets the two
    // companies be compared as lists.
    const QString rebuilt = "SELECT s.Numero, s.NumRegMag, s.Documento, r.NRata, r.c_Importo, r.c_Pagato, r.flg1 "
                            "FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
                            "ORDER BY s.Numero, r.NRata";
    const QStringList asVersion25 = rows(rebuilt);
    // Without this check two empty lists would compare equal and prove nothing. The four are two
    // instalments for each of the two notes.
    ASSERT_EQ(asVersion25.size(), 4);

    // From here on import() and rows() work on a second company, beside BIANCHI.
    code_ = "SENZA";
    const ImportOutcome unmarked = import(QString());
    ASSERT_TRUE(unmarked.imported);
    EXPECT_TRUE(prompter.asked().empty());
    ASSERT_FALSE(unmarked.report.upgradeLog.isEmpty());
    // Placed first, so the reader learns the assumption before the steps that rest on it.
    EXPECT_EQ(unmarked.report.upgradeLog.first(), kUnrecordedVersion);
    EXPECT_EQ(rows(rebuilt), asVersion25);
    EXPECT_EQ(rows("SELECT Codice, Categoria, FlgScadenze FROM TipiDoc ORDER BY Codice"),
              (QStringList{"FATT|FA|1", "PARC|PF|1"}));
    // Only the marker written by the upgrade, since none came with the archive.
    EXPECT_EQ(rows("SELECT Cod FROM Tabelle WHERE Cat = 'UPD' ORDER BY Cod"), QStringList{"2.6.000"});
}

TEST_P(OldVersionImportTest, AFailedUpgradeRegistersNothingAndLeavesNoDatabase) {
    // Makes the installed step report a failure without touching the database, which by then has
    // been converted.
    failUpgrade_ = true;
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(import("2.5.012").imported);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Importazione archivio azienda");
    // The reason given by the upgrade step reaches the user in the message.
    EXPECT_TRUE(prompter.asked()[0].text.contains("guasto simulato")) << prompter.asked()[0].text.toStdString();
    EXPECT_FALSE(FindCompany(inst_.base(), "BIANCHI"));
    // As with a damaged source, neither the final nor the temporary database may remain, though
    // here the failure comes after the conversion.
    const db::ConnectionSettings target = LocationSettings(inst_.newCompanyLocation("BIANCHI"), QString());
    EXPECT_FALSE(DatabaseExists(target));
    EXPECT_FALSE(DatabaseExists(TemporarySettings(target, "importing")));
}

VELMARP_ON_BOTH_ENGINES(OldVersionImportTest);

}  // namespace
