#pragma once
// The registry print window of clients ("C"), suppliers ("F") or agents
// ("A"): a code range, typology and state, for clients also zones and agent,
// for suppliers which special suppliers to include; ordered by code or name.
// Each command opens a window of its own.

#include "prints/PrintForm.h"
#include "prints/RegistryPrint.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace velmarp::reports {

class frmPrtAnag : public PrintForm {
    Q_OBJECT
public:
    explicit frmPrtAnag(QWidget* parent = nullptr);

    QString Mode;   // "C", "F" or "A"; set before Init

    void Init() override;
    void Clear() override;
    void ShowData() override { PrintRegistry(); }
    bool SaveData() override { return false; }
    bool DataOK() override { return validateAll(); }
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;

    RegistrySelection selection();
    bool PrintRegistry();

    QComboBox* combo(const QString& key);
    QGroupBox* clientGroup() const { return clients_; }
    QGroupBox* supplierGroup() const { return suppliers_; }
    QPushButton* confirmButton() const { return confirm_; }
    // The caption of the mode, in the title bar and on the window's title strip.
    QString stripCaption() const;

protected:
    forms::FieldList listOf(const QString& key) override;

private:
    QChar mode() const;
    void showCaption();

    QLabel* strip_ = nullptr;
    QGroupBox* clients_ = nullptr;
    QGroupBox* suppliers_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace velmarp::reports
