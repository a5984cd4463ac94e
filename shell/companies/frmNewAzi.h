#pragma once
// "Inserimento nuova azienda" (mode 0) and "Impostazioni azienda" (mode 1):
// the window over CompanyForm, with the help panel that explains each field.

#include <QDialog>

#include "companies/CompanySettings.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace velmarp {

class cApplication;

class frmNewAzi : public QDialog {
    Q_OBJECT
public:
    // Mode 1 edits the installed company `code`.
    frmNewAzi(cApplication& app, int mode, const QString& code = QString(), QWidget* parent = nullptr);
    // The values of the fields.
    CompanyForm form() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addField(QFormLayout* layout, const QString& label, const QString& help,
                        void (frmNewAzi::*browse)() = nullptr, QToolButton** browseButton = nullptr);
    void sourceChosen();
    void proposeReports();
    // The first and last day of a year typed other than the one last proposed.
    void yearTyped();
    void fullCopyToggled(bool on);
    void browseArchive();
    void browseReports();
    void confirm();

    cApplication& app_;
    int mode_;
    QString initialCode_;
    QLineEdit* txtCode_;
    QLineEdit* txtName_;
    QLineEdit* txtYear_ = nullptr;
    QLineEdit* txtFrom_ = nullptr;
    QLineEdit* txtTo_ = nullptr;
    long long proposedYear_ = 0;  // the year whose days the dates were proposed from
    QComboBox* cboSource_ = nullptr;
    QCheckBox* chkParties_ = nullptr;
    QCheckBox* chkFull_ = nullptr;
    QCheckBox* chkCatalogue_ = nullptr;
    QLineEdit* txtArchive_;
    QLineEdit* txtReports_;
    QString sourceReports_;       // the source company's reports folder
    bool reportsTyped_ = false;  // the user chose the folder: no longer proposed
    QLabel* lblInfo_;
};

// Shows the window modally; true when it saved.
bool ShowCompanyWindow(cApplication& app, int mode, const QString& code, QWidget* parent);

}  // namespace velmarp
