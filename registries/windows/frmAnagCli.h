#pragma once
// "Anagrafica Clienti": the client card. The identity block stays above five
// pages (commercial terms, other data, banks, notes, own price list). A save
// writes the client, its banks and its own list in one transaction and is
// refused when another workstation took the code, changed or deleted the
// client since it was shown; a delete is refused while accounting,
// documents or services name the client.

#include <optional>

#include "clients/ClientStore.h"
#include "forms/RecordForm.h"
#include "windows/PartyWindowParts.h"

class QComboBox;
class QPushButton;

namespace velmarp {
class DataGrid;
}

namespace velmarp::registries {

class frmAnagCli : public forms::RecordForm {
    Q_OBJECT
public:
    frmAnagCli(db::Connection& company, QWidget* parent = nullptr);

    void ShowData() override;
    bool SaveData() override;
    bool Delete() override;
    // The bill-to client and the administrator are written in the client code
    // mask, the agent in the supplier code mask, before their check.
    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;

    DataGrid* banks() const { return grdB_; }
    DataGrid* prices() const { return grdlis_; }
    QPushButton* button(const QString& name);
    // The text a field shows.
    QString text(const QString& key);
    int vatLength() const { return vatLength_; }
    // "&Azioni...": the action list as a popup; the chosen key is carried out.
    void RunAction(const QString& key);
    // The price grid's context menu: sort, filters, copy, rows, copying another client's list.
    void PriceGridMenu();
    // Puts another client's own list in front of the current row, keeping the rows there.
    void CopyPriceListFrom(const QString& client);

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    bool checkRecord() override;
    void setDefaults() override;
    void fillUnbound(const db::Recordset& record) override;
    void followUp(const QString& controlKey) override;
    // The name field searches the clients whose name contains what was typed.
    void browseField(QWidget* control, int row, int col) override;

private:
    void buildGrids();
    // A code written in a bank or service cell fills the row from its table; an unknown one is refused.
    void cellChanged(DataGrid* grid, int row, int position);
    void buildButtons();
    // The action list: the card's own actions, those of the extension components, the code change.
    void buildActions();
    void deleteShownPriceRows();
    std::vector<ClientPriceRow> priceRows();
    QString clientCode();
    // After a code change: the client under the code it now has.
    void showChangedCode(const std::optional<QString>& code);

    db::Connection& company_;
    DataGrid* grdB_ = nullptr;
    DataGrid* grdlis_ = nullptr;
    QComboBox* state_ = nullptr;
    QComboBox* visitDay_ = nullptr;
    int vatLength_ = 0;
    bool fillingCells_ = false;
    ActionList actions_;
    std::optional<StoredClient> loaded_;
};

}  // namespace velmarp::registries
