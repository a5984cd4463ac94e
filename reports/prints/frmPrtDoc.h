#pragma once
// The document print window: documents of one type selected by period,
// number, series, client, category, typology, state, administrator and the
// services of their rows, printed one by one with a layout of their type or
// listed (summary, detail, notice to the client, with withholding tax and
// contribution, by client). One instance.

#include "prints/PrintForm.h"
#include "prints/DocSelection.h"

class QComboBox;
class QPushButton;

namespace velmarp::reports {

class frmPrtDoc : public PrintForm {
    Q_OBJECT
public:
    explicit frmPrtDoc(QWidget* parent = nullptr);

    // Set by the opener before Init: the type and the number range to show.
    QString TipoDoc;
    long long NumDocDa = 0;
    long long NumDocA = 0;

    void Init() override;
    void Clear() override;
    void ShowData() override;
    bool SaveData() override { return false; }
    bool DataOK() override { return validateAll(); }
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;

    // Chooses the print type by its number (the item data of "Tipo stampa").
    void selectPrintType(int number);
    int printType() const;
    // The selection of the window's fields.
    DocSelection selection();
    // Decodes a document type as if the user had left its field.
    void setDocumentType(const QString& code);
    void selectStateEntry(int index);
    void selectRowStateEntry(int index);

    QComboBox* combo(const QString& key);
    QPushButton* confirmButton() const { return confirm_; }

    // The window open now, if any.
    static frmPrtDoc* instance();

protected:
    forms::FieldList listOf(const QString& key) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void printTypeChosen();
    void partyTypeChosen();
    void LoadDocReports();
    void FillDocStateFilter();
    void lookUpLine(QWidget* control, int& errorCode);

    QPushButton* confirm_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* exit_ = nullptr;
    QStringList reportFiles_;   // the layouts of the type, as "Report da utilizzare" lists them
};

}  // namespace velmarp::reports
