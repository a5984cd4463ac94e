/*
 * Lets the user tick which of a party's open services go into the document and gives back their
 * IDs. ScegliServiziAperti reads the services, builds the dialog from them and runs it; the dialog
 * keeps each ID inside its list item, so the ticks are read back from the list with no second
 * table to keep in step.
 */
#include "editor/frmScegliServizi.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Prompt.h"
#include "core/Value.h"
#include "dialogs/ModalRunner.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

frmScegliServizi::frmScegliServizi(const std::vector<BillableService>& services, const QString& party, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Servizi da fatturare - ") + party);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Selezionare i servizi da importare nel documento:"), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstServizi"));
    for (const BillableService& s : services) {
        // The description is simplified because it may hold line breaks or runs of spaces, and
        // each service must stay on one line.
        const QString line = QStringLiteral("%1  %2  %3  Q.tà %4  Prezzo %5")
                                 .arg(s.data.toString(QStringLiteral("dd/MM/yyyy")), s.codArt, s.des.simplified(),
                                      FormatAsText(Value(s.qta), QStringLiteral("0.00")),
                                      FormatAsText(Value(s.prezzo), QStringLiteral("#,0.00")));
        // Made with the list as parent, the item adds itself to it and is owned by it.
        auto* item = new QListWidgetItem(line, list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // chosen() reads the ID back from this same role.
        item->setData(Qt::UserRole, s.id);
    }
    v->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&Importa"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdImporta"));
    buttons->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    resize(700, 420);
}

// Reads the widgets, so it works after the dialog has closed but not after it is destroyed.
std::vector<long long> frmScegliServizi::chosen() const {
    std::vector<long long> ids;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) ids.push_back(list_->item(i)->data(Qt::UserRole).toLongLong());
    return ids;
}

std::vector<long long> ScegliServiziAperti(db::Connection& c, const QString& partyType, const QString& partyCode,
                                           QWidget* parent) {
    const std::vector<BillableService> services = OpenServicesOf(c, partyType, partyCode);
    if (services.empty()) {
        ShowMessage(QStringLiteral("Non ci sono servizi da fatturare per l'anagrafica selezionata."),
                    QStringLiteral("Importa servizi cliente"), PromptIcon::Information);
        // The caller gets the same empty list for nothing to bill, a cancelled dialog and one
        // confirmed with no ticks; only the first is told to the user.
        return {};
    }
    frmScegliServizi dialog(services, partyCode, parent);
    // Ticks made before a cancel are dropped.
    if (RunModal(dialog) != QDialog::Accepted) return {};
    return dialog.chosen();
}

}  // namespace velmarp::documents
