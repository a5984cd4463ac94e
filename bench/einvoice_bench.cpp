// Writes 1,000 FatturaPA files through the e-invoice object and checks each
// against the official schema, as the export of a batch of documents would.
// Prints the files per second, and the rate of writing alone as a baseline.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "FatturaSchemaValidator.h"
#include "FtelErrors.h"
#include "SampleDataSets.h"
#include "cFTEL.h"

using namespace velmarp;
using velmarp::test::MakeFeeNote;
using velmarp::test::SampleInvoice;

namespace {

constexpr int kFiles = 1000;

// Seconds taken to write every file, checking each when a schema is given.
double Run(const cFTEL& ftel, FtelDataSets& sets, const QTemporaryDir& dir, const FatturaSchemaValidator* schema) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kFiles; ++i) {
        const QString file = dir.filePath(QStringLiteral("IT01234567890_%1.xml").arg(i, 5, 16, QChar('0')));
        sets.TRASMISSIONE.ProgInvio = QString::number(i);
        if (ftel.FileSave(sets, file, "1.2") != FtelWritten) return -1;
        if (schema) {
            const QStringList errors = schema->validateFile(file);
            if (!errors.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(errors.join('\n')));
                return -1;
            }
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    QTemporaryDir dir;
    const cFTEL ftel;
    // The tests' fee note, with a bank account on its instalments.
    FtelDataSets sets = SampleInvoice();
    MakeFeeNote(sets);
    for (DocScadRecord& p : sets.DOCSCAD) p.iban = "IT60X0542811101000000123456";
    const double writeOnly = Run(ftel, sets, dir, nullptr);
    const double checked = Run(ftel, sets, dir, &schema);
    if (writeOnly <= 0 || checked <= 0) return 1;
    std::printf("einvoice_files_per_second: %.0f files/s\n", kFiles / checked);
    std::printf("einvoice_write_only_files_per_second: %.0f files/s\n", kFiles / writeOnly);
    std::printf("einvoice_validation_cost_ratio: %.2f x\n", checked / writeOnly);
    return 0;
}
