#pragma once
// "Apertura nuovo esercizio": the open years and the new year proposed after
// the last one, opened on "Conferma". Its fields come from a field table:
// the proposed number and calendar year (read-only), the first and last day
// (required date fields) and the currency (required, decoded into pnl(0), F8 "Valute");
// Enter moves to the next field.

#include "forms/FieldTableForm.h"
#include "years/FiscalYears.h"

class QRadioButton;
class QTableWidget;

namespace velmarp {

class cApplication;

class FrmNuovoEsercizio : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit FrmNuovoEsercizio(cApplication& app, QWidget* parent = nullptr);

    void Init() override {}
    void ShowData() override { load(); }
    bool SaveData() override { return confirm(); }
    bool DataOK() override { return validateAll(); }
    // "Conferma": every field checked, then the year opened; true when it was.
    bool confirm();

private:
    void build();
    void load();

    cApplication& app_;
    NewYearProposal proposal_;
    QTableWidget* grd_ = nullptr;
    QRadioButton* optProvisional_ = nullptr;
};

}  // namespace velmarp
