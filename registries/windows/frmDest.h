#pragma once
// "Recapiti diversi": the other addresses of a client or supplier. The party
// is chosen by type and code; its destinations are listed, one is shown by
// choosing it, "&Conferma" writes it (a new one numbered under a lock; a
// shown one only under the type and party it was read from), "E&limina"
// deletes it unless a document names it. Choosing another type empties the
// party, its list and the shown destination, asking first when that drops
// typed work.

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
    // A party code accepted as the user leaves it lists its destinations.
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;

    // "&Conferma": DataOK, SaveData, then Clear(1).
    bool Confirm();
    // "&Pulisci": the destination fields only when the window was opened for a party.
    void Clean();
    QTreeWidget* list() const { return lsv_; }
    QPushButton* button(const QString& name);

    // A party type fixed by the caller ("C" or "F"; empty lets the user choose) and the party to open.
    QString TipoAnag;

protected:
    // The destination shown is a new one (the party listed is the record the keys name).
    bool showsNewRecord() override { return shownNumber() == 0; }
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control) override;

private:
    void buildWindow();
    // Selects the type item of `type` ("C", "F"; none for another), only when it is not the selected one;
    // false when the user kept typed work under the type selected.
    bool selectType(const QString& type);
    // A type chosen by the user: the party, its list and the shown destination belong to the old one.
    // Over typed work it asks first; "No" selects the old type again and keeps everything.
    void partyTypeChanged();
    QString partyType();
    QString partyCode();
    int shownNumber();

    db::Connection& company_;
    QComboBox* type_ = nullptr;
    int typeIndex_ = -1;  // the type the party and the destination shown belong to
    QTreeWidget* lsv_ = nullptr;
    QString openedFor_;  // the party the window was opened for
    // The type and party the shown destination was read from: it is saved only under them
    // (the party listed is the record the window shows, see FieldTableForm).
    QString shownType_;
    QString shownParty_;
};

}  // namespace velmarp::registries
