#pragma once
// A plain chooser of a party's services still to bill: one line per open,
// not suspended service with a tick box, "&Importa" and "&Annulla". The
// program offers it until the services register's own picker takes its place.

#include <QDialog>
#include <vector>

#include "editor/ServicesImport.h"

class QListWidget;

namespace velmarp::documents {

class frmScegliServizi : public QDialog {
    Q_OBJECT
public:
    frmScegliServizi(const std::vector<BillableService>& services, const QString& party, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    // The ticked services, in list order.
    std::vector<long long> chosen() const;

private:
    QListWidget* list_;
};

// The chooser over the party's open services, modal; the IDs ticked when
// confirmed, none otherwise. Nothing to bill: told, none chosen.
std::vector<long long> ScegliServiziAperti(db::Connection& c, const QString& partyType, const QString& partyCode,
                                           QWidget* parent = nullptr);

}  // namespace velmarp::documents
