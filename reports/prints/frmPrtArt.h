#pragma once
// The service catalogue print window ("Stampa servizi/listini"): the
// services of a code range, group, line and state, with a proposed value,
// optionally the prices of a price list. One instance.

#include "prints/PrintForm.h"
#include "prints/ServiceCatalogPrint.h"

class QComboBox;
class QPushButton;

namespace velmarp::reports {

class frmPrtArt : public PrintForm {
    Q_OBJECT
public:
    explicit frmPrtArt(QWidget* parent = nullptr);

    QString CodLis;   // a price list preset for Init

    void Init() override;
    void Clear() override;
    void ShowData() override { PrintData(); }
    bool SaveData() override { return false; }
    bool DataOK() override { return validateAll(); }
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;

    ServiceCatalogSelection selection();
    bool PrintData();
    // Chooses the proposed value by its mode (the item data of "Valore proposto").
    void selectValueMode(int mode);

    QComboBox* combo(const QString& key);
    QPushButton* confirmButton() const { return confirm_; }
    static frmPrtArt* instance();

protected:
    forms::FieldList listOf(const QString& key) override;

private:
    void valueModeChosen();
    void lookUpLine(int& errorCode);

    QPushButton* confirm_ = nullptr;
};

}  // namespace velmarp::reports
