#pragma once
// The send-record dialog ("Informazioni sull'invio"): who sent the document,
// to whom, when and how. "&OK" refuses a text in "Inviato il:" that is not a
// date (an empty one asks to cancel the sent state). Enter in a field acts
// as Tab.

#include <QDialog>

#include "forms/FieldTable.h"
#include "send/DocSendState.h"

class QLabel;
class QPushButton;

namespace velmarp::documents {

class frmLogInvio : public QDialog {
    Q_OBJECT
public:
    explicit frmLogInvio(QWidget* parent = nullptr);

    static const forms::FieldTable& Fields();

    void setRecord(const SendRecord& record);
    // The texts as they stand, CancelSelected included.
    SendRecord record() const;
    bool CancelSelected = true;

    QWidget* control(const QString& key) const;
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();

    QLabel* title_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Shows the dialog modally over the record and takes its answers back.
void ShowLogInvio(SendRecord& record);

}  // namespace velmarp::documents
