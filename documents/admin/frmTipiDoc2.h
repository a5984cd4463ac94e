#pragma once
// "Tipi di documento": the editor of the company's document types. Beside the
// TipiDoc row it keeps the allowed causals, the numbering series of the
// type (written at once, each on its own), the report list and the e-mail
// texts; a type in use by documents or by other types is not deleted.

#include <QString>

#include "forms/RecordForm.h"
#include "records/DocumentContext.h"

class QPushButton;
class QTreeWidget;

namespace velmarp::documents {

class frmTipiDoc2 : public forms::RecordForm {
    Q_OBJECT
public:
    explicit frmTipiDoc2(db::Connection& company, QWidget* parent = nullptr);

    // Set by an extension before Init: the type to open at once.
    QString Codice;

    void Init() override;
    void ShowData() override;
    bool SaveData() override;
    bool Delete() override;

    // Adds a report file to the list after asking its title.
    void AggiungiReport(const QString& reportFileName);
    // Adds an allowed causal: once (letter case ignored), and only when it exists.
    void AddCausal(const QString& code);

    // The numbering series panel.
    void LoadNumerazioni(const QString& typeCode);
    void NuovaNumerazione();
    bool SaveNumerazione();
    bool DeleteNumerazione();
    void ChooseSeries(int row);

    QTreeWidget* causalList() const { return lsvCau_; }
    QTreeWidget* seriesList() const { return lsvNum_; }
    QTreeWidget* reportList() const { return lsvRep_; }
    QPushButton* button(const QString& name);

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    bool checkRecord() override;
    void setDefaults() override;
    void fillUnbound(const db::Recordset& record) override;
    void saveUnbound(db::Recordset& record) override;
    void saveDependentRows(const QString& key) override;
    void followUp(const QString& controlKey) override;

private:
    void buildLists();
    void buildButtons();
    void checkSite(const QString& value, int& errorCode);
    void applyTransformOption();
    void applyNumberingOption();
    void applyReportOption();
    void addReport();
    void removeReport();
    void addCausalFromList();
    void removeCausal();
    bool checked(const char* key);
    void setChecked(const char* key, bool on);
    QString fieldText(const char* key);
    void setFieldText(const char* key, const QString& text);
    QString typeCode();
    // The type the window holds (loaded, or checked as new), on which its
    // delete and its series act. A code typed over it is finished first, as
    // leaving the field finishes it, and the answer is empty: what was to act
    // stops there, and the user sees the type the code brought.
    QString heldType();
    DocumentContext context() const;

    QTreeWidget* lsvCau_ = nullptr;
    QTreeWidget* lsvNum_ = nullptr;
    QTreeWidget* lsvRep_ = nullptr;
    QWidget* seriesPanel_ = nullptr;
    int fiscalYear_ = 0;
    int calendarYear_ = 0;
};

}  // namespace velmarp::documents
