/*
 * Changes the price lists of the ticked clients by a percentage, optionally for one service code.
 * ShowData empties the form and loads the clients into the grid; the user ticks rows one by one or
 * through SelezionaTutti. Confirm runs DataOK and SaveData, which gathers the ticks and fields
 * into a PriceListUpdate, counts what would change, asks, and then writes. After a successful
 * update the grid is loaded again.
 */
#include "windows/frmListiniUpd.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "browse/BrowseSql.h"
#include "catalogue/PriceListUpdate.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ClearForm.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FormControls.h"
#include "forms/FieldListOpener.h"
#include "forms/KeyString.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "menus/PopupMenus.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"
#include "windows/WindowOpening.h"

namespace velmarp::registries {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Aggiornamento listini");
// The two captions double as the state of the button: SelezionaTutti compares its text with this
// constant to decide whether to tick or untick. A caption set from any other string would break
// the toggle.
const QString kSelectAll = QStringLiteral("&Seleziona tutti");
const QString kUnselectAll = QStringLiteral("&Deseleziona tutti");

// Percentage and decimals have no check here because checkFieldRules parses them. The service code
// may stay empty, and when typed it is looked up among the articles.
FieldTable updateFields() {
    return {
        FieldSpec("txt(0)", "Aggiorna il valore di listino con un aumento % del ").formatted(kUpdatePercentFormat),
        FieldSpec("txt(1)", "Arrotonda i valori a               decimali"),
        FieldSpec("txt(2)", "Limita l'aggiornamento al seguente codice servizio")
            .checked(CheckText, 30)
            .formatted(">")
            .lookedUp("SELECT CodArt, Descrizione FROM Articoli WHERE CodArt = ?", "CodArt,Descrizione", "txt(2),pnl(2)")
            .listed("SELECT CodArt AS Codice, Descrizione FROM Articoli", "Codice", {}, "Servizi", "Codice"),
        PanelField("pnl(2)"),
    };
}

}  // namespace

frmListiniUpd::frmListiniUpd(db::Connection& company, QWidget* parent)
    : FieldTableForm(updateFields(), parent), company_(company) {
    setObjectName(QStringLiteral("frmListiniUpd"));
    setWindowTitle(kTitle);
    buildWindow();
}

QPushButton* frmListiniUpd::button(const QString& name) { return findChild<QPushButton*>(name); }

void frmListiniUpd::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    grd_ = new DataGrid(this);
    SetControlName(grd_, QStringLiteral("grd"));
    InitSGrid(*grd_);
    // The keys matter beyond the display: tickedClients, SelezionaTutti and the popup menu find
    // the columns "selected" and "codcli" by these names.
    AddGridColumn(*grd_, "selected", "Aggiorna", 800, AlignCentre, {}, false, true, false, EditCheckBox, GridType::Boolean);
    AddGridColumn(*grd_, "codcli", "Cliente", 1000, AlignLeft, {}, true);
    AddGridColumn(*grd_, "ragsoc", "Denominazione", 3000, AlignLeft, {}, true);
    AddGridColumn(*grd_, "tipologia", "Tipologia", 1800, AlignLeft, {}, true);
    AddGridColumn(*grd_, "cmcllistinoadhoc", "Listino pers.", 1200, AlignCentre, {}, true, true, false, EditCheckBox,
                  GridType::Boolean);
    AddGridColumn(*grd_, "vocilistino", "Voci listino", 1200, AlignRight, "#0", true);
    AddGridColumn(*grd_, "lastupdate", "Ultimo aggiornamento", 2000, AlignLeft, "dd/mm/yyyy hh:nn", true);
    // Qt emits customContextMenuRequested under this policy alone; without it the menu below would
    // not open.
    grd_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grd_, &QWidget::customContextMenuRequested, this, [this] { MenuGrigliaAggiornamento(); });
    outer->addWidget(grd_, 1);

    auto* frame = new QGroupBox(QStringLiteral("Aggiornamento valori"), this);
    auto* fields = new QGridLayout(frame);
    addFields({"txt(0)", "txt(1)", "txt(2)|pnl(2)"}, QString(), frame, fields);
    outer->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = NamedButton(QStringLiteral("&Conferma"), QStringLiteral("cmd"), 0, this, true);
    QPushButton* clear = NamedButton(QStringLiteral("&Pulisci"), QStringLiteral("cmd"), 1, this, false);
    QPushButton* all = NamedButton(kSelectAll, QStringLiteral("cmd"), 2, this, false);
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    for (QPushButton* b : {ok, clear, all}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(clear, &QPushButton::clicked, this, [this] { ShowData(); });
    connect(all, &QPushButton::clicked, this, [this] { SelezionaTutti(); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    watchFields();
    resize(1000, 600);
}

// The clients are loaded when ShowOrBringForward returns true; otherwise the ticks and values
// already on screen are kept.
void frmListiniUpd::Init() {
    if (!ShowOrBringForward(*this)) return;
    ShowData();
}

void frmListiniUpd::Clear() {
    setLoading(true);
    ClearForm(this);
    grd_->clearFilters();
    // An array with all the columns and no rows, so the grid is empty but keeps its layout.
    grd_->setDataArray(ValueGrid(grd_->columnCount(), 0));
    // The starting values change no price by themselves, and the 2 lies within the 0 to 8 decimals
    // the check accepts.
    setText(QStringLiteral("txt(0)"), QStringLiteral("0"));
    setText(QStringLiteral("txt(1)"), QStringLiteral("2"));
    // The caption has to go back together with the rows, or the first press after a reload would
    // untick instead of tick.
    button(QStringLiteral("cmd(2)"))->setText(kSelectAll);
    setLoading(false);
}

void frmListiniUpd::ShowData() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Clear();
    // A failed read is reported and leaves the emptied grid; the wait cursor is restored on both
    // paths because that happens after the handler.
    try {
        db::Recordset clients = OpenPriceListClients(company_);
        LoadGrid(*grd_, clients);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
    }
    QApplication::restoreOverrideCursor();
    setLoading(true);
    grd_->setFocus(Qt::OtherFocusReason);
    setLoading(false);
}

void frmListiniUpd::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    const QString value = DisplayText(ControlValue(control));
    // At -100 a price of 50 comes down to 0, and anything lower would make it negative, hence the
    // limit. The parser returning no value covers both unreadable text and a number out of range.
    if (field.key == QLatin1String("txt(0)") && !ParseUpdatePercent(value)) {
        errorCode = FieldOwnMessage;
        message = QStringLiteral("Indicare una percentuale numerica non inferiore a -100.");
    } else if (field.key == QLatin1String("txt(1)") && !ParseUpdateDecimals(value)) {
        errorCode = FieldOwnMessage;
        message = QStringLiteral("Indicare un numero intero di decimali da 0 a 8.");
    }
}

bool frmListiniUpd::DataOK() { return validateAll(); }

QStringList frmListiniUpd::tickedClients() {
    // A tick just made may still be pending in the row being edited; committing it first puts it
    // into the data read below.
    GridCommitRow(*grd_);
    QStringList clients;
    const int selected = GridColumnIndex(*grd_, QStringLiteral("selected"));
    const int code = GridColumnIndex(*grd_, QStringLiteral("codcli"));
    // Goes through the data array, not the displayed rows, so a ticked client counts even while a
    // filter hides it. The grid column is turned into its array position through dbIndex, since
    // the two need not be equal.
    for (int r = 0; r < grd_->dataRowCount(); ++r)
        if (grd_->arrayValue(r, grd_->columnAt(selected).dbIndex).toBool())
            clients << grd_->arrayValue(r, grd_->columnAt(code).dbIndex).toText();
    return clients;
}

bool frmListiniUpd::SaveData() {
    const QString title = QStringLiteral("Salvataggio dati");
    // Every row it changes is a client's own price list: the clients' key must allow writing too.
    if (!CheckSaveRight(QStringLiteral("zaru\\updlistini"), title) ||
        !CheckSaveRight(QStringLiteral("archivi\\clienti"), title))
        return false;
    PriceListUpdate update;
    update.clients = tickedClients();
    // DataOK has already accepted both texts when the call comes from Confirm. The fallbacks serve
    // a direct call, and the 2 is the same default Clear sets.
    update.percent = ParseUpdatePercent(text(QStringLiteral("txt(0)"))).value_or(Decimal8());
    update.decimals = ParseUpdateDecimals(text(QStringLiteral("txt(1)"))).value_or(2);
    update.service = text(QStringLiteral("txt(2)")).trimmed().toUpper();
    PriceListChanges changes;
    try {
        // Counting comes before the question so that it can name the lists and rows concerned; the
        // update itself starts after a Yes.
        changes = CountPriceListChanges(company_, update);
    } catch (const std::exception& e) {
        MngError(e, title);
        return false;
    }
    if (!AskYesNo(PriceListUpdateQuestion(update.percent, changes.lists, changes.rows), kTitle)) return false;
    // The ticks cannot be changed while the update is running.
    grd_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    host::Host().StatusText(QStringLiteral("Aggiornamento in corso..."));
    const std::optional<long long> done = UpdatePriceLists(company_, update, host::Host().Session().UserName);
    host::Host().StatusText(QString());
    QApplication::restoreOverrideCursor();
    grd_->setEnabled(true);
    // Tested after status text, cursor and grid are restored, so a failed update does not leave
    // the window disabled.
    if (!done) return false;
    ShowMessage(QStringLiteral("Sono state aggiornate %1 voci di listino.").arg(*done), kTitle);
    return true;
}

// The reload clears the ticks and sets the percentage back to 0, so pressing the button again does
// not apply the same change twice.
bool frmListiniUpd::Confirm() {
    if (!DataOK() || !SaveData()) return false;
    ShowData();
    return true;
}

void frmListiniUpd::SelezionaTutti() {
    QPushButton* all = button(QStringLiteral("cmd(2)"));
    const bool tick = all->text() == kSelectAll;
    all->setText(tick ? kUnselectAll : kSelectAll);
    // Hidden rows keep the tick they had, so with a filter on the button acts on the visible
    // clients.
    for (int r = 0; r < grd_->displayRowCount(); ++r)
        if (!grd_->isRowHidden(r)) SetGridValue(*grd_, r, QStringLiteral("selected"), Value(tick));
    grd_->refreshAll();
}

// Keys and captions are parallel lists separated by semicolons and must keep the same number of
// entries. With rows present the client's code ends the last key, so C01 gives
// archivi\clienti\C01; an empty grid offers the copy entry alone.
void frmListiniUpd::MenuGrigliaAggiornamento() {
    const bool rows = grd_->displayRowCount() > 0;
    // Without a current row the index can be negative; the first row is then used, and the column
    // below is treated the same way.
    const int row = qMax(0, grd_->currentRowIndex());
    const QString client = rows ? GridValue(*grd_, row, QStringLiteral("codcli")).toText() : QString();
    const QString key = ShowPopupMenu(rows ? QStringLiteral("pop\\copy;-;archivi\\clienti\\") + client
                                           : QStringLiteral("pop\\copy"),
                                      rows ? QStringLiteral("&Copia...;-;Anagrafica cliente...") : QStringLiteral("&Copia..."),
                                      {}, {}, rows, false);
    if (key.isEmpty()) return;
    const int column = qMax(0, grd_->currentColumnIndex());
    QString filters;
    // Actions on the grid itself, such as copying, end here; a key PopupAction does not handle
    // goes to the host as a command.
    if (PopupAction(key, *grd_, grd_->columnAt(column).key, PopupSelectedText(), filters, this)) return;
    host::Host().RunCommand(key);
}

}  // namespace velmarp::registries
