// The scan of a folder of channel files into candidate services and their
// import, on both engines: clients matched, status bits, prices, damaged
// files, and nothing recorded twice or half.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "imports/ChannelImport.h"
#include "imports/ChannelWorkTable.h"
#include "services/ImportsData.h"
#include "support/TestPaths.h"

namespace velmarp::services {
namespace {

// Scans pass this date on to the service, where it becomes Data; it also takes part in deciding
// whether a service is already registered.
const QDate kCompetence(2026, 3, 31);

// GoogleTest builds a new fixture for each test and engine, so every run starts with its own
// database and an empty folder.
class ChannelImport : public testing::TestWithParam<db::Engine> {
protected:
    ChannelImport() : database_(GetParam()) { test::AddImportsData(database_.connection()); }

    // A folder holding the named fixtures.
    QString folderWith(const QStringList& fixtures) {
        // Only the part after the last slash is kept, so good and bad fixtures land side by side.
        // QFile::copy does not overwrite, so two fixtures with the same file name would fail here.
        for (const QString& name : fixtures)
            EXPECT_TRUE(QFile::copy(test::FixturesDir() + "/channel/" + name,
                                    folder_.filePath(name.section(QLatin1Char('/'), -1))));
        return folder_.path();
    }
    // The rows are returned and also stored: ImportChannelRows takes no rows and works on what the
    // last scan or SaveChannelChoices left for its context. With exclude set, files of an
    // unrecognised format give no row.
    std::vector<ChannelRow> scan(ChannelKind kind, bool exclude = true) {
        return ScanChannelFolder(database_.context(), {folder_.path(), kind, kCompetence, exclude});
    }
    long long services() { return database_.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")); }

    test::ServicesDatabase database_;
    QTemporaryDir folder_;
};

TEST_P(ChannelImport, NspRowsFindClientsByFiscalCodeThenVatNumber) {
    // A fiscal code typed in lower case is found all the same.
    database_.connection().execute(QStringLiteral("UPDATE TbClient SET cmclcfiscale = ? WHERE cmclcodcli = '000002'"),
                                   {Value(test::kBianchiCf.toLower())});
    folderWith({"good/spesometro.NSP", "good/bom.NSP"});
    const std::vector<ChannelRow> rows = scan(ChannelKind::Spesometro);
    ASSERT_EQ(rows.size(), 3u);
    // bom.NSP comes first by name: BIANCHI by fiscal code.
    EXPECT_EQ(rows[0].codCli, "000002");
    // Status 0 goes with a row that is selected from the start; the rows with a problem in these
    // tests come unselected.
    EXPECT_EQ(rows[0].status, 0);
    EXPECT_TRUE(rows[0].selected);
    EXPECT_EQ(rows[0].prz, test::D("50"));
    // The blocked client is not found.
    EXPECT_EQ(rows[1].cf, test::kVerdiCf);
    // The row is kept with a text in place of the client's name, so the user sees which code found
    // no client.
    EXPECT_EQ(rows[1].status, ChannelClientNotFound);
    EXPECT_EQ(rows[1].ragSoc, kClientNotFoundText);
    EXPECT_FALSE(rows[1].selected);
    // ROSSI by VAT number, priced from its own list.
    EXPECT_EQ(rows[2].codCli, "000001");
    EXPECT_EQ(rows[2].tipoFile, "SPESOMETRO");
    EXPECT_EQ(rows[2].descrizione, "Consulenza fiscale");
    EXPECT_EQ(rows[2].prz, test::D("70"));
}

TEST_P(ChannelImport, Cur15RecordsAreCountedPerFiscalCodeAcrossFiles) {
    folderWith({"good/cu_uno.dcm", "good/cu_due.dcm", "good/colonna27.dcm"});
    std::vector<ChannelRow> rows = scan(ChannelKind::Cur15);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cf, test::kVerdiCf);
    // The two recognised files hold four records in all, three for this code and one for the
    // other. They are added up across files instead of giving one row per file.
    EXPECT_EQ(rows[0].qta, test::D("3"));
    EXPECT_EQ(rows[1].cf, test::kBianchiCf);
    EXPECT_EQ(rows[1].qta, test::D("1"));

    rows = scan(ChannelKind::Cur15, false);  // the column-27 file gives a status-7 row
    ASSERT_EQ(rows.size(), 3u);
    // The unrecognised file now has a row of its own, ahead of the counted codes.
    EXPECT_EQ(rows[0].file, "colonna27.dcm");
    EXPECT_EQ(rows[0].status, 7);
    EXPECT_EQ(rows[0].tipoFile, kFileNotRecognised);
}

TEST_P(ChannelImport, DamagedFilesGiveOneRowNamingTheLineAndNoService) {
    folderWith({"good/spesometro.NSP", "bad/troncato.NSP", "bad/nul.NSP", "bad/utf16.NSP", "bad/solo_cr.NSP",
                "bad/codice_non_valido.NSP"});
    const std::vector<ChannelRow> rows = scan(ChannelKind::Spesometro);
    int refused = 0;
    for (const ChannelRow& row : rows) {
        // The good file gives two rows, a client not found and ROSSI, which would upset the count
        // of refused files.
        if (row.file == QLatin1String("spesometro.NSP")) continue;
        ++refused;
        // The reader's message takes the place of the file type. These rows appear although the
        // scan excludes unrecognised files: a damaged file is reported, not left out.
        EXPECT_TRUE(row.tipoFile.startsWith(QLatin1String("Riga "))) << row.file.toStdString();
        EXPECT_EQ(row.status, 7) << row.file.toStdString();
        EXPECT_FALSE(row.selected);
    }
    // Five damaged files must give five rows, so none is missing and none is listed twice.
    EXPECT_EQ(refused, 5);
    const ChannelImportResult result = ImportChannelRows(database_.context());
    EXPECT_EQ(result.inserted, 1);  // ROSSI of the good file only
    EXPECT_EQ(services(), 1);
}

TEST_P(ChannelImport, DfAndLiGiveOneRowPerIdentifierAndNeedAService) {
    folderWith({"good/IT01234567890_DF_0001.xml", "good/it01234567890_df_0002.xml",
                "good/ITBNCLRA85M41F205X_DF_x.xml", "good/IT01234567890_LI_2024.xml"});
    std::vector<ChannelRow> rows = scan(ChannelKind::DatiFatture);
    // Two of the three DF names carry the same number in different case and share one row; the LI
    // file is not part of this scan.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cf, "01234567890");
    EXPECT_EQ(rows[0].codArt, "CED");
    EXPECT_EQ(rows[1].cf, test::kBianchiCf);
    rows = scan(ChannelKind::LiqIva);
    ASSERT_EQ(rows.size(), 1u);
    // The status equals this one value, so the client was found and only the service is missing.
    EXPECT_EQ(rows[0].status, ChannelServiceNotAssociated);
    EXPECT_EQ(rows[0].descrizione, kServiceNotAssociatedText);
}

TEST_P(ChannelImport, ImportedRowsAreServicesAndASecondScanFlagsThem) {
    folderWith({"good/spesometro.NSP"});
    std::vector<ChannelRow> rows = scan(ChannelKind::Spesometro);
    // Row 0 is the client not found and row 1 is ROSSI, whose price from the scan was 70.
    rows[1].prz = test::D("123.5");  // as edited in the grid
    // The import reads the stored rows, so without this call the edited price would stay in memory
    // and 70 would be recorded.
    SaveChannelChoices(database_.context(), rows);
    EXPECT_EQ(ReadChannelRows(database_.context())[1].prz, test::D("123.5"));
    EXPECT_EQ(ImportChannelRows(database_.context()).inserted, 1);
    // No WHERE is needed, as the import above recorded a single service.
    const db::Recordset s = database_.connection().query(
        QStringLiteral("SELECT Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, Stato, Note, Sospeso "
                       "FROM Servizi"));
    EXPECT_EQ(s.text("Codice"), "000001");
    EXPECT_EQ(s.dateTime("Data").date(), kCompetence);
    EXPECT_EQ(s.text("UM"), "NR");
    EXPECT_EQ(s.decimal("Prz"), test::D("123.5"));
    EXPECT_EQ(s.decimal("Aliquota"), test::D("22"));
    EXPECT_EQ(s.text("Note"), "-> da file: spesometro.NSP");
    EXPECT_FALSE(s.boolean("Sospeso"));

    rows = scan(ChannelKind::Spesometro);
    // The second scan covers the same folder and date, so it finds the service just recorded and
    // leaves the row unselected.
    EXPECT_EQ(rows[1].status, ChannelServiceRegistered);
    EXPECT_FALSE(rows[1].selected);
    // The same rows imported again (a grid kept open) add nothing.
    rows[1].selected = true;
    SaveChannelChoices(database_.context(), rows);
    const ChannelImportResult again = ImportChannelRows(database_.context());
    // Selecting the row by hand does not get it recorded twice: the import checks for an existing
    // service itself and counts the row as skipped.
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(services(), 1);
    // Another competence date is another service.
    EXPECT_EQ(ScanChannelFolder(database_.context(), {folder_.path(), ChannelKind::Spesometro, kCompetence.addDays(1)})[1]
                  .status,
              0);
}

TEST_P(ChannelImport, AFailureMidImportLeavesNothing) {
    folderWith({"good/spesometro.NSP", "good/bom.NSP"});
    scan(ChannelKind::Spesometro);
    test::RefuseServicesOf(database_.connection(), QStringLiteral("000001"));  // the second of the rows
    EXPECT_ANY_THROW(ImportChannelRows(database_.context()));
    // BIANCHI from bom.NSP comes before the refused client, so zero services means that an insert
    // already made was undone with the rest.
    EXPECT_EQ(services(), 0);
}

TEST_P(ChannelImport, TwoConnectionsImportingAtOnceRecordEachOnce) {
    folderWith({"good/spesometro.NSP", "good/bom.NSP"});
    scan(ChannelKind::Spesometro);
    auto other = database_.openAnother();
    // The second context has its own connection and workstation name, so each side scans and
    // imports its own stored rows.
    ServicesContext otherContext{documents::DocumentContext{*other, QStringLiteral("anna"), QStringLiteral("PC2"),
                                                            QStringLiteral("EUR"), 1},
                                 QStringLiteral("PC2")};
    // Both scans finish before either import starts, so both sides hold the same two rows as still
    // to be recorded. Only a check made during the import can keep them from being doubled.
    ScanChannelFolder(otherContext, {folder_.path(), ChannelKind::Spesometro, kCompetence, true});
    int inserted = 0;
    std::thread second([&] { inserted += ImportChannelRows(otherContext).inserted; });
    // This count has its own variable because the thread may be writing to inserted at the same
    // time; the two are added only after join.
    const int first = ImportChannelRows(database_.context()).inserted;
    second.join();
    // The split depends on timing and may be 2 and 0, 1 and 1, or 0 and 2, so only the sum is
    // fixed.
    EXPECT_EQ(first + inserted, 2);
    EXPECT_EQ(services(), 2);
}

// TEST_P bodies do not run until they are instantiated with parameters; this supplies the engines
// that GetParam returns in the fixture.
VELMARP_ON_BOTH_ENGINES(ChannelImport);

}  // namespace
}  // namespace velmarp::services
