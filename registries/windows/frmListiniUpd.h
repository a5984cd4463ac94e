#pragma once
// "Aggiornamento listini": raises the own price lists of the ticked clients
// by a percentage, rounded to a number of decimals, optionally for one
// service only. The percentage (a number not below -100) and the decimals
// (a whole number 0 to 8) are refused in their fields; the confirmation
// shows how many list rows the update will change, and the update is one
// transaction.

#include "forms/FieldTableForm.h"

class QPushButton;

namespace velmarp {
class DataGrid;
}

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

class frmListiniUpd : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmListiniUpd(db::Connection& company, QWidget* parent = nullptr);

    void Init() override;
    void ShowData() override;
    void Clear() override;
    bool DataOK() override;
    bool SaveData() override;

    // "&Conferma": DataOK, SaveData and, when done, the grid loaded again.
    bool Confirm();
    // "&Seleziona tutti" / "&Deseleziona tutti" on the rows a filter leaves visible.
    void SelezionaTutti();
    // The grid's context menu.
    void MenuGrigliaAggiornamento();
    // The ticked clients' codes, hidden rows included.
    QStringList tickedClients();

    DataGrid* grid() const { return grd_; }
    QPushButton* button(const QString& name);

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;

private:
    void buildWindow();

    db::Connection& company_;
    DataGrid* grd_ = nullptr;
};

}  // namespace velmarp::registries
