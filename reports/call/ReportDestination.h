#pragma once
// Where a print goes: the numbers the output dialog's tiles and the report
// call use.

namespace velmarp::reports {

enum ReportDestination : short {
    DestinationNone = 0,      // nothing chosen, or the dialog was cancelled
    DestinationPrinter = 1,
    DestinationPreview = 2,
    DestinationPdf = 3,
    DestinationEmail = 4,
    DestinationGrid = 5,      // the caller shows its rows in a grid
};

// Which destinations the output dialog offers.
enum OutputDialogMode : short {
    OutputFourTiles = 0,      // printer, preview, PDF and e-mail (1 means the same)
    OutputWithGrid = 2,       // the same plus grid view
    OutputPrinterSetup = 99,  // the printer only, opened at once
};

}  // namespace velmarp::reports
