/*
 * Gives the print windows their field lists and their button row. A list request on a field
 * reaches browseField, which asks listOf for the list under the field's key, makes the field the
 * target when the list names none, and moves on after a successful choice. The registry lists come
 * from the print context when it supplies them, otherwise from the caller.
 */
#include "prints/PrintForm.h"

#include <QBoxLayout>
#include <QPushButton>

#include "db/Connection.h"
#include "forms/ControlAddress.h"
#include "forms/FieldListOpener.h"
#include "prints/PrintContext.h"
#include "forms/FieldFinishing.h"

namespace velmarp::reports {

// Rows with an empty Linea describe the group itself, as the other prints read them, so they are
// left out here.
forms::FieldList GroupLinesList(db::Connection* company, const QString& group) {
    if (!company) return {};
    return {QStringLiteral("SELECT Linea AS Codice, DesLinea AS Descrizione FROM GruppiMerceologici WHERE Linea <> '' "
                           "AND Gruppo = %1 ORDER BY Linea")
                .arg(company->dialect().textLiteral(group.trimmed())),
            QStringLiteral("Codice"), {}, QStringLiteral("Gruppi merceologici - Linee"), QStringLiteral("Codice")};
}

forms::FieldList RegistryList(const QString& key, const forms::FieldList& own) {
    const PrintContext context = CurrentPrintContext();
    // The context's function counts only while its connection is set too; with either missing, the
    // caller's list is returned.
    return context.connection && context.registryList ? context.registryList(key) : own;
}

forms::FieldList ClientsList() {
    return {QStringLiteral("SELECT cmclcodcli AS Codice, cmclragsoc AS Nome FROM TbClient ORDER BY cmclcodcli"),
            QStringLiteral("Codice"), {}, QStringLiteral("Clienti"), QStringLiteral("Codice")};
}

forms::FieldList SuppliersList() {
    return {QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Nome FROM TbFornitori ORDER BY cmfocodfor"),
            QStringLiteral("Codice"), {}, QStringLiteral("Fornitori"), QStringLiteral("Codice")};
}

forms::FieldList PrintForm::listOf(const QString& key) {
    const forms::FieldSpec* spec = forms::FindField(fields(), key);
    return spec ? spec->list : forms::FieldList{};
}

void PrintForm::browseField(QWidget* field) {
    forms::FieldList list = listOf(forms::ControlKey(field));
    if (!list.isSet()) return;
    // The chosen code goes into the field the list was opened on.
    if (list.targets.isEmpty()) list.targets = forms::ControlKey(field);
    if (forms::OpenFieldList(field, list)) followListChoice(field);
}

QPushButton* PrintForm::addConfirmClearExit(QBoxLayout* main, std::function<void()> print) {
    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton(QStringLiteral("&Conferma"), this);
    auto* clear = new QPushButton(QStringLiteral("&Pulisci"), this);
    auto* exit = new QPushButton(QStringLiteral("&Esci"), this);
    forms::LeavesFieldUnfinished(clear);
    forms::LeavesFieldUnfinished(exit);
    // Inside a QDialog Qt makes push buttons auto-default, and Enter would then press one of them
    // instead of going to the next field.
    for (QPushButton* b : {confirm, clear, exit}) b->setAutoDefault(false);
    buttons->addWidget(confirm);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(exit);
    main->addLayout(buttons);
    // The callback is moved into the connection and may run many times; DataOK is asked again at
    // each click.
    connect(confirm, &QPushButton::clicked, this, [this, print = std::move(print)] {
        if (DataOK()) print();
    });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    return confirm;
}

}  // namespace velmarp::reports
