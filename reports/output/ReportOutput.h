#pragma once
// Replays a drawn report onto a PDF file or a printer, without any prompt.

#include "engine/DrawnReport.h"

namespace velmarp::reports {

// Writes every page to a PDF file. Throws ReportError (kOutput) when the file
// cannot be written.
void WritePdf(const DrawnReport& report, const QString& path);

struct PrintJob {
    QString printerName;    // device name; empty: the system's default printer
    int copies = 1;
    QString outputFile;     // not empty: print to this PDF file instead of a device
};

// Prints every page with the report's page size and orientation set on this
// job only (the printer's own defaults stay as they are). Throws ReportError
// (kOutput) when the printer cannot be used.
void PrintReport(const DrawnReport& report, const PrintJob& job);

}  // namespace velmarp::reports
