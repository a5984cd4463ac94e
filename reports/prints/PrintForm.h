#pragma once
// What the print windows share: Enter moves to the next field (as in every
// field window), and the list key opens the field's list, puts the focus back on it and moves on once a
// row was chosen.

#include <functional>

#include "forms/FieldTableForm.h"

class QBoxLayout;
class QPushButton;

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

// The lines of a merchandise group, as the line fields list them; an empty
// list while no company is open.
forms::FieldList GroupLinesList(db::Connection* company, const QString& group);
// The registries' list of `key` ("CLIENTI", "FORNITORI", "ARTICOLI") as every
// window shows it (no blocked or cancelled party, the office's own services
// query); `own` when the program gives none.
forms::FieldList RegistryList(const QString& key, const forms::FieldList& own);
// Every client and every supplier, whatever its state: the registry prints
// choose their range among them.
forms::FieldList ClientsList();
forms::FieldList SuppliersList();

class PrintForm : public forms::FieldTableForm {
    Q_OBJECT
public:
    using FieldTableForm::FieldTableForm;

protected:
    // The list a field opens: the field table's unless the window says otherwise.
    virtual forms::FieldList listOf(const QString& key);
    void browseField(QWidget* control) final;
    // The button row "&Conferma" (running `print` once the fields pass their
    // checks), "&Pulisci", "&Esci" at the foot of `main`; answers "&Conferma".
    QPushButton* addConfirmClearExit(QBoxLayout* main, std::function<void()> print);
};

}  // namespace velmarp::reports
