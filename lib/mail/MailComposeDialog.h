#pragma once
// The compose window shown before sending: recipients, subject, text and the
// list of attachments, "Invia" and "Annulla". It only shows and forwards; the
// composer decides.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmarp {

class MailComposer;

class MailComposeDialog : public QDialog {
    Q_OBJECT
public:
    explicit MailComposeDialog(MailComposer& composer, QWidget* parent = nullptr);

    void reject() override;

private:
    void setSending(bool sending);

    MailComposer& composer_;
    QLineEdit* txtTo_;
    QLineEdit* txtSubject_;
    QPlainTextEdit* txtBody_;
    QLabel* lblStatus_;
    QPushButton* cmdSend_;
};

// The default compose handler: the window, modal, until the composer is done.
void ShowMailComposeDialog(MailComposer& composer);

}  // namespace velmarp
