// Exports 1,000 stored fee notes as FatturaPA files through the document
// export (pre-check, data read from the company database, progressive, file
// and audit row in one transaction) and checks each file against the official
// schema, against writing the same files from data sets already read.
// Prints "name: value unit" lines for each engine.
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "StoredInvoices.h"
#include "Catalogues.h"
#include "FatturaSchemaValidator.h"
#include "FtelErrors.h"
#include "cFTEL.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "export/Doc2XML.h"
#include "export/DocExportData.h"

using namespace velmarp;

namespace {

constexpr int kDocuments = 1000;

bool valid(const FatturaSchemaValidator& schema, const QString& file) {
    const QStringList errors = schema.validateFile(file);
    if (!errors.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(errors.join('\n')));
    return errors.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString fatturapa =
        qEnvironmentVariable("VELMARP_SHARED_DATA", QStringLiteral(VELMARP_DEFAULT_SHARED_DATA)) + "/fatturapa";
    const FatturaSchemaValidator schema(fatturapa + "/xsd/Schema_del_file_xml_FatturaPA_v1.2.2.xsd",
                                        fatturapa + "/catalog.xml");
    if (!schema.isLoaded()) {
        std::fprintf(stderr, "official schema not found under %s\n", qPrintable(fatturapa));
        return 1;
    }
    return bench::RunOnBothEngines(argc, argv, "doc2xml_bench", [&](db::Connection& c, const QString& engine) {
        c.setCatalogue(&schema::CompanyCatalogue());
        db::CreateDatabase(c, schema::CompanyCatalogue());
        const documents::DocumentContext context{c, QStringLiteral("bench"), QStringLiteral("PC1")};
        bench::FillStoredInvoices(context, kDocuments);

        // Baseline: the same files written from data sets read beforehand.
        std::vector<FtelDataSets> ready;
        for (int n = 1; n <= kDocuments; ++n) ready.push_back(*ReadDocExportData(context, 1, n));
        QTemporaryDir plain;
        const cFTEL ftel;
        bool ok = true;
        const double baseline = bench::MillisOf([&] {
            for (int n = 1; n <= kDocuments && ok; ++n) {
                const QString file = plain.filePath(EinvoiceFileName("IT", "01234567897", "", n));
                ok = ftel.FileSave(ready[size_t(n - 1)], file, "1.2") == FtelWritten && valid(schema, file);
            }
        });
        QTemporaryDir work;
        const double exported = bench::MillisOf([&] {
            for (int n = 1; n <= kDocuments && ok; ++n) {
                const Doc2XMLResult r = Doc2XML(context, work.path(), 1, n);
                ok = r.written && valid(schema, r.fileName);
            }
        });
        if (!ok) {
            std::fprintf(stderr, "%s: export failed\n", qPrintable(engine));
            return;
        }
        std::printf("doc2xml_%s_files_per_second: %.0f files/s\n", qPrintable(engine), kDocuments / (exported / 1000));
        std::printf("doc2xml_%s_ratio_to_ready_data_sets: %.2f x\n", qPrintable(engine), exported / baseline);
    });
}
