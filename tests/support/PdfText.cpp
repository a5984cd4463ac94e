/*
 * Runs pdftotext on a PDF and returns what it prints; a failure is recorded on the running test
 * and gives an empty string.
 */
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

namespace velmarp::test {

QString PdfTextTool() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) ADD_FAILURE() << "pdftotext (poppler-utils) missing: the PDF cannot be read back";
    return tool;
}

QString PdfText(const QString& pdf, const QStringList& options) {
    const QString tool = PdfTextTool();
    if (tool.isEmpty()) return QString();
    QProcess p;
    // The final "-" sends the text to standard output instead of a file.
    p.start(tool, QStringList(options) << pdf << QStringLiteral("-"));
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Passes an empty option list, so the -layout default does not apply; when the text cannot be read
// the count is 0.
int PdfPageCount(const QString& pdf) {
    // Every page ends with a form feed, an empty one too.
    return int(PdfText(pdf, {}).count(QLatin1Char('\f')));
}

}  // namespace velmarp::test
