/*
 * Turns a folder of channel files into candidate services and imports the ones the user ticks. The
 * verify button runs DataOK(0), then ShowData, which scans into rows_ and has loadGrid copy it to
 * the grid. A price edit goes straight back into rows_, while ticks stay in the grid until
 * readGrid collects them. The confirm button stores the service codes when page 2 is in view;
 * otherwise it runs DataOK(1) and SaveData, and clears the form after an import that ran. Row r of
 * the grid's data array stands for rows_[r], so the two must be reloaded together.
 */
#include "imports/frmImpEntratel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "dialogs/SessionServices.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/FieldError.h"
#include "forms/FieldFinishing.h"
#include "forms/FieldLeaveCheck.h"
#include "forms/FormControls.h"
#include "forms/FormPages.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "grid/GridWorkbook.h"
#include "imports/ChannelWorkTable.h"
#include "imports/ImportFieldKeys.h"
#include "imports/ImportWindowParts.h"
#include "imports/ImportedServices.h"
#include "menus/PopupMenus.h"
#include "text/TypedEntry.h"

namespace velmarp::services {

namespace {

const QString kCaption = QStringLiteral("IMPORTAZIONE DATI DA FILES ENTRATEL");
const QString kRightsKey = QStringLiteral("zaru\\importentratel");
// Together with kSettingItem this names the setting where ShowData stores the scanned folder and
// from which Clear refills the folder field, so both must use the same pair.
const QString kSettingKey = QStringLiteral("ImportEntratel");
const QString kSettingItem = QStringLiteral("path");
// Paired by index with serviceFields and with the first four entries of ChannelKinds(); reordering
// one side alone would store a code under the wrong kind of file.
const char* const kServiceCaptions[] = {"Codice servizio x SPESOMETRO", "Codice servizio x C.U.",
                                        "Codice servizio x Dati Fatture", "Codice servizio x Liq. IVA"};

// Each value is the position of a column in the data array and also the dbIndex compared in the
// price handler. cCount has to stay last, because loadGrid takes the width of the array from it.
enum Column { cSelected, cStatus, cFile, cTipoFile, cCodArt, cDescrizione, cPrz, cCf, cCodCli, cRagSoc, cQta, cData, cIdRec, cCount };

// The status is tested bit by bit and the first match gives the text: with both
// ChannelClientNotFound and ChannelServiceRegistered set, the client message wins. Whatever
// matches no bit, zero included, ends in the unrecognised-format text, so the caller tests for a
// nonzero status first.
QString rowProblem(int status) {
    if (status & ChannelClientNotFound) return QStringLiteral("Cliente non riconosciuto!");
    if (status & ChannelServiceNotAssociated) return QStringLiteral("Servizio non associato!");
    if (status & ChannelServiceRegistered) return QStringLiteral("Servizio già registrato!");
    return QStringLiteral("Formato file non riconosciuto!");
}

}  // namespace

// Builds both pages, connects the signals and calls Clear as the last step, because Clear writes
// to the fields, labels and grid and needs them all to exist.
frmImpEntratel::frmImpEntratel(QWidget* parent) : QWidget(parent), pages_(new forms::FormPages(this)) {
    setObjectName(QStringLiteral("frmImpEntratel"));
    setWindowTitle(kCaption);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages_->titleBand(kCaption));
    auto* body = new QHBoxLayout;
    body->addWidget(pages_->sideList());
    auto* right = new QVBoxLayout;

    auto* header = new QGridLayout;
    folderField = new QLineEdit(this);
    folderField->setObjectName(QStringLiteral("txtFolder"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    kindList = new QComboBox(this);
    kindList->setObjectName(QStringLiteral("cboKind"));
    // The kind is kept as the item's data and ShowData reads it back from there, so the text of an
    // entry can change without changing which kind is scanned.
    for (const ChannelKindInfo& kind : ChannelKinds()) kindList->addItem(kind.listEntry, int(kind.kind));
    dateField = new QLineEdit(this);
    forms::SetControlName(dateField, QStringLiteral("txt"), 2);
    dateField->setMaxLength(10);
    WatchImportField(folderField);
    WatchImportField(kindList);
    WatchImportField(dateField);
    // This check covers the moment the field is left; DataOK reads the date again before a scan or
    // an import.
    forms::CheckWhenLeft(dateField, [this] {
        int code = forms::FieldValid;
        forms::CheckField(dateField, forms::CheckDate, 10, false, code);
        return forms::ShowFieldError(code, QString(), dateField, forms::ValidateField);
    });
    header->addWidget(new QLabel(QStringLiteral("Cartella dei files da analizzare"), this), 0, 0);
    header->addWidget(folderField, 0, 1);
    header->addWidget(browse, 0, 2);
    header->addWidget(new QLabel(QStringLiteral("Tipologia file "), this), 1, 0);
    header->addWidget(kindList, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Data competenza"), this), 2, 0);
    header->addWidget(dateField, 2, 1);
    right->addLayout(header);

    pages_->addItem(1, QStringLiteral("  Importazione"));
    pages_->addItem(2, QStringLiteral("  Opzioni"));
    auto* importPage = new QVBoxLayout(pages_->page(1));
    excludeBox = new QCheckBox(QStringLiteral("Escludi files non riconosciuti"), pages_->page(1));
    auto* verify = new QPushButton(QStringLiteral("&Verifica"), pages_->page(1));
    verify->setObjectName(verify->text());
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(excludeBox);
    scanRow->addStretch();
    scanRow->addWidget(verify);
    importPage->addLayout(scanRow);
    grid = new DataGrid(pages_->page(1));
    grid->setObjectName(QStringLiteral("grd"));
    grid->setMinimumHeight(300);
    InitSGrid(*grid);
    AddImportColumn(*grid, "selected", "", 400, cSelected, AlignCentre, {}, true, false, GridType::Boolean);
    AddImportColumn(*grid, "status", "Status", 400, cStatus);
    AddImportColumn(*grid, "file", "File", 2200, cFile);
    AddImportColumn(*grid, "tipofile", "TipoFile", 1400, cTipoFile);
    AddImportColumn(*grid, "codart", "Cod.Servizio", 1000, cCodArt);
    AddImportColumn(*grid, "descrizione", "Descrizione", 2600, cDescrizione);
    AddImportColumn(*grid, "prz", "Prezzo", 800, cPrz, AlignRight, "#,0.00", true, false, GridType::Double);
    AddImportColumn(*grid, "cf", "Cod.Fiscale", 1800, cCf);
    AddImportColumn(*grid, "codcli", "Cod.Cliente", 1200, cCodCli, AlignLeft, {}, false, true);
    AddImportColumn(*grid, "ragsoc", "Cliente", 2800, cRagSoc);
    AddImportColumn(*grid, "qta", "Q.tà", 700, cQta, AlignRight, {}, false, false, GridType::Double);
    AddImportColumn(*grid, "data", "Data", 1100, cData, AlignLeft, "dd/mm/yyyy", false, false, GridType::Date);
    AddImportColumn(*grid, "idrec", "idrec", 1000, cIdRec, AlignLeft, {}, false, true);
    grid->applyColumnLayout();
    // Marks rows that cannot be imported; loadGrid gives this style to those with a nonzero
    // status.
    GridStyle& ko = grid->addStyle(QStringLiteral("ko"));
    ko.foreColor = QColor(Qt::red);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Puts an edited price into rows_ at once. The view row is first turned into a data row, since
    // a filter can make the two differ, and the range test drops signals for rows that rows_ does
    // not hold, as when Clear has just emptied it.
    connect(grid->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex&) {
        const int row = grid->rowDataIndex(topLeft.row());
        if (row < 0 || row >= int(rows_.size()) || grid->columnAt(topLeft.column()).dbIndex != cPrz) return;
        if (const std::optional<Decimal8> price =
                GridNumber(grid->arrayValue(row, cPrz), QStringLiteral("Prezzo non valido!"), kCaption))
            rows_[size_t(row)].prz = *price;
        // Runs after a refused entry too: rows_ still has the old price then, so the cell goes
        // back to it and the grid and rows_ agree again.
        grid->setArrayValue(row, cPrz, Value(rows_[size_t(row)].prz));
    });
    importPage->addWidget(grid, 1);

    auto* options = new QGridLayout(pages_->page(2));
    for (int i = 0; i < 4; ++i) {
        serviceFields[i] = new QLineEdit(pages_->page(2));
        // The fields get the numbers 1, 3, 4 and 5: index 0 takes 1 and the others take i + 2,
        // which steps over the 2 already used by the date field.
        forms::SetControlName(serviceFields[i], QStringLiteral("txt"), i == 0 ? 1 : i + 2);
        serviceFields[i]->setMaxLength(20);
        serviceNames[i] = new QLabel(pages_->page(2));
        options->addWidget(new QLabel(QString::fromLatin1(kServiceCaptions[i]), pages_->page(2)), i, 0);
        options->addWidget(serviceFields[i], i, 1);
        options->addWidget(serviceNames[i], i, 2);
        forms::CheckWhenLeft(serviceFields[i], [this, i] { return checkServiceField(i); });
        // The object name is copied when the watch is set up, so the field must have its name by
        // now. A choice from the list runs the same check as leaving the field.
        WatchImportField(serviceFields[i], [key = serviceFields[i]->objectName()] { return ServicesByKindList(key); },
                         [this, i] { checkServiceField(i); });
    }
    options->setRowStretch(4, 1);
    right->addWidget(pages_->stack(), 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* confirmButton = confirmButton_ = AddCommandButton(buttons, this, QStringLiteral("&Conferma"));
    QPushButton* clear = AddCommandButton(buttons, this, QStringLiteral("&Pulisci"));
    QPushButton* actions = AddCommandButton(buttons, this, QStringLiteral("&Azioni"));
    buttons->addStretch();
    QPushButton* exit = AddCommandButton(buttons, this, QStringLiteral("&Esci"));
    forms::LeavesFieldUnfinished(clear);
    forms::LeavesFieldUnfinished(exit);
    outer->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, [this] {
        // An empty result leaves the field with the folder it had.
        const QString folder = BrowseForFolder(this, QStringLiteral("Apri cartella files .DCM"));
        if (!folder.isEmpty()) folderField->setText(QDir::toNativeSeparators(folder));
    });
    connect(verify, &QPushButton::clicked, this, [this] {
        // ShowData uses the competence date without testing it, so DataOK has to come first.
        if (DataOK(0)) ShowData();
    });
    connect(confirmButton, &QPushButton::clicked, this, &frmImpEntratel::confirm);
    connect(clear, &QPushButton::clicked, this, &frmImpEntratel::Clear);
    connect(actions, &QPushButton::clicked, this, [this] {
        const QString key = ShowPopupMenu(QStringLiteral("grd2xls"), QStringLiteral("&Esporta su Excel..."),
                                          QStringLiteral("msexcel"));
        if (!key.isEmpty()) popupAction(key);
    });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(grid, &QWidget::customContextMenuRequested, this, &frmImpEntratel::showPopup);
    connect(pages_->sideList(), &QListWidget::itemClicked, this, [this] {
        if (folderField->text().isEmpty()) folderField->setFocus();
    });
    pages_->showItem(0);
    IsLoaded = true;
    Clear();
}

void frmImpEntratel::closeEvent(QCloseEvent* event) {
    IsLoaded = false;
    QWidget::closeEvent(event);
}

// F6 is consumed here to change page; other keys go on to the base class.
void frmImpEntratel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F6) {
        pages_->showNext();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmImpEntratel::setRightsLevel(const QString& level) { confirmButton_->setEnabled(host::LevelMayWrite(level)); }

// Returns the form to its starting state: no rows, the remembered folder and the service codes
// stored under ENTR. Codes typed on the second page but not saved are replaced by the stored ones,
// and without an open company the four fields become empty.
void frmImpEntratel::Clear() {
    dateField->clear();
    // Emptied before loadGrid, which copies whatever rows_ holds at that moment.
    rows_.clear();
    loadGrid();
    excludeBox->setChecked(true);
    kindList->setCurrentIndex(0);
    folderField->setText(SessionSetting(kSettingKey, kSettingItem));
    const std::optional<ServicesContext> context = OpenCompanyServices();
    for (int i = 0; i < 4; ++i) {
        serviceFields[i]->setText(context ? TableText(context->connection(), QStringLiteral("ENTR"),
                                                      ChannelKinds()[size_t(i)].serviceCode)
                                          : QString());
        // Setting the text from code is not the same as leaving the field, so the check is called
        // here to bring the label beside it in line with the new code.
        checkServiceField(i);
    }
    folderField->setFocus();
}

// Shared by leaving a field, choosing from the list, Clear and SalvaOpzioniImport, where a false
// answer stops the save.
bool frmImpEntratel::checkServiceField(int index) {
    return LookUpServiceField(serviceFields[index], serviceNames[index], kCaption);
}

// Parses the field at each call instead of keeping a copy, so the answer follows the text as it
// stands. No value means the entry is not a valid date, which DataOK reports.
std::optional<QDate> frmImpEntratel::competenceDate() const {
    return ReadDateEntry(dateField->text(), Today());
}

// Checks the date, the folder, the ticked rows and their prices, in that order. A bad date ends
// the check at once, while a bad folder is only noted in ok: in mode 1 the rows are still
// examined, so a second message about a row can follow before the refusal.
bool frmImpEntratel::DataOK(int mode) {
    const std::optional<QDate> date = competenceDate();
    if (!date) {
        ShowMessage(QStringLiteral("Data competenza: data non valida!"), kCaption, PromptIcon::Warning);
        dateField->setFocus();
        return false;
    }
    // Written back in the program's own form, so the user sees how the entry was understood and
    // the later reading in ShowData starts from that text.
    dateField->setText(DateEntryText(*date));
    bool ok = true;
    if (folderField->text().trimmed().isEmpty() || !QDir(folderField->text().trimmed()).exists()) {
        ShowMessage(QStringLiteral("E' necessario specificare una cartella di importazione valida!"), kCaption,
                    PromptIcon::Warning);
        ok = false;
    }
    if (mode == 0) return ok;
    // Brings the ticks over from the grid; without it the loop would judge those from the last
    // load.
    readGrid();
    int ticked = 0;
    int withoutPrice = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ChannelRow& row = rows_[i];
        if (!row.selected) continue;
        // One ticked row with a problem refuses the whole import, and the loop stops at the first.
        // The message counts from 1, so rows_[2] is reported as row 3.
        if (row.status != 0) {
            ShowMessage(QStringLiteral("Attenzione: Non è possibile importare la riga %1\n%2")
                            .arg(i + 1)
                            .arg(rowProblem(row.status)),
                        kCaption, PromptIcon::Warning);
            return false;
        }
        ++ticked;
        // Zero and negative prices both count as undefined. They do not block the import but need
        // a Yes below: with five rows ticked and two of them at zero, the question names 2.
        if (row.prz <= Decimal8()) ++withoutPrice;
    }
    if (!ok) return false;
    if (ticked == 0) {
        ShowMessage(QStringLiteral("E' necessario selezionare almento un elemento da importare!"), kCaption,
                    PromptIcon::Warning);
        return false;
    }
    if (withoutPrice > 0) {
        PromptRequest ask;
        ask.title = kCaption;
        ask.text = QStringLiteral("Attenzione: ci sono n. %1 servizi con prezzo unitario non definito!\n"
                                  "Proseguire comunque?\n(i servizi verranno importati a valore 'zero')")
                       .arg(withoutPrice);
        ask.icon = PromptIcon::Question;
        ask.buttons = PromptButtons::YesNo;
        // Escape counts as No, so dismissing the question does not start an import.
        ask.escapeAnswer = PromptAnswer::No;
        if (CurrentPrompter().ask(ask) != PromptAnswer::Yes) return false;
    }
    return true;
}

// Scans the folder and replaces rows_. DataOK(0) must have succeeded just before, because the date
// is read again here and used without a test.
void frmImpEntratel::ShowData() {
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return;
    grid->setEnabled(false);
    host::Host().StatusText(QStringLiteral("Lettura files in corso..."));
    // Saved before the scan, so the folder is remembered even when the scan fails.
    SaveSessionSetting(kSettingKey, kSettingItem, folderField->text().trimmed());
    ChannelScanRequest request;
    request.folder = folderField->text().trimmed();
    request.kind = ChannelKind(kindList->currentData().toInt());
    request.competence = *competenceDate();
    request.excludeUnrecognised = excludeBox->isChecked();
    // Errors are handled here so that the steps below still run: the grid is reloaded and enabled
    // again and the status text is cleared. A failed scan leaves rows_ empty, so rows of an
    // earlier folder are not taken for the result.
    try {
        rows_ = ScanChannelFolder(*context, request);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
        rows_.clear();
    }
    loadGrid();
    host::Host().StatusText(QString());
    grid->setEnabled(true);
}

void frmImpEntratel::loadGrid() {
    ValueGrid data(cCount, int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const ChannelRow& row = rows_[size_t(r)];
        data.at(cSelected, r) = Value(row.selected);
        data.at(cStatus, r) = Value(row.status);
        data.at(cFile, r) = Value(row.file);
        data.at(cTipoFile, r) = Value(row.tipoFile);
        data.at(cCodArt, r) = Value(row.codArt);
        data.at(cDescrizione, r) = Value(row.descrizione);
        data.at(cPrz, r) = Value(row.prz);
        data.at(cCf, r) = Value(row.cf);
        data.at(cCodCli, r) = Value(row.codCli);
        data.at(cRagSoc, r) = Value(row.ragSoc);
        data.at(cQta, r) = Value(row.qta);
        data.at(cData, r) = Value(row.data);
        data.at(cIdRec, r) = Value(row.idRec);
    }
    // The styles follow the data because they are set by row number in the array just loaded.
    grid->setDataArray(data);
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[size_t(r)].status != 0) grid->setRowStyle(r, QStringLiteral("ko"));
}

// Closes a cell still being edited first, so that its value counts. Just the ticks are copied,
// since prices are already in rows_ through the dataChanged handler and the other columns are not
// read back.
void frmImpEntratel::readGrid() {
    grid->commitCellEditor();
    for (int r = 0; r < int(rows_.size()); ++r) rows_[size_t(r)].selected = grid->arrayValue(r, cSelected).toBool();
}

// Answers true when the import ended without an exception, even if it inserted nothing, and
// confirm then clears the form. Missing rights, no open company, a No or an error give false and
// leave the rows on screen.
bool frmImpEntratel::SaveData() {
    if (!host::CheckMayWrite(kRightsKey, kCaption)) return false;
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return false;
    if (!AskYesNo(QStringLiteral("Procedere con l'importazione dei servizi selezionati?"), kCaption)) {
        ShowMessage(QStringLiteral("Sono stati inseriti 0 servizi in 'Gestione servizi'."), kCaption);
        return false;
    }
    readGrid();
    ChannelImportResult result;
    bool ran = true;
    try {
        // ImportChannelRows is given the context but no rows, so the ticks and prices have to be
        // stored by this call before it runs.
        SaveChannelChoices(*context, rows_);
        result = ImportChannelRows(*context);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Salvataggio "));
        ran = false;
    }
    // Lines are added just for counts above zero: 5 inserted, 2 skipped and no inactive client
    // make a message of two lines.
    QString text = QStringLiteral("Sono stati inseriti %1 servizi in 'Gestione servizi'.").arg(result.inserted);
    if (result.skipped > 0)
        text += QStringLiteral("\n%1 servizi erano già registrati e non sono stati ripetuti.").arg(result.skipped);
    if (result.inactiveClients > 0)
        text += QStringLiteral("\n%1 servizi non sono stati inseriti: il cliente non risulta più attivo in anagrafica.")
                    .arg(result.inactiveClients);
    ShowMessage(text, kCaption);
    return ran;
}

// Saves the four codes in the Tabelle rows of category ENTR, where Clear reads them. All four
// fields must pass their check before the first write, so one bad code stops the save with nothing
// changed.
void frmImpEntratel::SalvaOpzioniImport() {
    if (!host::CheckMayWrite(kRightsKey, kCaption)) return;
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return;
    for (int i = 0; i < 4; ++i)
        if (!checkServiceField(i)) return;
    db::Connection& c = context->connection();
    try {
        // The four codes share one transaction with a single commit after the loop, so an error on
        // the third does not leave the first two stored alone.
        db::Transaction t = c.transaction();
        // Desc is a reserved word in SQL, so the dialect has to quote it as a column name.
        const QString desc = c.dialect().identifier(QStringLiteral("Desc"));
        for (int i = 0; i < 4; ++i) {
            const ChannelKindInfo& kind = ChannelKinds()[size_t(i)];
            const Value code(serviceFields[i]->text());
            // An update that touches no row means the kind has no entry yet, and the insert then
            // creates it with its description. An existing entry gets a new str1 and keeps its
            // description.
            if (c.execute(QStringLiteral("UPDATE Tabelle SET str1 = ? WHERE Cat = 'ENTR' AND Cod = ?"),
                          {code, Value(kind.serviceCode)}) == 0)
                c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, str1) VALUES ('ENTR', ?, ?, ?)").arg(desc),
                          {Value(kind.serviceCode), Value(kind.serviceCodeDescription), code});
        }
        t.commit();
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Salvataggio "));
        return;
    }
    ShowMessage(QStringLiteral("Salvataggio effettuato!"), kCaption);
}

// The same button serves both pages. DataOK, SaveData and Clear are chained so that a refusal or a
// failure keeps the rows and ticks for another try.
void frmImpEntratel::confirm() {
    if (pages_->shownPage() == 2) {
        SalvaOpzioniImport();
        return;
    }
    if (DataOK(1) && SaveData()) Clear();
}

// Export is done here, client commands go to the host, and other keys go to the shared PopupAction
// for the current column, or the first when none is current. The test on the column count comes
// before columnAt is called.
bool frmImpEntratel::popupAction(const QString& key) {
    if (key == QLatin1String("grd2xls")) {
        ExportGrid(*grid, windowTitle());
        return true;
    }
    if (key.startsWith(QLatin1String("archivi\\clienti\\"))) return host::Host().RunCommand(key);
    QString filters;
    const int column = std::max(0, grid->currentColumnIndex());
    return grid->columnCount() > 0 && PopupAction(key, *grid, grid->columnAt(column).key, QString(), filters, this);
}

// The client code of the current row, or of the first when none is current, becomes the tail of
// the menu key: C001 gives archivi\clienti\C001, which popupAction recognises by its prefix.
void frmImpEntratel::showPopup(const QPoint&) {
    if (grid->dataRowCount() == 0) return;
    const QString client = grid->arrayValue(grid->rowDataIndex(std::max(0, grid->currentRowIndex())), cCodCli).toText();
    const QString key = ShowPopupMenu(QStringLiteral("archivi\\clienti\\") + client,
                                      QStringLiteral("Anagrafica cliente..."), QStringLiteral("cli"), {}, true, true);
    if (!key.isEmpty()) popupAction(key);
}

}  // namespace velmarp::services
