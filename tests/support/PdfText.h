#pragma once
// Reading back what a PDF file says, through pdftotext (poppler-utils). The
// tool is part of what the tests need: when it is missing, every test that
// reads a PDF fails, never passes without looking.

#include <QString>
#include <QStringList>

namespace velmarp::test {

// The path of pdftotext; empty (and the current test failed) when it is missing.
QString PdfTextTool();
// The text of a PDF file, pages separated by form feeds ("-layout" unless
// other options are given); empty, with the current test failed, when the
// tool is missing or cannot read the file.
QString PdfText(const QString& pdf, const QStringList& options = {QStringLiteral("-layout")});
// The number of pages pdftotext reads in the file.
int PdfPageCount(const QString& pdf);

}  // namespace velmarp::test
