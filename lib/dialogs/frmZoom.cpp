/*
 * Edits a copy of the text in a plain editor and publishes the outcome in text and CancelSelected
 * when the dialog ends.
 */
#include "dialogs/frmZoom.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "dialogs/Twips.h"

namespace velmarp {

frmZoom::frmZoom(const QString& initial, QWidget* parent)
    : QDialog(parent), text(initial), editor_(new QPlainTextEdit(initial, this)) {
    setWindowTitle(QStringLiteral("Zoom"));
    resize(Px(9000), Px(6000));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmZoom::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmZoom::reject);
}

void frmZoom::accept() {
    CancelSelected = false;
    // Until this point text still holds the initial value, whatever was typed.
    text = editor_->toPlainText();
    QDialog::accept();
}

// Cancelling empties text rather than restoring the initial value, so callers must look at
// CancelSelected before using it.
void frmZoom::reject() {
    text.clear();
    QDialog::reject();
}

}  // namespace velmarp
