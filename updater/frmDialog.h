#pragma once
// The upgrade wizard, the updater's only window: introduction, companies,
// options, then the run with two status lines and a progress bar, and the
// log to look at afterwards. Closing it ends the updater.

#include <QDialog>
#include <functional>
#include <vector>

#include "InstallationLookup.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace velmarp::updater {

// What the user chose on the pages before the run.
struct WizardChoices {
    std::vector<InstalledCompany> companies;  // with the ticks
    int upgradeType = 0;                      // 0 quick, 1 full
    bool backup = true;
    bool restore = false;
    bool programFiles = true;
};

class frmDialog : public QDialog {
public:
    frmDialog(const Installation& installation, const QString& versionText, QWidget* parent = nullptr);

    // Runs the upgrade on the last page; answers whether it succeeded.
    std::function<bool(const WizardChoices&)> startUpdate;
    // Shows the run's log (a read-only window).
    std::function<void()> showLog;
    // Opened once, the first time the wizard shows, when it exists.
    QString releaseNotes;

    // The companies with the grid's ticks.
    std::vector<InstalledCompany> BufAziende() const;
    int TipoAggiornamento() const;
    bool OKSelected() const { return okSelected_; }

    void setText(const QString& line1);
    void setText2(const QString& line2);
    // Values outside 1-100 leave the bar as it is.
    void PctValue(double value);

    // The page switch, as the buttons do it.
    void next();
    void previous();
    void selectAll(bool ticked);
    int currentPage() const { return page_; }

    QPushButton* nextButton() const { return next_; }
    QPushButton* previousButton() const { return prev_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* logButton() const { return log_; }
    QTableWidget* companyGrid() const { return grid_; }
    QRadioButton* typeOption(int k) const { return type_[k]; }
    QCheckBox* option(int k) const { return chk_[k]; }
    QLabel* statusLine(int k) const { return k == 1 ? line1_ : line2_; }
    QLabel* introduction() const { return intro_; }
    QLabel* header() const { return header_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* buildIntroduction(const Installation& installation, const QString& versionText);
    QWidget* buildCompanies(const std::vector<InstalledCompany>& companies);
    QWidget* buildOptions(const Installation& installation);
    QWidget* buildRun();
    void showPage(int page);
    void runUpgrade();

    int page_ = 0;
    bool okSelected_ = false;
    bool notesOpened_ = false;
    std::vector<InstalledCompany> companies_;
    QLabel* header_ = nullptr;
    QLabel* intro_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QRadioButton* type_[2] = {};
    QCheckBox* chk_[3] = {};
    QLabel* line1_ = nullptr;
    QLabel* line2_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* log_ = nullptr;
};

}  // namespace velmarp::updater
