#pragma once
// "Creazione nuova azienda/studio": the wizard that starts every new company,
// either by creating one (the caller then opens the company window) or by
// importing one from the previous version of the program.

#include <QDialog>
#include <vector>

#include "companies/import/CompanyImport.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace velmarp {

class cApplication;

class FrmAziendaImp : public QDialog {
    Q_OBJECT
public:
    // `companiesFolder`: where imported databases go when the base database is a file.
    FrmAziendaImp(cApplication& app, QString companiesFolder, QWidget* parent = nullptr);

    bool CancelSelected = true;  // false once a choice is confirmed or an import succeeded
    int Mode = 0;                // 0 create a new company, 1 import

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void forward();
    void back();
    void browse();
    bool listCompanies();
    void runImport();
    void showPage(int page);

    cApplication& app_;
    QString companiesFolder_;
    QStackedWidget* pages_;
    QRadioButton* optCreate_;
    QLineEdit* txtFolder_;
    QTreeWidget* grd_;
    QLabel* lblStatus_;
    QPlainTextEdit* txtReport_;
    QPushButton* cmdBack_;
    QPushButton* cmdNext_;
    QPushButton* cmdCancel_;
    std::vector<OldCompany> companies_;
    bool importing_ = false;
};

// The wizard and then, for a new company, the company window: true when a
// company was created or imported.
bool RunCompanyWizard(cApplication& app, const QString& companiesFolder, QWidget* parent);

}  // namespace velmarp
