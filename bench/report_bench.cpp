// A list of 1,000 pages laid out and written to PDF, from rows in memory.
// Prints "report_1000_pages_pdf: N s" and the split between layout and PDF.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>

#include "engine/MemoryRowSource.h"
#include "engine/ReportRequest.h"
#include "engine/TemplateReader.h"
#include "output/ReportOutput.h"

using namespace velmarp;
using namespace velmarp::reports;

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, since that is when Qt picks its platform
    // plugin. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Placed after QApplication because on Unix its constructor takes over the user's locale, and
    // printf could then write a decimal comma.
    std::setlocale(LC_NUMERIC, "C");

    const QString templates = QStringLiteral(VELMARP_SOURCE_DIR "/templates");
    ReportTemplate t = ReadTemplateFile(templates + "/elenco.generico.rpt");

    // About 48 rows to a page: 48,000 rows in groups of 450.
    std::vector<std::vector<Value>> rows;
    const int count = 48000;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Integer division keeps a group's rows adjacent: rows 0 to 449 are G000, and the last
        // group, G106, starts at row 47,700 and holds only 300 rows.
        const int group = i / 450;
        // The values follow the order of the column names given to addTable below.
        rows.push_back({Value("PC1"), Value(QString("G%1").arg(group, 3, 10, QChar('0'))),
                        Value(QString("Gruppo numero %1").arg(group)), Value(QString("C%1").arg(i, 6, 10, QChar('0'))),
                        Value(QString("Descrizione della riga %1 dell'elenco").arg(i)),
                        Value(QDate(2024, 1, 1).addDays(i % 365)), Value(Money::fromUnits(123456789LL + i * 37))});
    }
    MemoryRowSource src;
    src.addTable("zTEMP_StampaElenco",
                 {"IDPC", "Gruppo", "GruppoDes", "Codice", "Descrizione", "Data", "Importo"}, std::move(rows));
    ReportRequest req;
    req.formulas = QStringList{"IDPC=\"PC1\"", "Title=\"Elenco di prova\""};
    // Applied before the timer starts, so reading the template and preparing the request stay out
    // of both times.
    ApplyRequest(t, req, src);

    QElapsedTimer timer;
    timer.start();
    const DrawnReport drawn = RenderReport(t, src);
    const double layout = timer.nsecsElapsed() / 1e9;
    QTemporaryDir dir;
    WritePdf(drawn, dir.filePath("bench.pdf"));
    // The timer is not restarted after layout, so this figure covers layout and PDF writing
    // together; the PDF share is the difference between the two.
    const double total = timer.nsecsElapsed() / 1e9;
    std::printf("report_pages: %d pages\n", int(drawn.pages.size()));
    std::printf("report_layout: %.2f s\n", layout);
    std::printf("report_1000_pages_pdf: %.2f s\n", total);
    return 0;
}
