#pragma once
// "Tabelle generali": the editor of the company's coded lists. A list of
// categories on the left chooses a page; the header holds the item's code
// and description, the page the category's own fields. Codes are kept in
// capitals; a new code shows " - Inserimento", a stored one " - Variazione".

#include <QPointer>
#include <vector>

#include "forms/FieldTableForm.h"
#include "forms/OptionGroup.h"
#include "tables/CodedCategories.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace velmarp::db {
class Connection;
class Recordset;
}

namespace velmarp::registries {

class frmTabelle : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmTabelle(db::Connection& company, QWidget* parent = nullptr);

    void Init() override;
    void Clear() override;
    void ShowData() override;
    bool SaveData() override;
    bool DataOK() override;
    bool Delete() override;
    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;

    // "&Conferma": DataOK, SaveData, then Clear.
    bool Confirm();
    // "&Stampa": the category's report with the session's user and the company's name.
    void Print();
    // The record-move buttons through the category's codes (0 first ... 3 last).
    void MoveRecord(int direction);
    // Chooses the category at that row of the list.
    void selectCategory(int row);
    const CodedCategory& category() const { return categories_[current_]; }
    QPushButton* button(const QString& name);

    // The captions of the categories to show, joined by "|"; empty: every one.
    QString UsrTabList;

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildPage(int number, const QString& code);
    QWidget* pageOf(const QString& code);
    void fillUnbound(const db::Recordset& row);
    void saveUnbound(db::Recordset& row);
    void applyFlagRules();
    void applyStartOption();
    bool validatePage(QWidget* page);
    void addDocumentType();
    void removeDocumentType();
    QString code();
    void setCaptionSuffix(const QString& suffix);

    db::Connection& company_;
    std::vector<CodedCategory> categories_;
    int current_ = 0;
    bool turningBack_ = false;  // the side list is being turned back to the table shown
    QStringList codes_;  // the category's codes, for the move buttons
    int position_ = -1;
    QString storedNature_;  // the IV item's nature as stored, kept when it is not offered
    QWidget* header_ = nullptr;
    // CM: Visualizza and Segno; CP: the start of the first instalment (sng3).
    forms::OptionGroup shownValues_, statisticSigns_, firstInstalmentStart_;
};

}  // namespace velmarp::registries
