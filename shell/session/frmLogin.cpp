/*
 * Builds the login window and leaves the decisions to the LoginForm it is given. A change of the
 * user text refills the company list through the form, and OK passes the entered values to the
 * form's confirm, whose outcome closes the dialog or leaves it open, in some cases with the focus
 * moved to a field. The form is held by reference and must outlive the dialog.
 */
#include "session/frmLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/LoginForm.h"

namespace velmarp {

frmLogin::frmLogin(LoginForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(QStringLiteral("Login"));
    auto* heading = new QLabel(QStringLiteral("Digitare un nome utente e una parola di accesso validi e selezionare "
                                              "l'azienda sulla quale si intende lavorare"));
    heading->setWordWrap(true);
    cboUtenti_ = new QComboBox;
    cboUtenti_->setObjectName(QStringLiteral("cboUtenti"));
    cboUtenti_->setEditable(true);
    cboUtenti_->addItems(form_.users());
    cboUtenti_->setCurrentText(form_.initialUser());
    cboUtenti_->setEnabled(!form_.userLocked());
    txtPassword_ = new QLineEdit;
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setMaxLength(15);
    txtPassword_->setEchoMode(QLineEdit::Password);
    cboDitte_ = new QComboBox;
    cboDitte_->setObjectName(QStringLiteral("cboDitte"));
    chkMaintenance_ = new QCheckBox(QStringLiteral("Modalità di manutenzione"));
    chkMaintenance_->setEnabled(false);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Utente:"), cboUtenti_);
    fields->addRow(QStringLiteral("Password:"), txtPassword_);
    fields->addRow(QStringLiteral("Azienda:"), cboDitte_);
    fields->addRow(QString(), chkMaintenance_);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    auto* brand = new QLabel(QStringLiteral("<b>V.E.L.M.A.R.</b>"));
    // Installed on the dialog, this layout makes the dialog the parent of the widgets placed in it
    // and in the nested form layout, so they are created without a parent and not deleted by hand.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(brand);
    layout->addWidget(heading);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &frmLogin::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cboUtenti_, &QComboBox::currentTextChanged, this, &frmLogin::fillCompanies);
    // The user text was set before the signal was connected, so the first company list has to be
    // filled by a direct call.
    fillCompanies();
    // A disabled box cannot take the focus, so a locked user goes straight to the password even
    // when the name is empty.
    if (cboUtenti_->currentText().isEmpty() && cboUtenti_->isEnabled())
        cboUtenti_->setFocus();
    else
        txtPassword_->setFocus();
}

bool frmLogin::maintenanceMode() const { return chkMaintenance_->isChecked(); }

// Runs on each change of the editable text, so also while a name is being typed. The old entries
// go first, or companies of the previous user would stay in the list.
void frmLogin::fillCompanies() {
    cboDitte_->clear();
    const auto companies = form_.companiesFor(cboUtenti_->currentText());
    // Each company shown by its code beside its name: two offices can share a name.
    for (const UserCompany& c : companies)
        cboDitte_->addItem(c.name.isEmpty() ? c.code : c.code + QStringLiteral(" - ") + c.name, c.code);
    cboDitte_->setCurrentIndex(form_.proposedCompany(companies));
}

void frmLogin::confirm() {
    // The company is passed as the code stored with the entry, not as the text shown; with no
    // entry selected it is an empty string.
    switch (form_.confirm(cboUtenti_->currentText(), txtPassword_->text(), cboDitte_->currentData().toString(),
                          maintenanceMode())) {
    case LoginForm::Outcome::Accepted: accept(); break;
    case LoginForm::Outcome::FocusUser: cboUtenti_->setFocus(); break;
    case LoginForm::Outcome::FocusPassword:
        txtPassword_->setFocus();
        txtPassword_->selectAll();
        break;
    case LoginForm::Outcome::Stay: break;
    }
}

}  // namespace velmarp
