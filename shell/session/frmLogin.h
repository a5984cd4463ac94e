#pragma once
// The login window: user, password, company; thin over LoginForm.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QCheckBox;

namespace velmarp {

class LoginForm;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    frmLogin(LoginForm& form, QWidget* parent = nullptr);
    bool maintenanceMode() const;

private:
    void fillCompanies();
    void confirm();

    LoginForm& form_;
    QComboBox* cboUtenti_;
    QLineEdit* txtPassword_;
    QComboBox* cboDitte_;
    QCheckBox* chkMaintenance_;
};

}  // namespace velmarp
