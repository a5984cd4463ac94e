#pragma once
// "Gestione servizi": the register of the services rendered to one party
// (client or supplier). The tab "Registrazione servizi" lists the party's
// services in a period with the service editor below; the tab "Situazione
// documenti e incassi" shows the party's documents and collections as an
// account, whose actions the collections side offers through the program
// host. In picker mode (Mode 1) the document editor's services import uses it
// to tick the services to import.

#include <QPointer>
#include <optional>
#include <vector>

#include "editor/frmNoteDoc.h"
#include "forms/FieldTableForm.h"
#include "lookups/FeeDefaults.h"
#include "register/RegisterAccount.h"
#include "register/RegisterParty.h"
#include "register/ServiceEditing.h"
#include "register/ServiceList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace velmarp {
class DataGrid;
}

namespace velmarp::services {

class frmServizi : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmServizi(QWidget* parent = nullptr);

    // Set by the caller before Init.
    QString TipoAnag;       // "C" or "F"; empty is "C"
    // codanag (of DataForm): a party code, "*" for the party list at once.
    int ViewMode = 0;       // 0 services, 1 documents and collections
    long long IDServizio = 0;
    bool OK2Export = false;  // set when the picker was confirmed with "&Importa"

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    // The rights level of the opening key ("EDIT", "DELETE", ...); empty: every right.
    void setRightsLevel(const QString& level);
    // The key the register was reached by ("zaru\servizi\0\000002"): its
    // writes are held to that key as well as to the key of the page they are
    // made on (host::RegisterPageKey), whatever key opened the window.
    void setReachedBy(const QString& key) { reachedBy_ = key; }
    // The level a write on `page` is held to: the strictest of the opening
    // level, the page's key and the key the register was reached by.
    QString pageLevel(host::RegisterGrid page) const;

    void Init() override;
    // The register already open moved to the party and page of a key: `code`
    // as codanag, `serviceId` as IDServizio; neither given leaves it as it
    // is. The key's level and the key itself are taken only with the move (a
    // service half typed that the user keeps stays under the register's own).
    void ShowAsked(int viewMode, const QString& code, long long serviceId, const QString& rightsLevel = QString(),
                   const QString& reachedBy = QString());
    void Clear() override { Clear(0); }
    void Clear(int mode);
    void ShowData() override { ShowData(QStringLiteral("ALL")); }
    void ShowData(const QString& what);
    bool DataOK() override;
    bool SaveData() override { return SaveData(1); }
    bool SaveData(int mode);
    bool Delete() override { return Delete(0); }
    bool Delete(int mode);
    void PrintData();
    // The picker result: index 0 holds 0, the IDs start at index 1.
    std::vector<long long> GetData() const;

    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;

    // Loads the service of the grid's current row into the editor (over a
    // service half typed only when the user says so).
    void LoadCurrentService();
    // Pushes the window's buttons by their captions' keys: cmd(0) "&Conferma", cmd(2) "&Nuovo", cmd(3) "E&limina".
    void Conferma();
    // Runs an entry of a grid's context menu (grid 0 services, 1 account).
    void RunGridPopupKey(int grid, const QString& key);
    // The entries the grid's context menu offers (keys, "-" for separators).
    std::vector<QString> GridPopupKeys(int grid);
    void selectTab(int index);
    void tickAll(bool ticked);
    void importPicked();
    void moveTo(int direction);

    DataGrid& servicesGrid() { return *grd_; }
    DataGrid& accountGrid() { return *grdP_; }
    QTabWidget& tabs() { return *tabs_; }
    QPushButton* button(const QString& key);
    QComboBox* combo(const QString& key);
    QCheckBox* check(const QString& key);
    const ServiceList& services() const { return list_; }
    const Account& account() const { return account_; }
    bool editorShown() const;

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control) override;
    void showNextPage() override;
    void finishKeyField(QWidget* field) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The party, page and service of ViewMode, codanag and IDServizio shown.
    void showAsked();
    // The client's document notes beside the window, closed with the party.
    void showPartyNotes(const QString& notes);
    void build();
    QWidget* buildServicesPage();
    QWidget* buildAccountPage();
    void defineServicesGrid();
    void defineAccountGrid();
    void loadServices();
    void loadAccount();
    void loadParty();
    // Clear(1): the editor ready for a new service.
    void ClearEditor();
    // What the service editor shows, and whether it changed since it was
    // cleared or loaded (a service half typed).
    QStringList editorState();
    bool serviceChanged();
    // A service half typed is dropped only when the user says so: true to go on.
    bool dropTypedServiceAsked();
    void fillFromCatalogue();
    void applyUnitRule();
    void applyRights();
    // Whether the profile may view the page now (its own key): a page it may
    // not is neither listed among the tabs nor turned to.
    bool pageShown(int index) const;
    // What a write refused on the page tells: the command lacking and the level `needed`.
    QString pageRefusal(host::RegisterGrid page, const QString& needed) const;
    void showGridPopup(int grid);
    host::RegisterGridContext gridContext(int grid);
    ServiceRecord editedRecord();
    QString partyType();
    QString partyCode();
    std::optional<documents::DocumentContext> context();
    QDate dateOf(const QString& key);
    void setDate(const QString& key, const QDate& date);
    void printServicesSheet(const QString& key);
    void printAccountSheet(const QString& key);

    int mode_ = 0;
    QString rightsLevel_;
    QString reachedBy_;
    bool filling_ = false;
    QTabWidget* tabs_ = nullptr;
    DataGrid* grd_ = nullptr;
    DataGrid* grdP_ = nullptr;
    QGroupBox* editor_ = nullptr;
    QCheckBox* exclude_ = nullptr;
    QLabel* partyLabel_ = nullptr;
    ServiceList list_;
    Account account_;
    std::vector<long long> picked_{0};
    std::optional<ServiceRecord> loaded_;
    QStringList editorShown_;  // editorState() when the editor was cleared or loaded
    QString loadedCode_;
    std::optional<Decimal8> loadedPrice_;
    QDate defaultDate_;
    QDate listedTo_;  // the end of the period the services list was read for
    long long lastSaved_ = 0;
    documents::FeeDefaults feeDefaults_;
    QStringList navigation_;
    QString navigationType_;
    bool ownPriceList_ = false;
    QString partyVat_;
    Decimal8 partyVatRate_;
    QString partyEmail_;  // of the party shown, for the prints' mail
    QPointer<documents::frmNoteDoc> notes_;
};

// Opens the one register (or brings it forward) on the view and party code of a command key.
void OpenServicesRegister(int viewMode, const QString& code, long long serviceId, const QString& rightsLevel,
                          const QString& reachedBy);
// The register while it is open.
frmServizi* OpenServicesRegisterWindow();
// The picker for the document editor: waits until "&Importa" or closing, then
// closes the window; the ticked IDs in list order.
std::vector<long long> PickServicesInRegister(const QString& partyType, const QString& partyCode);

}  // namespace velmarp::services
