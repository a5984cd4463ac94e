#pragma once
// The printer dialog that logic asks for (which printer, how many copies)
// goes through the one installed here: the platform's dialog in the programs,
// a script in tests.

#include <QString>
#include <optional>

class QWidget;

namespace velmarp {

struct PrintChoice {
    QString printerName;  // device name
    int copies = 1;
};

class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Proposes a choice; the user's choice, or nothing when cancelled.
    virtual std::optional<PrintChoice> choosePrinter(QWidget* parent, const PrintChoice& proposed) = 0;
};

// The dialog in use: the platform's until another is installed.
PrintDialog& CurrentPrintDialog();
// Installs a dialog (the caller keeps ownership); nullptr restores the platform's.
void SetPrintDialog(PrintDialog* dialog);
// The platform's dialog (defined with the other widgets).
PrintDialog& PlatformPrintDialog();

}  // namespace velmarp
