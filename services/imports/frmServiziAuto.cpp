/*
 * Proposes the periodic services of a chosen month, lets the user tick them and change quantity
 * and price, and registers the ticked ones. Once client and year pass their checks, ShowData fills
 * proposals_ and loadGrid shows it. Quantity and price edits reach proposals_ at once through
 * cellEdited, while ticks stay in the grid until readGrid, which DataOK and SaveData call before
 * using them. Registration works from proposals_, and the form is cleared after it ends without an
 * error. Row n of the grid's data array stands for proposals_[n].
 */
#include "imports/frmServiziAuto.h"

#include <QCheckBox>
#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "errors/ErrorReporter.h"
#include "forms/FieldFinishing.h"
#include "forms/FieldLeaveCheck.h"
#include "forms/FormControls.h"
#include "forms/FormPages.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "grid/GridWorkbook.h"
#include "imports/ImportFieldKeys.h"
#include "imports/ImportWindowParts.h"
#include "menus/PopupMenus.h"
#include "text/ValueFormat.h"
#include "text/TypedEntry.h"

namespace velmarp::services {

namespace {

const QString kCaption = QStringLiteral("Generazione automatica servizi periodici");

// Positions in the data array, also compared with a column's dbIndex in cellEdited. cCount has to
// stay last, because loadGrid takes the width of the array from it.
enum Column { cSelected, cCodAnag, cRagSoc, cData, cCodArt, cDesArt, cDesAgg, cUM, cQta, cPrezzo, cImporto, cCount };

}  // namespace

// Lays out the options, the grid and the buttons, then calls Clear as the last step, since Clear
// fills controls that must exist by then.
frmServiziAuto::frmServiziAuto(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmServiziAuto"));
    setWindowTitle(kCaption);
    auto* pages = new forms::FormPages(this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages->titleBand(kCaption));

    auto* options = new QGroupBox(QStringLiteral("Opzioni"), this);
    auto* fields = new QGridLayout(options);
    clientField = new QLineEdit(options);
    forms::SetControlName(clientField, QStringLiteral("txt"), 0);
    clientField->setMaxLength(16);
    clientField->setToolTip(
        QStringLiteral("Selezionare il cliente da elaborare o lasciare vuoto per elaborare tutti i clienti"));
    auto* pick = new QPushButton(QStringLiteral("..."), options);
    pick->setObjectName(QStringLiteral("cmdPick"));
    // Without a focus policy the button does not take the focus when clicked, so the cursor stays
    // where it was while the client list opens.
    pick->setFocusPolicy(Qt::NoFocus);
    clientName = new QLabel(options);
    monthList = new QComboBox(options);
    forms::SetControlName(monthList, QStringLiteral("cbo"), 0);
    monthList->setToolTip(QStringLiteral("Selezionare il mese di generazione servizi"));
    // The year and day are arbitrary, as the format shows just the month name. The month number is
    // kept as the item's data for ShowData, while the list index is one less: March is index 2
    // with data 3.
    for (int m = 1; m <= 12; ++m) monthList->addItem(FormatAsText(Value(QDate(2000, m, 1)), QStringLiteral("mmmm")), m);
    yearField = new QLineEdit(options);
    forms::SetControlName(yearField, QStringLiteral("txt"), 1);
    yearField->setMaxLength(4);
    yearField->setToolTip(QStringLiteral("Specificare l'anno di generazione servizi"));
    periodBox = new QCheckBox(QStringLiteral("Aggiungi riferimento periodo alla descrizione"), options);
    fields->addWidget(new QLabel(QStringLiteral("Cliente"), options), 0, 0);
    auto* client = new QHBoxLayout;
    client->addWidget(clientField);
    client->addWidget(pick);
    fields->addLayout(client, 0, 1);
    fields->addWidget(clientName, 0, 2, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Mese"), options), 1, 0);
    fields->addWidget(monthList, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Anno"), options), 1, 2);
    fields->addWidget(yearField, 1, 3);
    fields->addWidget(periodBox, 2, 0, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Nota: i servizi verranno esposti con data = fine mese"), options), 3, 0, 1, 4);
    outer->addWidget(options);

    auto* show = new QPushButton(QStringLiteral("Visualizza i servizi da generare"), this);
    show->setObjectName(show->text());
    show->setToolTip(QStringLiteral("Premere qui per visualizzare i servizi periodici che possono essere generati"));
    outer->addWidget(show, 0, Qt::AlignLeft);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grd"));
    InitSGrid(*grid);
    AddImportColumn(*grid, "selected", "", 400, cSelected, AlignCentre, {}, true, false, GridType::Boolean);
    AddImportColumn(*grid, "codanag", "Cod.Cliente", 1200, cCodAnag);
    AddImportColumn(*grid, "ragsoc", "Ragione Sociale", 3000, cRagSoc);
    AddImportColumn(*grid, "data", "Data", 900, cData, AlignLeft, "dd/mm/yyyy", false, false, GridType::Date);
    AddImportColumn(*grid, "codart", "Cod.Servizio", 1200, cCodArt);
    AddImportColumn(*grid, "desart", "Descrizione", 3000, cDesArt);
    AddImportColumn(*grid, "desagg", "Descrizione aggiuntiva", 3000, cDesAgg, AlignLeft, {}, false, true);
    AddImportColumn(*grid, "um", "UM", 400, cUM);
    AddImportColumn(*grid, "qta", "Q.tà", 700, cQta, AlignRight, {}, true, false, GridType::Double);
    AddImportColumn(*grid, "prezzo", "PrezzoX1", 1000, cPrezzo, AlignRight, "#,0.00", true, false, GridType::Double);
    AddImportColumn(*grid, "importo", "Importo", 1200, cImporto, AlignRight, "#,0.00", false, false, GridType::Double);
    grid->applyColumnLayout();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, &frmServiziAuto::showPopup);
    // Passes on the view position of the changed cell; cellEdited translates it and ignores
    // columns that do not affect the amount.
    connect(grid->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&) { cellEdited(topLeft.row(), topLeft.column()); });
    outer->addWidget(grid, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* confirm = confirmButton_ = AddCommandButton(buttons, this, QStringLiteral("&Conferma"));
    QPushButton* clear = AddCommandButton(buttons, this, QStringLiteral("&Pulisci"));
    QPushButton* actions = AddCommandButton(buttons, this, QStringLiteral("&Azioni..."));
    buttons->addStretch();
    QPushButton* exit = AddCommandButton(buttons, this, QStringLiteral("&Esci"));
    forms::LeavesFieldUnfinished(clear);
    forms::LeavesFieldUnfinished(exit);
    outer->addLayout(buttons);

    connect(show, &QPushButton::clicked, this, [this] {
        // The year is not checked when the client fails, so the user gets one message at a time.
        if (checkClient() && checkYear()) ShowData();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        // Clear runs just after a registration that succeeded; a refusal or an error keeps the
        // proposals and their edits for another try.
        if (DataOK() && SaveData()) Clear();
    });
    connect(clear, &QPushButton::clicked, this, &frmServiziAuto::Clear);
    connect(actions, &QPushButton::clicked, this, &frmServiziAuto::showActions);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    forms::CheckWhenLeft(clientField, [this] { return checkClient(); });
    // The list and the follow-up check are shared by the field's own watch and the pick button, so
    // both ways of choosing a client end in checkClient and fill in the name.
    const auto clients = [] { return ClientsList(QStringLiteral("txt(0)")); };
    const auto chosen = [this] { checkClient(); };
    WatchImportField(clientField, clients, chosen);
    connect(pick, &QPushButton::clicked, this, [this, clients, chosen] { OpenImportFieldList(clientField, clients(), chosen); });
    for (QWidget* hinted : std::initializer_list<QWidget*>{monthList, yearField, show}) WatchImportField(hinted);
    IsLoaded = true;
    Clear();
}

// The hint is emptied on closing because it is shown by the host, which outlives this window.
void frmServiziAuto::closeEvent(QCloseEvent* event) {
    IsLoaded = false;
    host::Host().Hint(QString());
    QWidget::closeEvent(event);
}

// Locks the confirm button alone, so proposals can still be viewed and exported; SaveData checks
// the right again.
void frmServiziAuto::setRightsLevel(const QString& level) { confirmButton_->setEnabled(host::LevelMayWrite(level)); }

// Goes back to all clients and the current month and year, with no proposals. The list index is
// the month minus one because the entries start at January.
void frmServiziAuto::Clear() {
    clientField->setText(kAllClients);
    clientName->clear();
    const QDate today = Today();
    monthList->setCurrentIndex(today.month() - 1);
    yearField->setText(QString::number(today.year()));
    periodBox->setChecked(true);
    proposals_.clear();
    loadGrid();
    clientField->setFocus();
}

// Accepts an empty field or the all-clients text in upper or lower case, and otherwise looks the
// code up in TbClient. On success the field holds either kAllClients or the code as the table
// spells it, which is what ShowData puts in the request.
bool frmServiziAuto::checkClient() {
    const QString code = clientField->text().trimmed().toUpper();
    // Cleared before the lookup, so an unknown code is not left beside the name of the previous
    // client.
    clientName->clear();
    if (code.isEmpty() || code == kAllClients.toUpper()) {
        clientField->setText(kAllClients);
        return true;
    }
    const std::optional<ServicesContext> context = OpenCompanyServices();
    // With no company open the code cannot be verified, so the check fails and nothing that
    // depends on it goes on.
    if (!context) return false;
    const db::Recordset r = context->connection().query(
        QStringLiteral("SELECT cmclcodcli, cmclragsoc FROM TbClient WHERE cmclcodcli = ?"), {Value(code)});
    if (r.isEmpty()) {
        ShowMessage(QStringLiteral("Codice inesistente!"), kCaption, PromptIcon::Warning);
        clientField->setFocus();
        return false;
    }
    clientField->setText(r.text(QStringLiteral("cmclcodcli")));
    clientName->setText(r.text(QStringLiteral("cmclragsoc")));
    return true;
}

// Accepts 1990 to 2100, both included; the narrow range also makes the conversion to int in
// ShowData lossless.
bool frmServiziAuto::checkYear() {
    const long long year = ShownWhole(yearField->text());
    if (year >= 1990 && year <= 2100) return true;
    ShowMessage(QStringLiteral("Anno non valido!"), kCaption, PromptIcon::Warning);
    yearField->setFocus();
    return false;
}

// Replaces proposals_ with those for the chosen client and month. The fields are read without
// further tests, so checkClient and checkYear must have passed first.
void frmServiziAuto::ShowData() {
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return;
    PeriodicRequest request;
    request.client = clientField->text().trimmed();
    request.month = monthList->currentData().toInt();
    request.year = int(ShownWhole(yearField->text()));
    request.addPeriod = periodBox->isChecked();
    try {
        proposals_ = ProposePeriodicServices(*context, request);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
        // After an error the list is emptied, so proposals for another month do not stay in the
        // grid under the new choice.
        proposals_.clear();
    }
    loadGrid();
    if (proposals_.empty())
        ShowMessage(QStringLiteral("Nessun servizio deve essere auto-generato per il periodo selezionato."), kCaption);
    else
        grid->setFocus();
}

// Keeps the order of proposals_, which lets cellEdited and readGrid use a data row directly as an
// index into it.
void frmServiziAuto::loadGrid() {
    ValueGrid data(cCount, int(proposals_.size()));
    for (int row = 0; row < int(proposals_.size()); ++row) {
        const PeriodicProposal& p = proposals_[size_t(row)];
        data.at(cSelected, row) = Value(p.selected);
        data.at(cCodAnag, row) = Value(p.codAnag);
        data.at(cRagSoc, row) = Value(p.ragSoc);
        data.at(cData, row) = Value(p.data);
        data.at(cCodArt, row) = Value(p.codArt);
        data.at(cDesArt, row) = Value(p.desArt);
        data.at(cDesAgg, row) = Value(p.desAgg);
        data.at(cUM, row) = Value(p.um);
        data.at(cQta, row) = Value(p.qta);
        data.at(cPrezzo, row) = Value(p.prezzo);
        data.at(cImporto, row) = Value(p.importo);
    }
    grid->setDataArray(data);
}

// Takes an edit of quantity or price into the proposal and works out the amount again. The
// arguments are view positions: the row becomes a data row, because a filter can make the two
// differ, and a position outside proposals_ or the columns is ignored.
void frmServiziAuto::cellEdited(int row, int column) {
    const int dataRow = grid->rowDataIndex(row);
    if (dataRow < 0 || dataRow >= int(proposals_.size()) || column < 0 || column >= grid->columnCount()) return;
    const int field = grid->columnAt(column).dbIndex;
    if (field != cQta && field != cPrezzo) return;
    PeriodicProposal& p = proposals_[size_t(dataRow)];
    // A refused entry leaves the proposal as it was, and the cell shows it again.
    if (const std::optional<Decimal8> number =
            GridNumber(grid->arrayValue(dataRow, field), QStringLiteral("Valore non valido!"), kCaption)) {
        // The change is made on a copy, so that an amount that overflows leaves quantity, price
        // and amount as they were, still matching one another.
        PeriodicProposal edited = p;
        // The quantity is kept as entered, while a price is rounded to four decimals, halves up:
        // 1.23456 becomes 1.2346.
        if (field == cQta) edited.qta = *number;
        else edited.prezzo = number->to<4>(Rounding::HalfUp);
        try {
            // The amount uses the price already rounded and is rounded to four decimals itself:
            // 1.2346 times 2 gives 2.4692. An overflow throws here, before the copy is taken over.
            edited.importo = multiply<4>(edited.prezzo, edited.qta, Rounding::HalfUp);
            p = edited;
        } catch (const std::overflow_error& e) {
            ShowMessage(QStringLiteral("Valore non valido: %1.").arg(QString::fromUtf8(e.what())), kCaption,
                        PromptIcon::Warning);
        }
    }
    // Written back in every case: a good edit shows its rounded price and new amount, and a
    // refused one shows the old values again.
    grid->setArrayValue(dataRow, cQta, Value(p.qta));
    grid->setArrayValue(dataRow, cPrezzo, Value(p.prezzo));
    grid->setArrayValue(dataRow, cImporto, Value(p.importo));
    grid->refreshAll();
}

// Closes a cell still being edited, then copies just the ticks; quantity, price and amount are
// already in proposals_ through cellEdited.
void frmServiziAuto::readGrid() {
    grid->commitCellEditor();
    for (int row = 0; row < int(proposals_.size()); ++row)
        proposals_[size_t(row)].selected = grid->arrayValue(row, cSelected).toBool();
}

// Client and year are checked again because they may have been changed since the proposals were
// shown. The question comes last, so the user is not asked to confirm something that would then be
// refused.
bool frmServiziAuto::DataOK() {
    if (!checkClient() || !checkYear()) return false;
    readGrid();
    const bool any = std::any_of(proposals_.begin(), proposals_.end(), [](const PeriodicProposal& p) { return p.selected; });
    if (!any) {
        ShowMessage(QStringLiteral("E' necessario selezionare almeno un servizio da registrare!"), kCaption,
                    PromptIcon::Warning);
        return false;
    }
    return AskYesNo(QStringLiteral("Procedere con la registrazione automatica dei servizi selezionati?"), kCaption);
}

// Hands over the whole list, unticked rows included, and RegisterPeriodicServices picks the ticked
// ones. False means that nothing was registered: the right was missing, no company was open, or an
// error rolled the run back. Skipped proposals do not count as a failure, so the answer is still
// true.
bool frmServiziAuto::SaveData() {
    if (!host::CheckMayWrite(QStringLiteral("zaru\\serviziauto"), kCaption)) return false;
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return false;
    readGrid();
    host::Host().StatusText(QStringLiteral("Attendere: generazione servizi in corso..."));
    PeriodicRegistration result;
    try {
        result = RegisterPeriodicServices(*context, proposals_);
    } catch (const std::exception& e) {
        // Cleared before the error is reported, so the waiting text does not remain in the status
        // line.
        host::Host().StatusText(QString());
        MngError(e, QStringLiteral("Generazione servizi"));
        return false;
    }
    host::Host().StatusText(QString());
    QString text = PeriodicRegistrationMessage(result.inserted);
    if (result.skipped > 0)
        text += QStringLiteral("\n%1 servizi erano già registrati per il mese e non sono stati ripetuti.").arg(result.skipped);
    ShowMessage(text, kCaption);
    return true;
}

// Ticks or unticks data rows by number, so rows hidden by a filter are changed too. A null client
// means all rows; otherwise the client code must match exactly. The change is made in the grid and
// reaches proposals_ at the next readGrid.
void frmServiziAuto::tickRows(bool ticked, const QString& client) {
    for (int row = 0; row < grid->dataRowCount(); ++row)
        if (client.isNull() || grid->arrayValue(row, cCodAnag).toText() == client)
            grid->setArrayValue(row, cSelected, Value(ticked));
    grid->refreshAll();
}

// Handles the keys of both menus. With no rows loaded it does nothing and answers false, so a
// choice from the actions menu has no effect on an empty grid.
bool frmServiziAuto::popupAction(const QString& key) {
    if (grid->dataRowCount() == 0) return false;
    const int row = grid->rowDataIndex(std::max(0, grid->currentRowIndex()));
    const QString client = grid->arrayValue(row, cCodAnag).toText();
    if (key == QLatin1String("selall") || key == QLatin1String("unselall")) {
        // The key tells whether to tick or untick, and the null string stands for all clients.
        tickRows(key == QLatin1String("selall"), QString());
        return true;
    }
    if (key == QLatin1String("selcli") || key == QLatin1String("unselcli")) {
        // No row shown (a filter hides them all): no client, nothing to tick.
        if (row >= 0) tickRows(key == QLatin1String("selcli"), client);
        return true;
    }
    if (key == QLatin1String("grd2xls")) {
        ExportGrid(*grid, kCaption);
        return true;
    }
    if (key == QLatin1String("grdautosize")) {
        grid->resizeColumnsToContents();
        return true;
    }
    // These keys carry the client code at their end and are commands of the host, so they are
    // passed on whole.
    if (key.startsWith(QLatin1String("archivi\\clienti\\")) || key.startsWith(QLatin1String("zaru\\servizi\\")))
        return host::Host().RunCommand(key);
    QString filters;
    const int column = std::max(0, grid->currentColumnIndex());
    return PopupAction(key, *grid, grid->columnAt(column).key, QString(), filters, this);
}

// The client of the current row goes into the last two keys, since arg replaces both %1 marks:
// C001 gives archivi\clienti\C001 and zaru\servizi\0\C001.
void frmServiziAuto::showPopup(const QPoint&) {
    if (grid->dataRowCount() == 0) return;
    const QString client = grid->arrayValue(grid->rowDataIndex(std::max(0, grid->currentRowIndex())), cCodAnag).toText();
    // Keys, captions and icons are three lists split by semicolons and matched by position, seven
    // entries each. An entry without an icon keeps its empty place, or the later icons would move
    // to other entries.
    const QString key = ShowPopupMenu(
        QStringLiteral("pop\\copy;selall;unselall;selcli;unselcli;archivi\\clienti\\%1;zaru\\servizi\\0\\%1").arg(client),
        QStringLiteral("&Copia;Seleziona tutti;Deseleziona tutti;Seleziona tutti i servizi per il cliente;"
                       "Deseleziona tutti i servizi per il cliente;&Anagrafica cliente....;&Gestione servizi...."),
        QStringLiteral("pop\\copy;;;;;cli;servizi"), {}, true, false);
    if (!key.isEmpty()) popupAction(key);
}

// The trailing semicolon in the icon list keeps an empty place for the second entry, which has no
// icon.
void frmServiziAuto::showActions() {
    const QString key = ShowPopupMenu(QStringLiteral("grd2xls;grdautosize"),
                                      QStringLiteral("Esporta in E&xcel...;&Adatta larghezza colonne"),
                                      QStringLiteral("msexcel;"));
    if (!key.isEmpty()) popupAction(key);
}

}  // namespace velmarp::services
