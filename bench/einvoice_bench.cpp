// Writes 1,000 FatturaPA files through the e-invoice object, as the export of
// a batch of documents would; each is checked against the shipped official
// schema before it takes its name. Prints the files per second, and the rate
// of the schema check alone, on the same files, to show its share.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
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

QString FileName(const QTemporaryDir& dir, int i) {
    return dir.filePath(QStringLiteral("IT01234567890_%1.xml").arg(i, 5, 16, QChar('0')));
}

double SecondsOf(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Compiled once for the process, before any figure is taken.
    if (!ShippedFatturaSchema().isLoaded()) {
        std::fprintf(stderr, "the shipped schema does not compile\n");
        return 1;
    }
    QTemporaryDir dir;
    const cFTEL ftel;
    // The tests' fee note, with a bank account on its instalments.
    FtelDataSets sets = SampleInvoice();
    MakeFeeNote(sets);
    for (DocScadRecord& p : sets.DOCSCAD) p.iban = "IT60X0542811101000000123456";
    const double written = SecondsOf([&] {
        for (int i = 1; i <= kFiles; ++i) {
            sets.TRASMISSIONE.ProgInvio = QString::number(i);
            if (ftel.FileSave(sets, FileName(dir, i), "1.2") != FtelWritten) return false;
        }
        return true;
    });
    std::vector<QByteArray> files;
    for (int i = 1; i <= kFiles && written > 0; ++i) {
        QFile f(FileName(dir, i));
        if (f.open(QIODevice::ReadOnly)) files.push_back(f.readAll());
    }
    const double checkOnly = SecondsOf([&] {
        for (const QByteArray& bytes : files) {
            const QStringList errors = ShippedFatturaSchema().validate(bytes);
            if (!errors.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(errors.join('\n')));
                return false;
            }
        }
        return files.size() == size_t(kFiles);
    });
    if (written <= 0 || checkOnly <= 0) return 1;
    std::printf("einvoice_files_per_second: %.0f files/s\n", kFiles / written);
    std::printf("einvoice_schema_check_only_files_per_second: %.0f files/s\n", kFiles / checkOnly);
    std::printf("einvoice_schema_check_share: %.2f x\n", checkOnly / written);
    return 0;
}
