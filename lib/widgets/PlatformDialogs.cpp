// The platform's file, folder and printer dialogs behind the injectable
// interfaces of core/FileDialogs.h and print/PrintDialog.h.
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "core/FileDialogs.h"
#include "print/PrintDialog.h"

namespace velmarp {
namespace {

class QtFileDialogs : public FileDialogs {
public:
    // A cancelled dialog gives a null string, so callers test the result with isEmpty; the same
    // holds for the two methods below.
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override {
        return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
    }
};

class QtPrintDialog : public PrintDialog {
public:
    // Loads the proposal into a temporary QPrinter, lets the dialog change it and reads the choice
    // back; cancelling gives nullopt, and nothing is printed here.
    std::optional<PrintChoice> choosePrinter(QWidget* parent, const PrintChoice& proposed) override {
        QPrinter printer;
        // With no proposed name the printer stays the system's default one.
        if (!proposed.printerName.isEmpty()) printer.setPrinterName(proposed.printerName);
        // The copy count must be at least 1: a proposal of 0 or -2 becomes 1, and 3 stays 3.
        printer.setCopyCount(proposed.copies < 1 ? 1 : proposed.copies);
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return PrintChoice{printer.printerName(), printer.copyCount()};
    }
};

}  // namespace

// The one instance is made at the first call and lives until the program ends, so callers keep the
// reference and never delete it.
FileDialogs& PlatformFileDialogs() {
    static QtFileDialogs dialogs;
    return dialogs;
}

PrintDialog& PlatformPrintDialog() {
    static QtPrintDialog dialog;
    return dialog;
}

}  // namespace velmarp
