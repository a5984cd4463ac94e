#pragma once
// "Anagrafica Servizi": the service catalogue. The code, descriptions and
// type stay above three pages (general data, notes, the prices of the
// clients with an own list). The type applies its defaults (unit, VAT code,
// withholding causal) and only a C.P.A. service takes a percentage; the
// VAT-inclusive price follows the standard price and the VAT code. A save
// writes the service and its client prices in one transaction; a delete is
// refused while services rendered, documents or bills of materials name it.

#include <QString>

#include "forms/RecordForm.h"

class QComboBox;
class QPushButton;

namespace velmarp {
class DataGrid;
}

namespace velmarp::registries {

class frmAnagSer : public forms::RecordForm {
    Q_OBJECT
public:
    frmAnagSer(db::Connection& company, QWidget* parent = nullptr);

    void ShowData() override;
    bool SaveData() override;
    bool Delete() override;

    // Applies the type's defaults (unless only enabling) and enables the percentage for C.P.A.
    void ImpostaTipoServizio(int type, bool onlyEnable);
    // Copies the current row's value of a price column into every row, after asking.
    void UpdateAllRows(const QString& columnKey);
    // The price grid's context menu.
    void PriceGridMenu();

    DataGrid* prices() const { return grdlis_; }
    QComboBox* type() const { return type_; }
    QPushButton* button(const QString& name);
    QString text(const QString& key);

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    bool checkRecord() override;
    void setDefaults() override;
    void fillUnbound(const db::Recordset& record) override;
    void followUp(const QString& controlKey) override;
    // The line's list holds the lines of the group on screen.
    void browseField(QWidget* control, int row, int col) override;

private:
    void buildGrid();
    void buildButtons();
    void loadPrices(const QString& code);
    // Periodicity, price and quantity numbers, the dates dates; else refused with the client named.
    bool checkPriceCells();
    void computeVatInclusivePrice();
    int typeNumber() const;
    QString serviceCode();

    db::Connection& company_;
    QComboBox* type_ = nullptr;
    DataGrid* grdlis_ = nullptr;
    QString loadedType_;  // the type's text when the service was loaded
    QString defaultUnit_, defaultFeeVat_, defaultExpenseVat_, defaultWithholding_;
};

}  // namespace velmarp::registries
