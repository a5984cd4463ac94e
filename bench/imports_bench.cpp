// The services imports at the size of a large office: a CUR15 channel file
// of 100,000 records (scan and import) and a payroll summary of 100,000
// lines (check and import), each against plain inserts of the same services
// in the same run. SQLite always; PostgreSQL too when the private server's
// folder is given. Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "imports/ChannelImport.h"
#include "imports/ImportedServices.h"
#include "imports/PayrollImport.h"

using namespace velmarp;

namespace {

// Each engine gets its own company database, which measure fills before it writes the two import
// files and times the stages in a fixed order. The number n ties the data together: clientCode,
// fiscalCode and vatNumber turn the same n into a client row and into the identifiers in the
// files, so a line can be matched to its client. The stages share the table Servizi, which
// plainInserts empties after its timing, so that each import starts without services. A wrong
// count prints a failed line, and the figures still follow it.
constexpr int kRecords = 100000;

QString clientCode(int n) { return QStringLiteral("C%1").arg(n, 6, 10, QLatin1Char('0')); }
// Gives 16 characters: 42 becomes FSCL00000000042X. The record layout in writeFiles relies on that
// fixed width.
QString fiscalCode(int n) { return QStringLiteral("FSCL%1X").arg(n, 11, 10, QLatin1Char('0')); }
QString vatNumber(int n) { return QStringLiteral("%1").arg(n, 11, 10, QLatin1Char('0')); }

void fill(db::Connection& c) {
    db::Transaction t = c.transaction();
    // The fiscal year covers the whole of 2026, so the competence date used in measure, 31 March
    // 2026, falls inside it.
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (1, 2026, ?, ?, 'EUR')",
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    c.execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('22', 'Iva 22%', ?)",
              {Value(Decimal8::fromInt(22))});
    c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PrezzoStd, CodUM, CodUMVen, CodIVAVen) "
              "VALUES ('CU', 'Certificazione unica', 0, ?, 'NR', 'NR', '22'), "
              "('CED', 'Elaborazione cedolino', 0, ?, 'NR', 'NR', '22')",
              {Value(Decimal8::fromInt(15)), Value(Decimal8::fromInt(20))});
    // Ties the channel code CUR15, which the generated records carry, to the article CU inserted
    // just above.
    c.execute("INSERT INTO Tabelle (Cat, Cod, str1) VALUES ('ENTR', 'CUR15', 'CU')");
    for (int n = 1; n <= kRecords; ++n)
        c.execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) VALUES (?, 0, ?, ?, ?)",
                  {Value(clientCode(n)), Value(QStringLiteral("Cliente %1").arg(n)), Value(vatNumber(n)),
                   Value(fiscalCode(n))});
    t.commit();
    // Column 6, counted from one, is Cedolini in the header that writeFiles puts in the payroll
    // file; its quantities become services of the article CED.
    services::SavePayrollMapping(c, 6, "Cedolini", "CED", "bench");
}

void writeFiles(const QString& cu, const QString& payroll) {
    QFile cuFile(cu);
    cuFile.open(QIODevice::WriteOnly);
    cuFile.write("A" + QByteArray(26, ' ') + "CUR15" + QByteArray(20, ' ') + "\r\n");
    // Fixed positions, counted from zero: R at 17, CUR15 at 27 as in the header record, and the 16
    // characters of the fiscal code at 38 to 53. A change to any padding moves the fields after
    // it.
    for (int n = 1; n <= kRecords; ++n)
        cuFile.write(QByteArray(17, 'X') + "R" + QByteArray(9, ' ') + "CUR15" + QByteArray(6, ' ') +
                     fiscalCode(n).toLatin1() + QByteArray(20, ' ') + "\r\n");
    QFile payrollFile(payroll);
    payrollFile.open(QIODevice::WriteOnly);
    payrollFile.write("Ditta;Rif;PIVA/CF;Ragione sociale;Periodo;Cedolini;\r\n");
    // The quantity runs from 1 to 9 (n = 8 gives 9, n = 9 gives 1). It does not change the number
    // of services: one is expected for each line.
    for (int n = 1; n <= kRecords; ++n)
        payrollFile.write(QStringLiteral("1;A;%1;Cliente %2;marzo;%3;\r\n").arg(vatNumber(n)).arg(n).arg(1 + n % 9).toLatin1());
}

// The same services written with plain inserts, then removed again.
double plainInserts(const services::ServicesContext& context, const QString& codArt, const QDate& date) {
    // The rows are built before the clock starts, so the baseline holds only the writer, the
    // inserts and the commit.
    std::vector<services::NewService> rows;
    for (int n = 1; n <= kRecords; ++n)
        rows.push_back({clientCode(n), date, codArt, "Servizio", "NR", Decimal8::fromInt(1), Decimal8::fromInt(15), "22",
                        Decimal8::fromInt(22), 0, "nota"});
    const double millis = bench::MillisOf([&] {
        db::Transaction t = context.connection().transaction();
        services::ServiceWriter writer(context);
        for (const services::NewService& s : rows) writer.insert(s);
        t.commit();
    });
    // Untimed, and without a condition: in the payroll stage it also removes the services left by
    // the CUR15 import.
    context.connection().execute("DELETE FROM Servizi");
    return millis;
}

void measure(const char* engine, db::Connection& c, const QTemporaryDir& dir) {
    fill(c);
    // Both engines share the temporary directory, so each writes to and scans a subfolder of its
    // own.
    const QString folder = dir.filePath(engine);
    QDir().mkpath(folder);
    writeFiles(folder + "/bench.dcm", folder + "/payroll.csv");
    services::ServicesContext context{documents::DocumentContext{c, "bench", "PC1", "EUR", 1}, "PC1"};
    const QDate competence(2026, 3, 31);

    const double plainCu = plainInserts(context, "CU", competence);
    size_t rows = 0;
    const double scan = bench::MillisOf([&] {
        rows = services::ScanChannelFolder(context, {folder, services::ChannelKind::Cur15, competence, true}).size();
    });
    services::ChannelImportResult imported;
    const double import = bench::MillisOf([&] { imported = services::ImportChannelRows(context); });
    // The scan must find exactly the generated records: neither the header record nor payroll.csv
    // in the same folder may add a row.
    if (rows != size_t(kRecords) || imported.inserted != kRecords)
        std::printf("imports_cur15_failed_%s: %d services\n", engine, imported.inserted);
    std::printf("imports_cur15_scan_%s: %.3f s\n", engine, scan / 1000.0);
    std::printf("imports_cur15_import_%s: %.3f s\n", engine, import / 1000.0);
    std::printf("imports_cur15_plain_inserts_%s: %.3f s\n", engine, plainCu / 1000.0);
    // Scan and import together make up the job: 2 s and 4 s against 3 s of plain inserts print
    // 2.00 x.
    std::printf("imports_cur15_vs_inserts_%s: %.2f x\n", engine, (scan + import) / plainCu);

    const double plainPayroll = plainInserts(context, "CED", QDate(2026, 3, 31));
    QFile file(folder + "/payroll.csv");
    file.open(QIODevice::ReadOnly);
    const services::PayrollFile payroll = services::ReadPayrollFile(file);
    // The lines name only a month, marzo, so the year is passed separately.
    const services::PayrollImport run(context, payroll, services::ReadPayrollMapping(c), 2026);
    QStringList log;
    services::PayrollPassResult checked;
    services::PayrollPassResult recorded;
    const double check = bench::MillisOf([&] { checked = run.check(log); });
    const double payrollImport = bench::MillisOf([&] { recorded = run.import(log); });
    if (checked.errors != 0 || recorded.services != kRecords)
        std::printf("imports_payroll_failed_%s: %d services\n", engine, recorded.services);
    std::printf("imports_payroll_check_%s: %.3f s\n", engine, check / 1000.0);
    std::printf("imports_payroll_import_%s: %.3f s\n", engine, payrollImport / 1000.0);
    std::printf("imports_payroll_plain_inserts_%s: %.3f s\n", engine, plainPayroll / 1000.0);
    std::printf("imports_payroll_vs_inserts_%s: %.2f x\n", engine, (check + payrollImport) / plainPayroll);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_imports_bench"),
                                   [&](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       // The text behind qPrintable lasts until this whole call
                                       // ends, so measure can use the pointer throughout but must
                                       // not keep it.
                                       measure(qPrintable(engine), c, dir);
                                   });
}
