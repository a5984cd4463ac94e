#pragma once
// The user's answers to the output dialog of a print, for the window tests.

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "dialogs/ModalRunner.h"
#include "windows/frmPrint.h"

namespace velmarp::test {

// The next output dialog prints to this PDF file and does not open it.
inline ScopedModalRunner AnswerPdf(const QString& pdf) {
    return ScopedModalRunner([pdf](QDialog& dialog) {
        auto& print = dynamic_cast<reports::frmPrint&>(dialog);
        print.chooseTile(3);
        print.pdfPathField().setText(pdf);
        print.openPdfBox().setChecked(false);
        print.confirm();
        return dialog.result();
    });
}

// The next output dialog answers the printer `printer` with `copies`
// copies, as confirming the printer tile records them (a test machine has
// no printer the tile could set); `seen` receives the dialog's mode and the
// copies it proposed.
inline ScopedModalRunner AnswerPrinter(const QString& printer, short copies, short* seenMode = nullptr,
                                       int* seenCopies = nullptr) {
    return ScopedModalRunner([=](QDialog& dialog) {
        auto& print = dynamic_cast<reports::frmPrint&>(dialog);
        if (seenMode) *seenMode = print.Mode;
        if (seenCopies) *seenCopies = print.copiesField().value();
        print.chooseTile(1);
        print.copiesField().setValue(copies);
        print.DefaultPrinter = printer;
        print.DefaultCopies = copies;
        print.Destination = reports::DestinationPrinter;
        print.CancelSelected = false;
        print.accept();
        return dialog.result();
    });
}

}  // namespace velmarp::test
