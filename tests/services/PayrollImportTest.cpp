// The payroll summary: its lines, periods and quantities, the damaged lines
// that block an import, the log, and the import on both engines.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <random>
#include <thread>

#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "ProgramHost.h"
#include "imports/PayrollImport.h"
#include "services/ImportsData.h"
#include "support/TestPaths.h"

namespace velmarp::services {
namespace {

PayrollFile readBytes(const QByteArray& bytes, int startLine = 2) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadPayrollFile(buffer, startLine);
}

PayrollFile readFixture(const QString& name, int startLine = 2) {
    QFile file(test::FixturesDir() + "/payroll/" + name);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a PayrollFile cannot do.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return ReadPayrollFile(file, startLine);
}

TEST(PayrollPeriods, MonthsAndExtraPaysGiveTheirDayOfTheYearField) {
    // A recognised period gives the last day of its month in the year passed: "giu" is 30 June.
    // The 13th pay falls on 31 December and the 14th on 30 June. Case and outer spaces do not
    // count, but "ge" is refused where "giu" is accepted.
    const struct {
        const char* period;
        QDate date;  // invalid: not recognised
    } cases[] = {
        {"gennaio", {2025, 1, 31}}, {"Febbraio", {2025, 2, 28}}, {"DICEMBRE", {2025, 12, 31}},
        {"giu", {2025, 6, 30}},     {"13a", {2025, 12, 31}},      {"14A", {2025, 6, 30}},
        {" aprile ", {2025, 4, 30}}, {"Periodo", {}},             {"15a", {}},
        {"", {}},                    {"ge", {}},
    };
    // An unrecognised period becomes an invalid date, which equals the empty date of its case.
    for (const auto& k : cases)
        EXPECT_EQ(PayrollServiceDate(QString::fromUtf8(k.period), 2025).value_or(QDate()), k.date) << k.period;
    EXPECT_TRUE(IsPayrollTotalsLine(QStringLiteral("Totali ditta")));
    EXPECT_FALSE(IsPayrollTotalsLine(QStringLiteral("marzo")));
    // December imported in January belongs to the year before.
    EXPECT_EQ(DefaultPayrollYear(QDate(2026, 1, 10)), 2025);
    EXPECT_EQ(DefaultPayrollYear(QDate(2026, 7, 1)), 2026);
    // Both limits belong to the range: 1990 and 2100 are accepted, the years just outside are not.
    for (const auto& [year, valid] : {std::pair{1989, false}, {1990, true}, {2100, true}, {2101, false}})
        EXPECT_EQ(IsValidPayrollYear(year), valid) << year;
}

TEST(PayrollQuantities, ZeroOrMoreElseRefused) {
    // An empty cell counts as 0 and the comma is the decimal sign, so "1,5" is 1.5. The whole cell
    // must be a number: "2x" is refused, not read as 2.
    const struct {
        const char* cell;
        const char* value;  // nullptr: refused
    } cases[] = {{"", "0"}, {" 3 ", "3"}, {"0", "0"}, {"1,5", "1.5"}, {"tre", nullptr}, {"-1", nullptr}, {"2x", nullptr}};
    for (const auto& k : cases) {
        const auto q = PayrollQuantity(QString::fromLatin1(k.cell));
        // Negative quantities are refused, so -99 can stand for a refusal without matching an
        // expected value.
        if (k.value) EXPECT_EQ(q.value_or(Decimal8::fromInt(-99)), test::D(k.value)) << k.cell;
        else EXPECT_FALSE(q) << k.cell;
    }
}

TEST(PayrollFileReading, HeaderEndsWithItsSeparatorEmptyLinesAreNotCounted) {
    const PayrollFile file = readFixture("riepilogo.csv");
    EXPECT_TRUE(file.errors.empty());
    // Eight names, not nine: the separator that ends the header does not open another column.
    EXPECT_EQ(file.columns, (QStringList{"Ditta", "Rif", "PIVA/CF", "Ragione sociale", "Periodo", "Cedolini",
                                         "Assunzioni", "Cessazioni"}));
    ASSERT_EQ(file.lines.size(), 5u);
    EXPECT_EQ(file.lines[2].number, 4);  // the empty line is not counted
    EXPECT_EQ(file.lines[2].field(PayrollPeriodColumn), "13a");
    // Start line 1: the header is a data line too.
    EXPECT_EQ(readFixture("riepilogo.csv", 1).lines.front().field(PayrollPeriodColumn), "Periodo");
    // Not UTF-8: read as Windows-1252.
    const PayrollFile ansi = readFixture("windows1252.csv");
    ASSERT_EQ(ansi.lines.size(), 2u);
    // The field keeps its outer spaces; reading changes the encoding but does not trim.
    EXPECT_EQ(ansi.lines[1].field(PayrollNameColumn), QStringLiteral(" CAFFÈ PERÙ "));
    // Valid UTF-8 is kept as such. Field numbers start at 1: "Caffè" is the fourth field.
    EXPECT_EQ(readBytes("a;b;c;d;Periodo;X;\r\n1;2;3;Caffè;marzo;1;\r\n").lines[0].field(4), QStringLiteral("Caffè"));
}

TEST(PayrollFileReading, DamagedLinesAreErrorsNamingTheirLine) {
    // Six names and a closing separator make seven fields when split, which is why the messages
    // below say 7. A good line needs that last separator too: "1;2;3;4;marzo;" splits into only 6.
    const QByteArray header = "a;b;c;d;Periodo;Ced;";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* error;  // the first error; empty: none
    } cases[] = {
        {"field missing", header + "\n1;2;3;4;marzo;\n", "Riga 2 non valida: 6 campi invece di 7"},
        {"field too many", header + "\n1;2;3;4;marzo;1;2;\n", "Riga 2 non valida: 8 campi invece di 7"},
        {"NUL byte", header + "\n\n1;2;3;4;marzo;1;\n" + QByteArray("1;2\0;3", 6), "Riga 3 non valida: carattere nullo"},
        {"1 MB line", header + "\n" + QByteArray(1024 * 1024, ';') + "\n", "Riga 2 non valida: riga troppo lunga"},
        {"UTF-16", QByteArray("\xFF\xFE" "a\0;\0", 6), "Riga 1 non valida: carattere nullo"},
        {"header without item columns", "a;b;c;\n", "Riga 1 non valida: intestazione con 3 colonne, ne servono almeno 6"},
        {"empty file", QByteArray(), ""},
        {"header only", header + "\r\n", ""},
        {"byte-order mark", "\xEF\xBB\xBF" + header + "\n1;2;3;4;marzo;1;\n", ""},
    };
    for (const auto& k : cases) {
        const PayrollFile file = readBytes(k.bytes);
        // Only the first error is compared, and a file without errors gives an empty text,
        // matching the cases that expect none.
        EXPECT_EQ(file.errors.empty() ? QString() : file.errors.front().text, QString::fromLatin1(k.error)) << k.what;
    }
    // Fixed-seed mutations of the good file: errors always name a line.
    QFile good(test::FixturesDir() + "/payroll/riepilogo.csv");
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray original = good.readAll();
    // The fixed seed gives the same 300 mutations at each run, so a failure can be repeated.
    std::mt19937 random(1214);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = original;
        const int at = int(random() % bytes.size());
        // Odd rounds overwrite one byte, possibly with a separator, a line end or a NUL; even
        // rounds remove 1 to 12 bytes, fewer at the end of the file.
        if (round % 2) bytes[at] = char(random() % 256);
        else bytes.remove(at, 1 + int(random() % 12));
        for (const PayrollError& e : readBytes(bytes).errors)
            EXPECT_TRUE(e.text.startsWith(QStringLiteral("Riga %1 ").arg(e.line))) << e.text.toStdString();
    }
}

// A host answering the VAT classes of the test codes.
class VatClassHost : public host::ProgramHost {
public:
    // Codes other than E10 answer an empty class, so of the services in the sample catalogue only
    // SPESE has a class.
    QString GetClasseIva(const QString& code) override { return code == QLatin1String("E10") ? "ES" : QString(); }
};

// Each test gets its own database, filled with the sample rows, for the engine given as parameter.
// The host is registered for the whole program by pointer, so it has to be set before an import
// runs and cleared before the fixture goes.
class PayrollImportData : public testing::TestWithParam<db::Engine> {
protected:
    PayrollImportData() : database_(GetParam()) {
        test::AddImportsData(c());
        host::SetProgramHost(&host_);
        SavePayrollMapping(c(), 6, QStringLiteral("Cedolini"), QStringLiteral("CED"), QStringLiteral("mario"));
        SavePayrollMapping(c(), 7, QStringLiteral("Assunzioni"), QStringLiteral("SPESE"), QStringLiteral("mario"));
        // Column 7 is saved a second time, so CONS must replace SPESE; the other tests count on
        // CONS there.
        SavePayrollMapping(c(), 7, QStringLiteral("Assunzioni"), QStringLiteral("CONS"), QStringLiteral("mario"));
    }
    // Runs before host_ is destroyed, so the program is not left with a pointer to a dead host.
    ~PayrollImportData() override { host::SetProgramHost(nullptr); }
    db::Connection& c() { return database_.connection(); }
    long long services() { return database_.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")); }

    test::ServicesDatabase database_;
    VatClassHost host_;
};

TEST_P(PayrollImportData, MappingIsKeptPerColumnAndChangedInPlace) {
    const PayrollMapping mapping = ReadPayrollMapping(c());
    EXPECT_EQ(mapping, (PayrollMapping{{6, "CED"}, {7, "CONS"}}));
    const db::Recordset r = c().query(QStringLiteral("SELECT * FROM Tabelle WHERE Cat = 'TSVN' AND Cod = 'COL_07'"));
    // The label says 6 while the number kept in Lng1 is 7: the label is one lower than the column
    // number used by the mapping.
    EXPECT_EQ(r.text("Desc"), "<colonna 6>");
    EXPECT_EQ(r.text("str2"), "Assunzioni");
    EXPECT_EQ(r.integer("Lng1"), 7);
}

// Follows one run through its whole course: head of the log, check, import, then both again. The
// check must count and log what the import would do without writing to Servizi.
TEST_P(PayrollImportData, CheckLogsThenImportRecordsEachServiceOnce) {
    const PayrollFile file = readFixture("riepilogo.csv");
    const PayrollImport run(database_.context(), file, ReadPayrollMapping(c()), 2025);
    QStringList log = run.logHead(LocalDateTime(QDate(2026, 1, 10), QTime(9, 5)));
    EXPECT_EQ(log[0], QString(113, QLatin1Char('*')));
    EXPECT_EQ(log[2], " data 10/01/2026 09:05:00");
    // Columns with a service are listed first, then those without one: Cessazioni, column 8, has
    // no mapping in the fixture.
    EXPECT_EQ(log.mid(7, 6), (QStringList{"COLONNE DA IMPORTARE:", "  [Cedolini]: CED", "  [Assunzioni]: CONS", "",
                                          "COLONNE NON IMPORTATE:", "  [Cessazioni]: "}));
    const PayrollPassResult checked = run.check(log);
    EXPECT_EQ(checked.errors, 0);
    // A service is a filled cell, not a unit of its quantity: the cells 3, 1, 2, 3 and 1 give 5
    // services, not 10.
    EXPECT_EQ(checked.services, 5);  // gen 3+1, feb 2, 13a 3, BIANCHI dic 1 (0 adds nothing)
    EXPECT_TRUE(log.contains("CLIENTE 000001-ROSSI SRL"));
    EXPECT_TRUE(log.contains("   Importato: 31/12/2025 [CED]: 3"));
    EXPECT_EQ(services(), 0);

    QStringList importLog;
    EXPECT_EQ(run.import(importLog).services, 5);
    // With this order the first row is ROSSI's January CED, the one examined below.
    const db::Recordset s = c().query(QStringLiteral("SELECT Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Note "
                                                     "FROM Servizi ORDER BY Codice, Data, CodArt, ID"));
    ASSERT_EQ(s.recordCount(), 5);
    EXPECT_EQ(s.dateTime("Data").date(), QDate(2025, 1, 31));
    EXPECT_EQ(s.text("CodArt"), "CED");
    EXPECT_EQ(s.text("Des"), "Elaborazione cedolino - gennaio (n. 3)");
    EXPECT_EQ(s.text("UM"), "NR");
    // The catalogue price: ROSSI's own list holds a price for CONS only.
    EXPECT_EQ(s.decimal("Prz"), test::D("80"));
    EXPECT_EQ(s.text("Note"), kPayrollNote);

    // The same file again: every service is already there.
    QStringList again;
    // The same run first answered 5 and now answers 0, so services already recorded are looked for
    // at each pass, not once at construction.
    const PayrollPassResult second = run.check(again);
    EXPECT_EQ(second.services, 0);
    EXPECT_EQ(second.skipped, 5);
    EXPECT_EQ(run.import(again).services, 0);
    EXPECT_EQ(services(), 5);
}

// The description joins the catalogue's description and additional
// description, then the period and quantity, and is cut to the column's 255.
TEST_P(PayrollImportData, TheDescriptionCarriesTheAdditionalDescription) {
    const QString longName = QString(250, QLatin1Char('x'));
    struct Case {
        QString descrizione, descAgg, des;
    };
    // The trailing space of "mensile " is dropped, and an empty description leaves no leading
    // space. In the last case 250 characters plus " mensile" make 258, so the cut at 255 ends in "
    // mens" and the period and quantity are lost.
    const Case cases[] = {
        {"Elaborazione cedolino", "", "Elaborazione cedolino - gennaio (n. 3)"},
        {"Elaborazione cedolino", "mensile ", "Elaborazione cedolino mensile - gennaio (n. 3)"},
        {"", "mensile", "mensile - gennaio (n. 3)"},
        {longName, "mensile", (longName + " mensile - gennaio (n. 3)").left(255)},
    };
    const PayrollFile file = readFixture("riepilogo.csv");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.des.toStdString());
        c().execute(QStringLiteral("UPDATE Articoli SET Descrizione = ?, DescAgg = ? WHERE CodArt = 'CED'"),
                    {Value(k.descrizione), Value(k.descAgg)});
        QStringList log;
        ASSERT_EQ(PayrollImport(database_.context(), file, ReadPayrollMapping(c()), 2025).import(log).services, 5);
        const db::Recordset s = c().query(c().dialect().limit(
            QStringLiteral("SELECT Des FROM Servizi WHERE CodArt = 'CED' ORDER BY Codice, Data, ID"), 1));
        EXPECT_EQ(s.text("Des"), k.des);
        // Without this the next round would find its services already recorded and import none
        // instead of 5.
        c().execute(QStringLiteral("DELETE FROM Servizi"));
    }
}

// The import is called even after a check with errors and must refuse by itself: a caller that
// ignores the check's answer still records nothing.
TEST_P(PayrollImportData, UnknownClientsPeriodsAndDamagedLinesBlockTheImport) {
    for (const char* name : {"cliente_sconosciuto.csv", "campi_errati.csv", "quantita_non_numerica.csv"}) {
        const PayrollFile file = readFixture(QString::fromLatin1(name));
        const PayrollImport run(database_.context(), file, ReadPayrollMapping(c()), 2025);
        QStringList log;
        EXPECT_GT(run.check(log).errors, 0) << name;
        EXPECT_GT(run.import(log).errors, 0) << name;
        EXPECT_EQ(services(), 0) << name;
    }
    QStringList log;
    const PayrollFile unknown = readFixture("cliente_sconosciuto.csv");
    PayrollImport(database_.context(), unknown, ReadPayrollMapping(c()), 2025).check(log);
    EXPECT_TRUE(log.contains("*** CLIENTE NON TROVATO in anagrafica (IGNOTO SPA - P.IVA/CF 99999999999)"));
    // The header read as data: its period is not recognised.
    const PayrollFile fromOne = readFixture("riepilogo.csv", 1);
    // Emptied so that the message looked for below can only come from this run.
    log.clear();
    EXPECT_GT(PayrollImport(database_.context(), fromOne, ReadPayrollMapping(c()), 2025).check(log).errors, 0);
    EXPECT_TRUE(log.contains("   Periodo non riconosciuto (Periodo)"));
}

// Another workstation blocks a client (or gives a second active client its
// number) between the check and the import: the import records nothing and
// answers no services, naming the client in its log.
TEST_P(PayrollImportData, AClientGoneSinceTheCheckStopsTheImportWithoutCountingServices) {
    const PayrollFile file = readFixture("riepilogo.csv");
    const struct {
        const char* what;
        const char* change;
        const char* undo;
        const char* logged;
    } cases[] = {
        {"blocked", "UPDATE TbClient SET Stato = 1 WHERE cmclcodcli = '000002'",
         "UPDATE TbClient SET Stato = 0 WHERE cmclcodcli = '000002'",
         "*** CLIENTE NON TROVATO in anagrafica (BIANCHI LAURA - P.IVA/CF BNCLRA85M41F205X)"},
        {"number shared",
         "INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva) VALUES ('000009', 0, 'ROSSI DUE', '01234567890')",
         "DELETE FROM TbClient WHERE cmclcodcli = '000009'",
         "*** CLIENTE NON UNIVOCO in anagrafica (ROSSI SRL - P.IVA/CF 01234567890): clienti attivi 000001-ROSSI SRL, "
         "000009-ROSSI DUE"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const PayrollImport run(database_.context(), file, ReadPayrollMapping(c()), 2025);
        QStringList log;
        // The check has to pass first; only then does the change below stand for something that
        // happened between the two passes of the same run.
        ASSERT_EQ(run.check(log).errors, 0);
        c().execute(QString::fromLatin1(k.change));
        QStringList importLog;
        const PayrollPassResult imported = run.import(importLog);
        // One error for the client, not one per line: ROSSI has several lines in the file and
        // still counts once.
        EXPECT_EQ(imported.errors, 1);
        EXPECT_EQ(imported.services, 0);
        EXPECT_TRUE(importLog.contains(QString::fromLatin1(k.logged))) << importLog.join('\n').toStdString();
        EXPECT_EQ(services(), 0);
        // The next case starts from the original clients; a BIANCHI left blocked would add a
        // second error to it.
        c().execute(QString::fromLatin1(k.undo));
    }
}

// BIANCHI gets code N, whose rate is 0, as the client's own VAT code. CED, normally 22, must take
// N and rate 0, while SPESE must stay on E10.
TEST_P(PayrollImportData, VatCodeOfTheClientOnlyWhenItsRateIsZeroAndTheServiceIsTaxed) {
    c().execute(QStringLiteral("UPDATE TbClient SET cmclcoivdf = 'N' WHERE cmclcodcli = '000002'"));
    // Column 8 has no service in the fixture; mapping it gives BIANCHI an expense next to the
    // taxed CED.
    SavePayrollMapping(c(), 8, QStringLiteral("Cessazioni"), QStringLiteral("SPESE"), QStringLiteral("mario"));
    const PayrollFile file = readFixture("riepilogo.csv");
    QStringList log;
    PayrollImport(database_.context(), file, ReadPayrollMapping(c()), 2025).import(log);
    const db::Recordset s = c().query(QStringLiteral("SELECT CodArt, CodIVA, Aliquota FROM Servizi WHERE Codice = '000002' "
                                                     "ORDER BY CodArt"));
    ASSERT_EQ(s.recordCount(), 2);
    EXPECT_EQ(s.text("CodArt"), "CED");
    EXPECT_EQ(s.text("CodIVA"), "N");      // client without VAT, taxed service
    EXPECT_EQ(s.decimal("Aliquota"), test::D("0"));
    db::Recordset spese = c().query(QStringLiteral("SELECT CodIVA FROM Servizi WHERE Codice = '000002' AND CodArt = 'SPESE'"));
    EXPECT_EQ(spese.text("CodIVA"), "E10");  // exempt service keeps its own code
}

TEST_P(PayrollImportData, AFailureMidImportLeavesNothingAndTwoConnectionsRecordOnce) {
    const PayrollFile file = readFixture("riepilogo.csv");
    QStringList log;
    {
        // A database of its own, so that the refusing trigger does not touch the two imports run
        // later in this test.
        test::ServicesDatabase failing(GetParam());
        test::AddImportsData(failing.connection());
        test::RefuseServicesOf(failing.connection(), QStringLiteral("000002"));  // the last client of the file
        // The mapping comes from the fixture's database, because none was saved in the failing
        // one. ROSSI's services come before the refused client, so the count of 0 below shows that
        // they were rolled back too.
        EXPECT_ANY_THROW(PayrollImport(failing.context(), file, ReadPayrollMapping(c()), 2025).import(log));
        EXPECT_EQ(failing.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")), 0);
    }

    // The thread works on its own connection, context and log; the file and the mapping are shared
    // but only read.
    auto other = database_.openAnother();
    ServicesContext otherContext{documents::DocumentContext{*other, QStringLiteral("anna"), QStringLiteral("PC2"),
                                                            QStringLiteral("EUR"), 1},
                                 QStringLiteral("PC2")};
    const PayrollMapping mapping = ReadPayrollMapping(c());
    int second = 0;
    std::thread thread([&] {
        QStringList otherLog;
        second = PayrollImport(otherContext, file, mapping, 2025).import(otherLog).services;
    });
    const int first = PayrollImport(database_.context(), file, mapping, 2025).import(log).services;
    thread.join();
    // Which import records more depends on timing, so only the sum is fixed. The count of 5 in the
    // table then shows that no service was written twice.
    EXPECT_EQ(first + second, 5);
    EXPECT_EQ(services(), 5);
}

TEST(PayrollLog, WrittenAnewWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kPayrollLogName);
    WritePayrollLog(path, {"prima", "seconda è"});
    // Shorter than the first text, so neither appending nor overwriting without truncation would
    // pass.
    WritePayrollLog(path, {"uno", "due"});
    QFile file(path);
    // Opened without the Text flag, which on Windows would turn CR LF into LF and hide the line
    // ends being tested.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("uno\r\ndue\r\n"));
}

VELMARP_ON_BOTH_ENGINES(PayrollImportData);

}  // namespace
}  // namespace velmarp::services
