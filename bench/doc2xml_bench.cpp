// Exports 1,000 stored fee notes as FatturaPA files through the document
// export (pre-check, data read from the company database, the check of the
// file against the shipped official schema, progressive, file and audit row
// in one transaction), against writing the same files, schema check included,
// from data sets already read. Each document has two instalments, so the year
// holds 2,000 of them. The round trips per file count the statements the
// engine answered (on a server, those sent together once); the bare file
// writes give the bound the disk sets: the same bytes written and synced
// under new names, without data, check or database.
// Prints "name: value unit" lines for each engine.
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <tuple>

#include "AtomicFile.h"
#include "BenchSupport.h"
#include "StoredInvoices.h"
#include "Catalogues.h"
#include "FatturaSchemaValidator.h"
#include "FtelErrors.h"
#include "cFTEL.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/schema/DatabaseCreation.h"
#include "export/Doc2XML.h"
#include "export/DocExportData.h"

using namespace velmarp;

namespace {

constexpr int kDocuments = 1000;

bool valid(const QString& file) {
    const QStringList errors = ShippedFatturaSchema().validateFile(file);
    if (!errors.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(errors.join('\n')));
    return errors.isEmpty();
}

// Two instalments by bank transfer for each stored invoice, the second
// carrying the rest of its total.
void AddInstalments(db::Connection& c, int count) {
    db::Transaction t = c.transaction();
    for (int n = 1; n <= count; ++n) {
        const Money total = c.query("SELECT Totale FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?", {Value(n)})
                                .money("Totale");
        c.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, DataIni, CodVal, NumDoc, DataDoc) "
                  "VALUES (1, ?, ?, 'C', 'C1', ?, 'EUR', ?, ?)",
                  {Value(n), Value(n), Value(QDate(2026, 3, 2)), Value(n), Value(QDate(2026, 3, 2))});
        const Money first = Money::fromInt(100);
        for (const auto& [rata, amount, due] : {std::tuple{1, first, QDate(2026, 4, 30)},
                                                std::tuple{2, total - first, QDate(2026, 5, 31)}})
            c.execute("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, c_Importo, CodVal) "
                      "VALUES (1, ?, ?, 'BO', ?, ?, ?, 'EUR')",
                      {Value(n), Value(rata), Value(due), Value(amount), Value(amount)});
    }
    t.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Compiled once for the process, before any figure is taken.
    if (!ShippedFatturaSchema().isLoaded()) {
        std::fprintf(stderr, "the shipped schema does not compile\n");
        return 1;
    }
    return bench::RunOnBothEngines(argc, argv, "doc2xml_bench", [&](db::Connection& c, const QString& engine) {
        c.setCatalogue(&schema::CompanyCatalogue());
        db::CreateDatabase(c, schema::CompanyCatalogue());
        const documents::DocumentContext context{c, QStringLiteral("bench"), QStringLiteral("PC1")};
        bench::FillStoredInvoices(context, kDocuments);
        AddInstalments(c, kDocuments);

        // Baseline: the same files written from data sets read beforehand.
        std::vector<FtelDataSets> ready;
        for (int n = 1; n <= kDocuments; ++n) ready.push_back(*ReadDocExportData(context, 1, n));
        QTemporaryDir plain;
        const cFTEL ftel;
        bool ok = true;
        const double baseline = bench::MillisOf([&] {
            for (int n = 1; n <= kDocuments && ok; ++n) {
                const QString file = plain.filePath(EinvoiceFileName("IT", "01234567897", "", n));
                ok = ftel.FileSave(ready[size_t(n - 1)], file, "1.2") == FtelWritten;
            }
        });
        QTemporaryDir work;
        const long long tripsBefore = c.roundTrips();
        const double exported = bench::MillisOf([&] {
            for (int n = 1; n <= kDocuments && ok; ++n) {
                const Doc2XMLResult r = Doc2XML(context, work.path(), 1, n);
                ok = r.written;
            }
        });
        const double tripsPerFile = double(c.roundTrips() - tripsBefore) / kDocuments;
        const QString firstFile = work.filePath(EinvoiceFileName("IT", "01234567897", "", 1));
        ok = ok && valid(firstFile) && valid(plain.filePath(EinvoiceFileName("IT", "01234567897", "", kDocuments)));
        QFile first(firstFile);
        if (ok && (!first.open(QIODevice::ReadOnly) || !first.readAll().contains("<DettaglioPagamento>"))) {
            std::fprintf(stderr, "%s: the instalments are missing from the files\n", qPrintable(engine));
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "%s: export failed\n", qPrintable(engine));
            return;
        }
        // The disk's own bound: the first file's bytes written whole and
        // synced under new names as the export writes them, nothing else.
        first.seek(0);
        const QByteArray bytes = first.readAll();
        QTemporaryDir bare;
        const double writes = bench::MillisOf([&] {
            for (int n = 1; n <= kDocuments; ++n)
                WriteFileAtomically(bare.filePath(QStringLiteral("%1.xml").arg(n)), bytes, ExistingTarget::Keep);
        });
        std::printf("doc2xml_%s_files_per_second: %.0f files/s\n", qPrintable(engine), kDocuments / (exported / 1000));
        std::printf("doc2xml_%s_ratio_to_ready_data_sets: %.2f x\n", qPrintable(engine), exported / baseline);
        std::printf("doc2xml_%s_round_trips_per_file: %.1f\n", qPrintable(engine), tripsPerFile);
        std::printf("doc2xml_%s_bare_file_writes_per_second: %.0f files/s\n", qPrintable(engine),
                    kDocuments / (writes / 1000));
    });
}
