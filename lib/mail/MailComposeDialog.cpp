/*
 * Builds the compose window from the composer's draft and passes each edit straight back, so the
 * draft is up to date whenever a send starts. The send button calls the composer, which answers
 * with sendingChanged, to lock the fields, and with done, to end the dialog. Closing a visible
 * window takes the same road: reject() only asks the composer, and the window goes when done
 * arrives. The composer is held by reference and must outlive the window.
 */
#include "mail/MailComposeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mail/MailComposer.h"

namespace velmarp {

MailComposeDialog::MailComposeDialog(MailComposer& composer, QWidget* parent)
    : QDialog(parent), composer_(composer) {
    setWindowTitle(QStringLiteral("Invio messaggio di posta elettronica"));
    const MailDraft& draft = composer.draft();

    txtTo_ = new QLineEdit(draft.recipients);
    txtTo_->setObjectName(QStringLiteral("txtTo"));
    txtSubject_ = new QLineEdit(draft.subject);
    txtSubject_->setObjectName(QStringLiteral("txtSubject"));
    txtBody_ = new QPlainTextEdit(draft.body);
    txtBody_->setObjectName(QStringLiteral("txtBody"));
    auto* lstAttachments = new QListWidget;
    lstAttachments->setObjectName(QStringLiteral("lstAttachments"));
    lstAttachments->addItems(composer.attachmentNames());
    lstAttachments->setMaximumHeight(80);
    lblStatus_ = new QLabel;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Da:"), new QLabel(draft.from.address));
    form->addRow(QStringLiteral("A:"), txtTo_);
    form->addRow(QStringLiteral("Oggetto:"), txtSubject_);
    form->addRow(QStringLiteral("Allegati:"), lstAttachments);

    auto* buttons = new QDialogButtonBox;
    cmdSend_ = buttons->addButton(QStringLiteral("&Invia"), QDialogButtonBox::AcceptRole);
    cmdSend_->setObjectName(QStringLiteral("cmdSend"));
    buttons->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(txtBody_, 1);
    layout->addWidget(lblStatus_);
    layout->addWidget(buttons);
    resize(640, 480);

    // Connected after the fields were filled, so the initial texts do not go back to the draft as
    // edits.
    connect(txtTo_, &QLineEdit::textChanged, &composer_, &MailComposer::setRecipients);
    connect(txtSubject_, &QLineEdit::textChanged, &composer_, &MailComposer::setSubject);
    // Unlike the signal of QLineEdit, this one carries no text, so the body is read from the
    // widget.
    connect(txtBody_, &QPlainTextEdit::textChanged, this,
            [this] { composer_.setBody(txtBody_->toPlainText()); });
    connect(buttons, &QDialogButtonBox::accepted, &composer_, &MailComposer::send);
    connect(buttons, &QDialogButtonBox::rejected, this, &MailComposeDialog::reject);
    connect(&composer_, &MailComposer::sendingChanged, this, &MailComposeDialog::setSending);
    // The base class methods are named outright: the reject() below would call close() again,
    // which emits done again, without end while the window is visible.
    connect(&composer_, &MailComposer::done, this, [this] {
        composer_.result() == 0 ? QDialog::accept() : QDialog::reject();
    });
}

void MailComposeDialog::reject() {
    // Closing goes through the composer, which cancels a send in progress;
    // the window goes when the composer is done.
    if (isVisible() || composer_.sending()) composer_.close();
    else QDialog::reject();
}

void MailComposeDialog::setSending(bool sending) {
    txtTo_->setEnabled(!sending);
    txtSubject_->setEnabled(!sending);
    txtBody_->setReadOnly(sending);
    cmdSend_->setEnabled(!sending);
    lblStatus_->setText(sending ? QStringLiteral("Invio in corso...") : QString());
}

void ShowMailComposeDialog(MailComposer& composer) {
    MailComposeDialog dialog(composer);
    dialog.exec();
}

}  // namespace velmarp
