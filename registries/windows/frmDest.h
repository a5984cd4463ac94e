#pragma once
// "Recapiti diversi": the other addresses of a client or supplier. The party
// is chosen by type and code; its destinations are listed, one is shown by
// choosing it, "&Conferma" writes it (a new one numbered under a lock),
// "E&limina" deletes it unless a document names it.

#include "forms/FieldTableForm.h"

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

class frmDest : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmDest(db::Connection& company, QWidget* parent = nullptr);

    void Init() override;
    void Clear() override { Clear(0); }
    void Clear(int mode);
    // Lists the party's destinations (mode 0 of the system's ShowData).
    void ShowData() override;
    // Shows the destination chosen in the list (mode 1).
    void ShowSelected();
    bool SaveData() override;
    bool DataOK() override;
    bool Delete() override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;

    // "&Conferma": DataOK, SaveData, then Clear(1).
    bool Confirm();
    // "&Pulisci": the destination fields only when the window was opened for a party.
    void Clean();
    QTreeWidget* list() const { return lsv_; }
    QPushButton* button(const QString& name);

    // A party type fixed by the caller ("C" or "F"; empty lets the user choose) and the party to open.
    QString TipoAnag;

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control) override;

private:
    void buildWindow();
    QString partyType();
    QString partyCode();
    int shownNumber();

    db::Connection& company_;
    QComboBox* type_ = nullptr;
    QTreeWidget* lsv_ = nullptr;
    QString openedFor_;  // the party the window was opened for
};

}  // namespace velmarp::registries
