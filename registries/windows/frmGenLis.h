#pragma once
// "Genera listino...": the parameters of a price-list generation (source of
// the prices, items to take, currencies and exchange rate, a variation with
// its rounding). A modal dialog that leaves "OK" in Answer after a confirmed,
// valid entry and "CANCEL" otherwise; no generation is carried out here.

#include "forms/FieldTableForm.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

class frmGenLis : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmGenLis(db::Connection& company, QWidget* parent = nullptr);

    void Init() override {}
    void ShowData() override {}
    bool SaveData() override { return false; }
    bool DataOK() override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;

    // "&OK": every field checked; when all pass the answer is "OK" and the dialog hides.
    void Ok();
    // "&Annulla": hides the dialog leaving "CANCEL".
    void Cancel();
    // The source: 0 the item master, 1 an existing list.
    void SelectSource(int source);
    // The variation: 2 none, 1 a raise, 0 a discount.
    void SelectVariation(int variation);

    QString Answer = QStringLiteral("CANCEL");

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control) override;

private:
    void buildWindow();
    bool optionOn(const QString& key);
    // The amount of the variation in the list currency's amount format.
    void showAmount();

    db::Connection& company_;
    QString amountFormat_;  // the list currency's, once it is accepted
};

}  // namespace velmarp::registries
