#pragma once
// The user's answers to the output dialog of a print, for the window tests.

#include <QCheckBox>
#include <QLineEdit>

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

}  // namespace velmarp::test
