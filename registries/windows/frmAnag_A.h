#pragma once
// "Anagrafica Amministratori / Contatti / Operatori": one window per opening,
// for one type of the other parties (A, X, O): the identity block, a page of
// further data and, for administrators, the bank page. A contact is loaded
// and saved by its row identifier, since contacts may share a code; its
// action list offers the conversion into a client.

#include <QString>
#include <optional>

#include "forms/RecordForm.h"
#include "windows/PartyWindowParts.h"

class QComboBox;
class QPushButton;

namespace velmarp {
class DataGrid;
}

namespace velmarp::registries {

class frmAnag_A : public forms::RecordForm {
    Q_OBJECT
public:
    // `type`: "A", "X" or "O" (any case), fixed for the window's life.
    frmAnag_A(db::Connection& company, const QString& type, QWidget* parent = nullptr);

    const QString& TipoAnag() const { return type_; }
    void ShowData() override;
    bool SaveData() override;
    bool Delete() override;
    // Loads the party of this type whose row identifier is `idRec`.
    void ShowRecord(long long idRec);
    // The row identifier of the party shown, whatever its value; none for a new one.
    std::optional<long long> shownIdRec();

    DataGrid* banks() const { return grdB_; }
    QPushButton* button(const QString& name);
    QString text(const QString& key);
    // "&Azioni...": the chosen key carried out.
    void RunAction(const QString& key);
    const ActionList& actions() const { return actions_; }

protected:
    db::Recordset readRecord(const QString& key) override;
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void setDefaults() override;
    void fillUnbound(const db::Recordset& record) override;
    void browseField(QWidget* control, int row, int col) override;
    // "Anag_" and the type letter.
    void raiseOpeningHook() override;

private:
    void buildButtons();
    void buildActions();
    QString partyCode();

    db::Connection& company_;
    QString type_;
    DataGrid* grdB_ = nullptr;
    QComboBox* state_ = nullptr;
    QComboBox* visitDay_ = nullptr;
    std::optional<long long> pendingIdRec_;  // the row ShowData loads instead of the code's
    bool fillingCells_ = false;
    ActionList actions_;
};

}  // namespace velmarp::registries
