#pragma once
// "Configurazione aziende e archivi": the base database's location and the
// companies it holds. Mode 1 (from the menu) also manages them: adding one
// (the import wizard, or a new company), its properties (where its code can
// change) and its removal. Managing needs the session's own base database:
// before a login (mode 0), or for another file typed in the path box, the
// list is read-only. A new location is confirmed only by whom may change it
// (see BaseLocationRights.h). The server password held for the stored
// location is sent only to that server: a location on another server is
// reached with the password the user types for it.

#include <QDialog>
#include <optional>

#include "db/ServerPasswords.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velmarp {

class cApplication;

class FrmPath : public QDialog {
    Q_OBJECT
public:
    // `app`: the session, whose base database the companies are managed in;
    // `companiesFolder`: where new companies' databases go.
    FrmPath(int mode, const QString& baseLocation, cApplication* app = nullptr, QString companiesFolder = QString(),
            QWidget* parent = nullptr);
    QString path() const;
    // The password typed for the confirmed location's server when it is not
    // the stored location's; nothing otherwise.
    std::optional<QString> newServerPassword() const;

    // "A&ggiungi", "&Proprietà", "&Rimuovi" on the selected company.
    void addCompany();
    void showProperties();
    void removeCompany();
    QTreeWidget* companyList() const { return lsv_; }
    QPushButton* button(int index) const;  // 0 add, 1 remove, 2 properties

private:
    void loadCompanies();
    void browse();
    void confirm();
    bool manages() const;
    // Tells the user that the profile lacks `needed` on the archives key.
    void refused(const QString& needed);
    QString selectedCode() const;
    void enableButtons();

    int mode_;
    cApplication* app_;
    QString companiesFolder_;
    QString storedLocation_;
    // The held password for the stored location's server, else the one typed
    // for the location's server (asked once).
    ServerPasswords passwords_;
    QLineEdit* txtPath_;
    QTreeWidget* lsv_;
    QPushButton* cmdAz_[3];
};

}  // namespace velmarp
