/*
 * Runs the register window: a party's services on one page, with an editor below the grid, and its
 * documents and receipts on the other. build makes the widgets, Init puts the window in its
 * opening state, and showAsked moves it to the party and service wanted. ShowData is the reading
 * path: it keeps the filters aside, clears, puts them back and fills the grids from list_ and
 * account_. Fields are reached by text keys, filling_ marks changes made by the code itself, and
 * applyRights, which only switches buttons off, must follow the code that enables them.
 */
#include "register/frmServizi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "db/TypedValue.h"
#include "errors/ErrorReporter.h"
#include "dialogs/frmFind.h"
#include "forms/FieldError.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/RecordPrimitives.h"
#include "editor/EditorRules.h"
#include "forms/CheckField.h"
#include "forms/ControlValue.h"
#include "forms/FieldLooks.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "imports/ImportWindowParts.h"
#include "menus/ImageList.h"
#include "menus/PopupHost.h"
#include "records/Recurrence.h"
#include "records/ServiceStates.h"
#include "register/RegisterFields.h"
#include "text/ValueFormat.h"
#include "text/TypedEntry.h"
#include "forms/FieldFinishing.h"

namespace velmarp::services {

using forms::FieldSpec;

namespace {

// The one register window that OpenServicesRegister reuses. A QPointer turns null by itself when
// the window is destroyed, so a closed and deleted window is not taken for an open one.
QPointer<frmServizi> theWindow;

const QString kCaption = QStringLiteral("Gestione servizi");
const QString kShowTitle = QStringLiteral("Visualizzazione dati");
const QString kServicesHint =
    QStringLiteral("Inserire un nuovo servizio effettuato oppure cliccare su un servizio esistente per modificarlo");
const QString kAccountHint =
    QStringLiteral("Selezionare uno o più documenti in griglia e fare click con il tasto destro del mouse...");

// The values are column indexes of the arrays handed to the grids, not places on the screen.
// sCount and aCount give the arrays their width, so a new column goes before them and needs both
// an addColumn call and a line in the loader that fills it.
enum ServiceColumn { sSelected, sID, sData, sCodArt, sDes, sRif, sUM, sQta, sPrz, sTotImp, sIva, sDesStato,
                     sDesSospeso, sRicorrente, sNote, sStato, sSospeso, sCount };
enum AccountColumn { aID, aTipoInfo, aDescrizione, aStato, aStatoDes, aData, aDare, aAvere, aResiduo, aRiferimento,
                     aNote, aRifEsercizio, aRifNumReg, aIDFattura, aCount };

// Takes `hidden` and `editable`, while AddGridColumn takes visible and read-only, hence the two
// negations. A Boolean column gets a check box as its editor.
void addColumn(DataGrid& grid, const QString& key, const QString& caption, int width, int dbIndex, int alignment,
               const QString& format = {}, bool hidden = false, bool wrap = false, int valueType = 0,
               bool editable = false) {
    AddGridColumn(grid, key, caption, width, alignment, format, !editable, !hidden, wrap,
                  valueType == GridType::Boolean ? EditCheckBox : 0, valueType);
    // Ties the column to its place in the data array. Without it the grid column and the enum
    // value used by the loaders would have no link.
    grid.column(key)->dbIndex = dbIndex;
}

}  // namespace

frmServizi::frmServizi(QWidget* parent) : forms::FieldTableForm(RegisterFieldTable(), parent) {
    setObjectName(QStringLiteral("frmServizi"));
    build();
    // The register shows the services of one party: they are written and deleted under it only.
    setKeyFields({QStringLiteral("cbotipo"), QStringLiteral("txt(0)")});
}

void frmServizi::finishKeyField(QWidget*) {
    // The type and the code name the party together: the code's check reads both.
    Validate(forms::ValidateField, control(QStringLiteral("txt(0)")));
}

QPushButton* frmServizi::button(const QString& key) { return findChild<QPushButton*>(key); }
QComboBox* frmServizi::combo(const QString& key) { return qobject_cast<QComboBox*>(control(key)); }
QCheckBox* frmServizi::check(const QString& key) { return qobject_cast<QCheckBox*>(control(key)); }
// Only the first letter counts, so the type is "C" or "F" as filled in build.
QString frmServizi::partyType() { return combo(QStringLiteral("cbotipo"))->currentText().left(1); }
QString frmServizi::partyCode() { return text(QStringLiteral("txt(0)")).trimmed().toUpper(); }
// A widget on a page that is not in front is not visible, yet not hidden either. The second test
// keeps the editor counted as shown while the account page is open; only an explicit hide makes
// this false.
bool frmServizi::editorShown() const { return editor_->isVisible() || !editor_->isHidden(); }

QDate frmServizi::dateOf(const QString& key) {
    return TypedDate(text(key));
}

// An invalid date empties the field. ShowData depends on this: an open end of the period, read
// with dateOf and written back here, stays open.
void frmServizi::setDate(const QString& key, const QDate& date) {
    setText(key, date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

// Empty when the company's services cannot be opened. Callers then leave without a message of
// their own and keep what is on show.
std::optional<documents::DocumentContext> frmServizi::context() {
    const std::optional<ServicesContext> c = OpenCompanyServices();
    if (!c) return std::nullopt;
    return c->documents;
}

void frmServizi::build() {
    setWindowTitle(kCaption);
    auto* outer = new QVBoxLayout(this);

    auto* header = new QGridLayout;
    addFields({"cbotipo|txt(0)|pnl(0)", "pnl(8)|chk(1)"}, QStringLiteral("Servizio"), this, header);
    auto* lookup = new QToolButton(this);
    lookup->setObjectName(QStringLiteral("cmdLookup"));
    lookup->setText(QStringLiteral("..."));
    header->addWidget(lookup, 0, header->columnCount());
    connect(lookup, &QToolButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(0)"))); });
    outer->addLayout(header);
    // Fields that are never seen but are written by key, like the visible ones: Clear empties the
    // three of them and loadParty puts the party's VAT code in pnl(4).
    for (const char* key : {"pnl(1)", "pnl(4)", "pnl(5)"}) {
        auto* hidden = new QLineEdit(this);
        hidden->setObjectName(QString::fromLatin1(key));
        hidden->hide();
    }
    // Display only: loadParty ticks it from the party's own price list flag.
    check(QStringLiteral("chk(1)"))->setEnabled(false);
    // The caption of the party code opens the party's registry.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QLatin1String("Cliente")) partyLabel_ = label;
    // The label is found by its caption, so renaming "Cliente" in the field table would leave
    // partyLabel_ null and the click on it dead; eventFilter does the rest.
    if (partyLabel_) {
        partyLabel_->setCursor(Qt::PointingHandCursor);
        partyLabel_->installEventFilter(this);
    }

    tabs_ = new QTabWidget(this);
    tabs_->addTab(buildServicesPage(), QStringLiteral("Registrazione servizi"));
    tabs_->addTab(buildAccountPage(), QStringLiteral("Situazione documenti e incassi"));
    tabs_->setTabToolTip(0, kServicesHint);
    tabs_->setTabToolTip(1, kAccountHint);
    // Connected after both pages are in: QTabWidget emits currentChanged when the first page is
    // added, and at that moment cmd(4), which the handler enables, does not exist yet.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!pageShown(index)) {
            ShowMessage(host::OperationDeniedText(host::RegisterPageKey(host::RegisterPageOfView(index)),
                                                  QStringLiteral("view")),
                        kCaption, PromptIcon::Warning);
            // There are two pages, so 1 - index is the other one: a refused page 1 goes back to 0.
            // The blocker keeps this step from entering the handler again, which is why
            // applyRights is called here by hand.
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(1 - index);
            applyRights();
            return;
        }
        host::Host().Hint(index == 0 ? kServicesHint : kAccountHint);
        // Printing the services needs a party, the account page does not ask for one here. This
        // comes before applyRights, which can take the button away again but not give it back.
        button(QStringLiteral("cmd(4)"))->setEnabled(!partyCode().isEmpty() || index == 1);
        applyRights();
    });
    outer->addWidget(tabs_, 1);

    auto* bottom = new QHBoxLayout;
    const auto add = [&](const char* key, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(key));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    QPushButton* clear = add("cmd(1)", QStringLiteral("&Pulisci"));
    forms::LeavesFieldUnfinished(clear);
    connect(clear, &QPushButton::clicked, this, [this] {
        if (!dropTypedServiceAsked()) return;
        combo(QStringLiteral("cbotipo"))->setCurrentIndex(TipoAnag == QLatin1String("F") ? 1 : 0);
        // Emptied here because Clear leaves the party code alone: ShowData calls Clear too, and
        // that path must be able to keep the party.
        setText(QStringLiteral("txt(0)"), QString());
        Clear(0);
        control(QStringLiteral("txt(0)"))->setFocus();
    });
    connect(add("cmd(4)", QStringLiteral("&Stampa")), &QPushButton::clicked, this, &frmServizi::PrintData);
    const char* moves[] = {"cmdMove(0)", "cmdMove(1)", "cmdMove(2)", "cmdMove(3)"};
    const QString arrows[] = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    for (int i = 0; i < 4; ++i)
        connect(add(moves[i], arrows[i]), &QPushButton::clicked, this, [this, i] { moveTo(i); });
    bottom->addStretch(1);
    connect(add("cmd(6)", QStringLiteral("Sele&ziona tutti")), &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(add("cmd(7)", QStringLiteral("Deseleziona &tutti")), &QPushButton::clicked, this,
            [this] { tickAll(false); });
    connect(add("cmd(5)", QStringLiteral("&Importa")), &QPushButton::clicked, this, &frmServizi::importPicked);
    QPushButton* quit = add("cmd(99)", QStringLiteral("&Esci"));
    forms::LeavesFieldUnfinished(quit);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // These three serve picking services for another window. Init shows them when mode_ is 1.
    for (const char* key : {"cmd(5)", "cmd(6)", "cmd(7)"}) button(QString::fromLatin1(key))->hide();
    outer->addLayout(bottom);

    // The lists of the header and the editor.
    combo(QStringLiteral("cbotipo"))->addItems({QStringLiteral("C"), QStringLiteral("F")});
    combo(QStringLiteral("cbo(2)"))->addItems({QStringLiteral("0: Onorario"), QStringLiteral("1: Spesa/Anticipo")});
    combo(QStringLiteral("cbo(0)"))->addItems({QStringLiteral("0: (Nuovo)"), QStringLiteral("10: Fatturato")});
    for (const RecurrenceChoice& r : RecurrenceChoices()) combo(QStringLiteral("cbo(1)"))->addItem(r.caption);
    // `activated` comes from the user's choice and not from setCurrentIndex, so loading a record
    // does not pass here. The first entry stands for no recurrence, and txt(8) is then emptied and
    // locked, so no number is left over from an earlier choice.
    connect(combo(QStringLiteral("cbo(1)")), &QComboBox::activated, this, [this] {
        const bool once = combo(QStringLiteral("cbo(1)"))->currentIndex() == 0;
        if (once) setText(QStringLiteral("txt(8)"), QString());
        forms::SetLocked(control(QStringLiteral("txt(8)")), once);
    });
    connect(combo(QStringLiteral("cbo(2)")), &QComboBox::activated, this, [this](int kind) {
        // With a catalogue code typed, the VAT code is not touched. Without one it follows the
        // kind: 1 takes the expense default, any other the fee default, both read by Init into
        // feeDefaults_. The Lookup afterwards makes the new code go through the field's own
        // search, as setText alone would only change the text.
        if (!text(QStringLiteral("txt(2)")).trimmed().isEmpty()) return;
        setText(QStringLiteral("txt(13)"), kind == 1 ? feeDefaults_.expenseVatCode : feeDefaults_.feeVatCode);
        int code = 0;
        Lookup(control(QStringLiteral("txt(13)")), code);
    });
    // `textChanged` fires for text set by the code as well, so the locks on txt(9) and txt(10)
    // also follow a unit that was loaded or cleared. "hr" unlocks both, since IsHourUnit ignores
    // case; an empty unit or any other locks them.
    connect(qobject_cast<QLineEdit*>(control(QStringLiteral("txt(4)"))), &QLineEdit::textChanged, this,
            [this](const QString& unit) {
                const bool hours = IsHourUnit(unit);
                forms::SetLocked(control(QStringLiteral("txt(9)")), !hours);
                forms::SetLocked(control(QStringLiteral("txt(10)")), !hours);
            });
    connect(combo(QStringLiteral("cbotipo")), &QComboBox::currentTextChanged, this, [this] {
        navigation_.clear();  // reopened for the new type at the next move
    });
    watchFields();
    resize(1280, 700);
}

QWidget* frmServizi::buildServicesPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* filters = new QGridLayout;
    addFields({"txt(11)|txt(12)|pnl(2)|pnl(6)"}, QStringLiteral("Servizio"), page, filters);
    exclude_ = new QCheckBox(QStringLiteral("Escludi fatturati"), page);
    exclude_->setObjectName(QStringLiteral("chkExclude"));
    filters->addWidget(exclude_, 0, filters->columnCount());
    // `clicked` is not emitted by setChecked, so ShowData and Init can set the box without
    // starting another read.
    connect(exclude_, &QCheckBox::clicked, this, [this](bool ticked) {
        if (filling_) return;
        // The list read again empties the editor: a service half typed goes only when the user says so.
        if (!dropTypedServiceAsked()) {
            const QSignalBlocker quiet(exclude_);
            // Qt has already changed the box when the click arrives. When the user keeps the typed
            // service, the old tick is put back, so the box goes on telling what the list really
            // holds.
            exclude_->setChecked(!ticked);
            return;
        }
        ShowData(QStringLiteral("ALL"));
    });
    layout->addLayout(filters);

    grd_ = new DataGrid(page);
    grd_->setObjectName(QStringLiteral("grd"));
    defineServicesGrid();
    layout->addWidget(grd_, 1);
    connect(grd_, &QAbstractItemView::doubleClicked, this, [this] { LoadCurrentService(); });
    grd_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grd_, &QWidget::customContextMenuRequested, this, [this] { showGridPopup(0); });
    connect(grd_, &DataGrid::gridKeyDown, this, [this](int& key, int) {
        if (key == 114) {  // F3
            FindInGridColumn(*grd_);
            key = 0;
        }
    });

    editor_ = new QGroupBox(QStringLiteral("Servizio"), page);
    editor_->setObjectName(QStringLiteral("pag(1)"));
    auto* fields = new QGridLayout(editor_);
    addFields({"txt(1)|txt(2)|cbo(2)|cbo(0)", "txt(3)|txt(24)", "txt(4)|txt(9)|txt(10)|txt(5)|txt(6)|txt(13)",
               "txt(7)|chk(0)", "cbo(1)|txt(8)"},
              QStringLiteral("Servizio"), editor_, fields);
    // Values the editor carries with a service but does not show. Clear empties them by key
    // together with the visible fields, so that none passes from one party to the next.
    for (const char* key : {"txtAliquota", "txtID", "txtRifEsercizio", "txtRifNumero", "txtRifNumRiga"}) {
        auto* hidden = new QLineEdit(editor_);
        hidden->setObjectName(QString::fromLatin1(key));
        hidden->hide();
    }
    auto* buttons = new QHBoxLayout;
    const auto add = [&](const char* key, const QString& caption) {
        auto* b = new QPushButton(caption, editor_);
        b->setObjectName(QString::fromLatin1(key));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(add("cmd(0)", QStringLiteral("&Conferma")), &QPushButton::clicked, this, &frmServizi::Conferma);
    QPushButton* fresh = add("cmd(2)", QStringLiteral("&Nuovo"));
    forms::LeavesFieldUnfinished(fresh);
    connect(fresh, &QPushButton::clicked, this, [this] {
        if (dropTypedServiceAsked()) Clear(1);
    });
    connect(add("cmd(3)", QStringLiteral("E&limina")), &QPushButton::clicked, this, [this] {
        // The list is read again only after a successful delete; on failure the grid and the
        // editor stay as they were, so the user can try again.
        if (Delete(0)) {
            ShowData(QStringLiteral("SERVIZI"));
            Clear(1);
        }
    });
    buttons->addStretch(1);
    // The row number is taken after addFields, so the buttons land below the last row of fields
    // and span them all. Taken earlier, it would put them over the fields.
    fields->addLayout(buttons, fields->rowCount(), 0, 1, fields->columnCount());
    layout->addWidget(editor_);
    return page;
}

QWidget* frmServizi::buildAccountPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* filters = new QGridLayout;
    addFields({"chk(2)|txt(25)|txt(26)|chk(3)"}, QStringLiteral("Servizio"), page, filters);
    layout->addLayout(filters);
    // This box locks and unlocks the two dates and does nothing more; unlike chk(3) below it does
    // not read the account again.
    connect(check(QStringLiteral("chk(2)")), &QCheckBox::clicked, this, [this](bool on) {
        forms::SetLocked(control(QStringLiteral("txt(25)")), !on);
        forms::SetLocked(control(QStringLiteral("txt(26)")), !on);
    });
    connect(check(QStringLiteral("chk(3)")), &QCheckBox::clicked, this, [this] {
        if (!filling_) ShowData(QStringLiteral("INCASSI"));
    });
    grdP_ = new DataGrid(page);
    grdP_->setObjectName(QStringLiteral("grdP"));
    // Several rows can be selected at once, as the hint of this page promises for the right-click
    // menu.
    grdP_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    defineAccountGrid();
    grdP_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdP_, &QWidget::customContextMenuRequested, this, [this] { showGridPopup(1); });
    layout->addWidget(grdP_, 1);
    return page;
}

// ID, Stato and Sospeso are hidden columns that carry raw values beside the readable DesStato and
// DesSospeso. tickAll and importPicked read them from the array by their enum index, so they must
// stay even though nobody sees them.
void frmServizi::defineServicesGrid() {
    DataGrid& g = *grd_;
    InitSGrid(g);
    const QString money = host::Host().Context().FormatoValuta;
    addColumn(g, "Selected", "", 500, sSelected, AlignCentre, {}, mode_ != 1, false, GridType::Boolean, true);
    addColumn(g, "ID", "ID", 500, sID, AlignLeft, {}, true);
    addColumn(g, "Data", "Data", 1100, sData, AlignLeft, "dd/mm/yyyy", false, false, GridType::Date);
    addColumn(g, "CodArt", "Codice", 1000, sCodArt, AlignLeft);
    addColumn(g, "Des", "Descrizione", 5000, sDes, AlignLeft, {}, false, true);
    addColumn(g, "Riferimento", "Rif.", 800, sRif, AlignLeft);
    addColumn(g, "UM", "UM", 370, sUM, AlignLeft);
    addColumn(g, "Qta", "Q.tà", 550, sQta, AlignRight);
    addColumn(g, "Prz", "Prezzo", 1000, sPrz, AlignRight, money);
    addColumn(g, "TotImp", "Totale", 1000, sTotImp, AlignRight, money);
    addColumn(g, "codiva", "IVA", 600, sIva, AlignCentre);
    addColumn(g, "DesStato", "Stato", 900, sDesStato, AlignLeft);
    addColumn(g, "DesSospeso", "Sosp.", 600, sDesSospeso, AlignCentre);
    addColumn(g, "Ricorrente", "Ricor.", 600, sRicorrente, AlignCentre);
    addColumn(g, "Note", "Note", 3000, sNote, AlignLeft, {}, false, true);
    addColumn(g, "Stato", "Stato", 900, sStato, AlignLeft, {}, true);
    addColumn(g, "Sospeso", "Sospeso", 600, sSospeso, AlignLeft, {}, true);
    // loadServices refers to the two styles by these names, so a name changed here must be changed
    // there as well.
    g.addStyle(QStringLiteral("servizio_fatturato")).foreColor = QColor(255, 0, 0);
    g.addStyle(QStringLiteral("servizio_sospeso")).foreColor = QColor(127, 127, 127);
    g.applyColumnLayout();
}

void frmServizi::defineAccountGrid() {
    DataGrid& g = *grdP_;
    InitSGrid(g);
    const QString money = host::Host().Context().FormatoValuta;
    addColumn(g, "ID", "ID", 500, aID, AlignLeft, {}, true);
    addColumn(g, "tipoinfo", "", 300, aTipoInfo, AlignLeft);
    // A document's row shows the document image in place of its kind.
    const ImageList* images = PopupHostImages();
    // The image list may be missing; the kind then maps to an empty icon rather than to a null
    // pointer being followed.
    g.column(QStringLiteral("tipoinfo"))->pictures = {
        {QStringLiteral("DOC"), QStringLiteral("docs"), images ? images->icon(QStringLiteral("docs")) : QIcon()}};
    addColumn(g, "descrizione", "Documento/Descrizione", 4200, aDescrizione, AlignLeft);
    addColumn(g, "Stato", "Stato", 800, aStato, AlignLeft, {}, true);
    addColumn(g, "StatoDes", "Stato", 1500, aStatoDes, AlignLeft);
    // A date column: never narrower than a whole date; the totals rows' words stay as they are.
    addColumn(g, "Data", "Data", 1100, aData, AlignLeft, QStringLiteral("general date"), false, false, GridType::Date);
    addColumn(g, "dare", "Dare", 1200, aDare, AlignRight, money);
    addColumn(g, "avere", "Avere", 1200, aAvere, AlignRight, money);
    addColumn(g, "residuo", "Residuo", 1200, aResiduo, AlignRight, QStringLiteral("#,0.00;-#,0.00;#"));
    addColumn(g, "riferimento", "Riferimento", 3200, aRiferimento, AlignLeft);
    addColumn(g, "note", "Note", 4000, aNote, AlignLeft);
    addColumn(g, "rifesercizio", "RifEsercizio", 500, aRifEsercizio, AlignRight, {}, true);
    addColumn(g, "rifnumreg", "RifNumReg", 500, aRifNumReg, AlignRight, {}, true);
    addColumn(g, "idfattura", "IDFattura", 1000, aIDFattura, AlignRight, {}, true);
    // As in the services grid, the names are matched by the loader: "incasso" colours receipts
    // green and "saldo" makes the balance rows bold.
    g.addStyle(QStringLiteral("incasso")).foreColor = QColor(0, 128, 0);
    g.addStyle(QStringLiteral("saldo")).bold = true;
    g.applyColumnLayout();
}

void frmServizi::setRightsLevel(const QString& level) {
    rightsLevel_ = level.toUpper();
    applyRights();
}

// Two levels meet here: the one the window was opened with and the one of the page's own key for
// the way it was reached. The stricter wins, so a generous way in cannot widen what the page
// allows, nor the other way round.
QString frmServizi::pageLevel(host::RegisterGrid page) const {
    return host::StricterLevel(rightsLevel_, host::OperationLevel(host::RegisterPageKey(page), reachedBy_));
}

QString frmServizi::pageRefusal(host::RegisterGrid page, const QString& needed) const {
    return host::OperationDeniedText(host::RegisterPageKey(page), needed, reachedBy_);
}

// Looks at the page's own key alone, without rightsLevel_ or reachedBy_. Whether a tab can be seen
// therefore does not change with the way the window was opened, while the buttons do.
bool frmServizi::pageShown(int index) const {
    return host::LevelMayView(host::KeyLevel(host::RegisterPageKey(host::RegisterPageOfView(index))));
}

// Only disables buttons and enables none, so a caller first sets them as the data requires and
// then calls this. Run in the other order, a button refused by the rights would come back to life.
void frmServizi::applyRights() {
    // The current tab stays visible even when its page is refused, because hiding it would make
    // QTabWidget jump to another page in the middle of this loop. The handler in build deals with
    // refused pages.
    for (int index = 0; index < tabs_->count(); ++index)
        tabs_->setTabVisible(index, index == tabs_->currentIndex() || pageShown(index));
    // The service editor's buttons follow the services page; the print, the page shown.
    const documents::DocButtons services =
        documents::ApplyRightsLevel(pageLevel(host::RegisterGrid::Services).toUpper(), {true, true, true});
    const documents::DocButtons shown = documents::ApplyRightsLevel(
        pageLevel(host::RegisterPageOfView(tabs_->currentIndex())).toUpper(), {true, true, true});
    if (!services.conferma) button(QStringLiteral("cmd(0)"))->setEnabled(false);
    if (!services.elimina) button(QStringLiteral("cmd(3)"))->setEnabled(false);
    if (!shown.stampa) button(QStringLiteral("cmd(4)"))->setEnabled(false);
}

// A second call on a loaded window only restores and raises it and keeps its data. The first call
// sets the opening state in order: page, picking mode, empty fields, fee defaults, then the party
// asked for.
void frmServizi::Init() {
    if (IsLoaded) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            frame->showNormal();
            if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
        }
        raise();
        return;
    }
    if (TipoAnag.isEmpty()) TipoAnag = QStringLiteral("C");
    tabs_->setCurrentIndex(ViewMode != 0 ? 1 : 0);
    defaultDate_ = Today();
    // Mode 1 picks services of one given party for another window, so the party code is locked and
    // its lookup and the clear button are switched off.
    if (mode_ == 1) {
        forms::SetLocked(control(QStringLiteral("txt(0)")), true);
        findChild<QToolButton*>(QStringLiteral("cmdLookup"))->setEnabled(false);
        button(QStringLiteral("cmd(1)"))->setEnabled(false);
        for (const char* key : {"cmd(5)", "cmd(6)", "cmd(7)"}) button(QString::fromLatin1(key))->show();
        // The tick column, laid out hidden before the window knew it picks, is shown and ticked by the user.
        GridColumn* tick = grd_->column(QStringLiteral("Selected"));
        tick->hidden = false;
        tick->readOnly = false;
        grd_->applyColumnLayout();
        // The picker cannot re-bill: billed services stay out.
        exclude_->setEnabled(false);
    }
    filling_ = true;
    exclude_->setChecked(true);
    filling_ = false;
    Clear(0);
    if (const auto c = context()) {
        // Failing to read the fee defaults is reported but does not stop the opening: the window
        // goes on with feeDefaults_ as it stands.
        try {
            documents::RecuperoDefaultParcella(*c, feeDefaults_);
        } catch (const std::exception& e) {
            MngError(e, kShowTitle);
        }
    }
    // From here on another Init just brings the window forward, and closeEvent asks about a
    // service typed but not saved.
    IsLoaded = true;
    showAsked();
    applyRights();
}

void frmServizi::ShowAsked(int viewMode, const QString& code, long long serviceId, const QString& rightsLevel,
                           const QString& reachedBy) {
    // A key naming no party only brings the window forward.
    if (code.isEmpty() && serviceId <= 0) return;
    // Asked before any of the wanted values is stored. If the user says no, the window keeps its
    // party, page and rights exactly as they were.
    if (!dropTypedServiceAsked()) return;
    rightsLevel_ = rightsLevel.toUpper();
    reachedBy_ = reachedBy;
    ViewMode = viewMode;
    codanag = code;
    IDServizio = serviceId;
    // ShowAsked is given no type, so it starts from "C". When only a service ID is given,
    // showAsked replaces this with the type stored on that service.
    TipoAnag = QStringLiteral("C");
    tabs_->setCurrentIndex(ViewMode != 0 ? 1 : 0);
    showAsked();
}

// True means the caller may overwrite the editor. Nothing typed is undone here: the text stays in
// the fields until the caller clears or reloads them, and only the state compared against is
// renewed, so a second call for the same action does not ask again.
bool frmServizi::dropTypedServiceAsked() {
    if (!serviceChanged()) return true;
    if (!AskYesNo(QStringLiteral("Il servizio corrente risulta modificato. Proseguire senza salvare le modifiche?"),
                  kCaption))
        return false;
    // Given up: what follows goes on as over the service shown.
    editorShown_ = editorState();
    return true;
}

void frmServizi::showAsked() {
    // An ID without a code is enough to find the party. For ID 42 the stored row gives type and
    // code, the party is shown below, and the last loop puts the cursor on row 42. If no such row
    // is stored, codanag stays empty and the window waits for a code.
    if (IDServizio > 0 && codanag.isEmpty())
        if (const auto c = context())
            if (const auto s = LoadService(c->connection, IDServizio)) {
                TipoAnag = s->tipo;
                codanag = s->codice;
            }
    if (!codanag.isEmpty()) {
        combo(QStringLiteral("cbotipo"))->setCurrentIndex(TipoAnag == QLatin1String("F") ? 1 : 0);
        // A "*" in place of a code means that the user is to choose: the search on the party code
        // opens at once.
        if (codanag != QLatin1String("*")) {
            setText(QStringLiteral("txt(0)"), codanag.toUpper());
            filling_ = true;  // the period widens forward only while opening
            Validate(forms::ValidateField, control(QStringLiteral("txt(0)")));
            filling_ = false;
            // A picker starts with everything ticked but the suspended services, and the user
            // takes away what is not wanted.
            if (mode_ == 1) tickAll(true);
            (ViewMode != 0 ? static_cast<QWidget*>(grdP_) : grd_)->setFocus();
            // A window opened on a given party does not step through the others, so the four move
            // buttons are switched off.
            for (int i = 0; i < 4; ++i) button(QStringLiteral("cmdMove(%1)").arg(i))->setEnabled(false);
        } else {
            control(QStringLiteral("txt(0)"))->setFocus();
            Browse(control(QStringLiteral("txt(0)")));
            if (tabs_->currentIndex() == 0) control(QStringLiteral("txt(1)"))->setFocus();
        }
    } else {
        combo(QStringLiteral("cbotipo"))->setCurrentIndex(0);
        control(QStringLiteral("txt(0)"))->setFocus();
    }
    // The search runs over the rows listed. A service outside the period, or billed while billed
    // ones are left out, is not found, and the cursor stays where loading put it.
    if (IDServizio > 0)
        for (int row = 0; row < int(list_.rows.size()); ++row)
            if (list_.rows[size_t(row)].id == IDServizio) {
                grd_->setCurrentCell(row, std::max(0, grd_->columnPosition(QStringLiteral("Data"))));
                grd_->scrollTo(grd_->model()->index(row, 0));
            }
}

// Mode 1 empties the editor alone; other values reset the whole window. Even then the party code
// and the tick that leaves out billed services are kept, while the type goes back to TipoAnag and
// the period to the limits of the accounting year. ShowData saves and restores what it needs
// around this call.
void frmServizi::Clear(int mode) {
    if (mode == 1) {
        ClearEditor();
        return;
    }
    documents::CloseNotesWindow(notes_);
    filling_ = true;
    for (const char* key : {"txt(1)", "txt(2)", "txt(3)", "txt(4)", "txt(5)", "txt(6)", "txt(7)", "txt(8)", "txt(9)",
                            "txt(10)", "txt(13)", "txt(24)", "txt(25)", "txt(26)", "pnl(0)", "pnl(2)", "pnl(6)",
                            "pnl(8)", "pnl(1)", "pnl(4)", "pnl(5)", "txtAliquota", "txtID", "txtRifEsercizio",
                            "txtRifNumero", "txtRifNumRiga"})
        setText(QString::fromLatin1(key), QString());
    setWindowTitle(kCaption);
    combo(QStringLiteral("cbotipo"))->setCurrentIndex(TipoAnag == QLatin1String("F") ? 1 : 0);
    // The picked IDs start with a 0 that names no service; alone it means that nothing was picked.
    // importPicked appends the real IDs after it.
    picked_ = {0};
    // The lists and their grids are emptied together: a row number is used as an index into list_
    // as well as into the grid, so one must not outlive the other.
    list_ = {};
    account_ = {};
    grd_->setDataArray(ValueGrid(sCount, 0));
    grdP_->setDataArray(ValueGrid(aCount, 0));
    lastSaved_ = 0;
    const ConfigContabile& year = host::Host().Context();
    setDate(QStringLiteral("txt(11)"), year.DataInizio);
    setDate(QStringLiteral("txt(12)"), year.DataFine);
    check(QStringLiteral("chk(1)"))->setChecked(false);
    check(QStringLiteral("chk(2)"))->setChecked(false);
    check(QStringLiteral("chk(3)"))->setChecked(true);
    forms::SetLocked(control(QStringLiteral("txt(25)")), true);
    forms::SetLocked(control(QStringLiteral("txt(26)")), true);
    combo(QStringLiteral("cbo(2)"))->setCurrentIndex(0);
    filling_ = false;
    ClearEditor();
    button(QStringLiteral("cmd(4)"))->setEnabled(tabs_->currentIndex() == 1);
    applyRights();
}

std::vector<long long> frmServizi::GetData() const { return picked_; }

// Goes through every row both ways: ticking also clears a suspended row the user had ticked, and
// unticking clears them all. Ticks live in the grid's array alone, not in list_, hence the repaint
// at the end.
void frmServizi::tickAll(bool ticked) {
    for (int row = 0; row < grd_->dataRowCount(); ++row) {
        // Suspended services are never ticked by the window itself.
        const bool suspended = grd_->arrayValue(row, sSospeso).toBool();
        grd_->setArrayValue(row, sSelected, Value(ticked && !suspended));
    }
    grd_->refreshAll();
}

void frmServizi::importPicked() {
    // A tick still being edited in its cell is written to the array first; otherwise the last
    // click could be missing from the picked services.
    grd_->commitCellEditor();
    picked_ = {0};
    // Suspended services are not left out here: one that the user ticked by hand is taken.
    for (int row = 0; row < grd_->dataRowCount(); ++row)
        if (grd_->arrayValue(row, sSelected).toBool()) picked_.push_back(db::IntegerOf(grd_->arrayValue(row, sID)));
    OK2Export = true;
}

void frmServizi::moveTo(int direction) {
    const auto c = context();
    if (!c) return;
    // The codes are read once per party type and kept for the next moves. An empty list counts as
    // not read, so a type without parties is asked for again each time.
    if (navigation_.isEmpty() || navigationType_ != partyType()) {
        navigationType_ = partyType();
        navigation_ = PartyCodes(c->connection, navigationType_);
    }
    if (navigation_.isEmpty()) return;
    // indexOf gives -1 for a code not in the list; back and forward then both start from the first
    // party. With five codes and the third on show (at = 2), back gives 1, forward 3 and last 4;
    // at either end the position stays put.
    int at = navigation_.indexOf(partyCode());
    switch (direction) {
    case 0: at = 0; break;
    case 1: at = at <= 0 ? 0 : at - 1; break;
    case 2: at = at < 0 ? 0 : std::min(int(navigation_.size()) - 1, at + 1); break;
    default: at = int(navigation_.size()) - 1; break;
    }
    setText(QStringLiteral("txt(0)"), navigation_.at(at));
    // setText changes only the field; the check of the code, run as if the user had typed it, is
    // what takes up the new party.
    Validate(forms::ValidateField, control(QStringLiteral("txt(0)")));
}

void frmServizi::selectTab(int index) { tabs_->setCurrentIndex(index); }

// The remainder brings the last page round to the first: with two tabs, 1 + 1 gives 0.
void frmServizi::showNextPage() { tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count()); }

void frmServizi::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F6) {
        showNextPage();
        return;
    }
    forms::FieldTableForm::keyPressEvent(event);
}

bool frmServizi::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release, and returns true even without a party code, so the label gets no more
    // of that event. Everything else goes on to the base form.
    if (watched == partyLabel_ && event->type() == QEvent::MouseButtonRelease) {
        if (!partyCode().isEmpty()) host::Host().RunCommand(QStringLiteral("archivi\\clienti\\") + partyCode());
        return true;
    }
    return forms::FieldTableForm::eventFilter(watched, event);
}

void frmServizi::closeEvent(QCloseEvent* event) {
    // A window not yet loaded closes without a question. Ignoring the event keeps the window open
    // with the typed service in it.
    if (IsLoaded && !dropTypedServiceAsked()) {
        event->ignore();
        return;
    }
    // Closing drops the selection, so GetData must be read while the window is still open;
    // afterwards it answers just the leading 0.
    picked_ = {0};
    documents::CloseNotesWindow(notes_);
    host::Host().Hint(QString());
    forms::FieldTableForm::closeEvent(event);
}

// --- loading ---

void frmServizi::ShowData(const QString& what) {
    // Takes "ALL", "SERVIZI" or "INCASSI" in any case and ignores other words.
    const QString w = what.toUpper();
    const bool services = w == QLatin1String("ALL") || w == QLatin1String("SERVIZI");
    const bool account = w == QLatin1String("ALL") || w == QLatin1String("INCASSI");
    if (!services && !account) return;
    if (services) {
        // Clear(0) would put the type, the period and lastSaved_ back to their starting values, so
        // they are copied first. A period narrowed to March comes back as March and not as the
        // whole year. The type and the code are kept in their cleaned form, trimmed and in
        // capitals.
        const QString type = partyType();
        const QString code = partyCode();
        const bool excluded = exclude_->isChecked();
        const QDate from = dateOf(QStringLiteral("txt(11)"));
        const QDate to = dateOf(QStringLiteral("txt(12)"));
        const long long saved = lastSaved_;
        Clear(0);
        // Clear has switched filling_ off again, so it is set anew while the saved values return
        // to their fields.
        filling_ = true;
        combo(QStringLiteral("cbotipo"))->setCurrentIndex(type == QLatin1String("F") ? 1 : 0);
        setText(QStringLiteral("txt(0)"), code);
        exclude_->setChecked(excluded);
        setDate(QStringLiteral("txt(11)"), from);
        setDate(QStringLiteral("txt(12)"), to);
        filling_ = false;
        loadParty();
        holdShownRecord(true);
        loadServices();
        listedTo_ = to;
        // After a save the cursor goes back to the service just written instead of the first row
        // chosen by loadServices. It needs the copy, as Clear has zeroed lastSaved_.
        if (saved > 0)
            for (int row = 0; row < int(list_.rows.size()); ++row)
                if (list_.rows[size_t(row)].id == saved) {
                    grd_->setCurrentCell(row, std::max(0, grd_->columnPosition(QStringLiteral("Data"))));
                    grd_->scrollTo(grd_->model()->index(row, 0));
                }
        button(QStringLiteral("cmd(4)"))->setEnabled(!code.isEmpty() || tabs_->currentIndex() == 1);
        applyRights();
    }
    // Comes second because the services part runs Clear(0), which empties the account grid and
    // resets its filters.
    if (account) loadAccount();
}

void frmServizi::loadParty() {
    // Dropped before anything can fail or return, so that the address of the previous party is not
    // kept for this one.
    partyEmail_.clear();
    const auto c = context();
    if (!c || partyCode().isEmpty()) return;
    try {
        // No party found is not an error: name, billing type and VAT code become empty, the rate
        // zero and the price list tick is taken off.
        const auto party = LoadPartyDetails(c->connection, {partyType(), partyCode()});
        filling_ = true;
        setText(QStringLiteral("pnl(0)"), party ? party->name : QString());
        setText(QStringLiteral("pnl(8)"), party ? party->billingType : QString());
        check(QStringLiteral("chk(1)"))->setChecked(party && party->ownPriceList);
        ownPriceList_ = party && party->ownPriceList;
        partyVat_ = party ? party->vatCode : QString();
        partyVatRate_ = party ? party->vatRate : Decimal8();
        setText(QStringLiteral("pnl(4)"), partyVat_);
        partyEmail_ = party ? party->email : QString();
        filling_ = false;
        showPartyNotes(party ? party->notes.trimmed() : QString());
    } catch (const std::exception& e) {
        // The exception may come before or after filling_ was set; without this line the window
        // would go on ignoring the user's clicks on the filters.
        filling_ = false;
        MngError(e, kShowTitle);
    }
}

void frmServizi::showPartyNotes(const QString& notes) {
    documents::ShowNotesWindow(notes_, window(), QStringLiteral("Note cliente ") + partyCode(), notes);
}

// Grid row n is list_.rows[n], in the order of the query. showAsked and ShowData search list_ and
// use the position found as the grid row.
void frmServizi::loadServices() {
    const auto c = context();
    if (!c || partyCode().isEmpty()) return;
    try {
        list_ = LoadServiceList(c->connection, {{partyType(), partyCode()},
                                                dateOf(QStringLiteral("txt(11)")),
                                                dateOf(QStringLiteral("txt(12)")),
                                                exclude_->isChecked()});
    } catch (const std::exception& e) {
        MngError(e, kShowTitle);
        // After a failed read the grid is filled from an empty list, so no rows of another party
        // or period stay on show.
        list_ = {};
    }
    ValueGrid data(sCount, int(list_.rows.size()));
    for (int row = 0; row < int(list_.rows.size()); ++row) {
        const ServiceListRow& s = list_.rows[size_t(row)];
        data.at(sSelected, row) = Value(false);
        data.at(sID, row) = Value(s.id);
        data.at(sData, row) = Value(s.data);
        data.at(sCodArt, row) = Value(s.codArt);
        data.at(sDes, row) = Value(s.des);
        data.at(sRif, row) = Value(s.riferimento);
        data.at(sUM, row) = Value(s.um);
        data.at(sQta, row) = Value(s.qta);
        data.at(sPrz, row) = Value(s.prz);
        data.at(sTotImp, row) = Value(s.totImp);
        data.at(sIva, row) = Value(s.codIva);
        data.at(sDesStato, row) = Value(ServiceStateText(s.stato));
        data.at(sDesSospeso, row) = Value(s.sospeso ? QStringLiteral("Sì") : QStringLiteral("No"));
        data.at(sRicorrente, row) = Value(s.ricorrente ? QStringLiteral("Sì") : QStringLiteral("No"));
        data.at(sNote, row) = Value(s.note);
        data.at(sStato, row) = Value(s.stato);
        data.at(sSospeso, row) = Value(s.sospeso);
    }
    grd_->setDataArray(data);
    for (int row = 0; row < int(list_.rows.size()); ++row) {
        const ServiceListRow& s = list_.rows[size_t(row)];
        // Billed is tested first: a service both billed and suspended is shown red, not grey.
        if (s.stato == ServiceBilled) grd_->setRowStyle(row, QStringLiteral("servizio_fatturato"));
        else if (s.sospeso) grd_->setRowStyle(row, QStringLiteral("servizio_sospeso"));
    }
    SetEvenOddStyle(*grd_);
    if (!list_.rows.empty()) grd_->setCurrentCell(0, std::max(0, grd_->columnPosition(QStringLiteral("Data"))));
    // No rows give an empty total, which keeps an empty list apart from services that add up to
    // zero.
    setText(QStringLiteral("pnl(2)"), list_.rows.empty() ? QString()
                                                         : FormatAsText(Value(list_.total),
                                                                        host::Host().Context().FormatoValuta));
    // Moving to the first row does not load it; the editor is left empty for a new service, and a
    // double click loads the row.
    ClearEditor();
}

void frmServizi::loadAccount() {
    const auto c = context();
    if (!c) return;
    AccountFilter filter{{partyType(), partyCode()},
                         check(QStringLiteral("chk(3)"))->isChecked(),
                         dateOf(QStringLiteral("txt(25)")),
                         dateOf(QStringLiteral("txt(26)"))};
    try {
        // Without a party code nothing is asked of the database, and an empty account clears the
        // grid and its balance.
        account_ = partyCode().isEmpty() ? Account{} : LoadAccount(c->connection, filter);
    } catch (const std::exception& e) {
        MngError(e, kShowTitle);
        account_ = {};
    }
    const QString money = host::Host().Context().FormatoValuta;
    ValueGrid data(aCount, int(account_.lines.size()));
    for (int row = 0; row < int(account_.lines.size()); ++row) {
        const AccountLine& l = account_.lines[size_t(row)];
        data.at(aID, row) = Value(l.row.id);
        data.at(aTipoInfo, row) = Value(l.row.tipoInfo);
        data.at(aDescrizione, row) = Value(l.descrizione);
        data.at(aStato, row) = Value(l.row.stato);
        data.at(aStatoDes, row) = Value(l.statoDes);
        data.at(aData, row) = Value(l.dateText);
        // A zero is left blank so that a line shows just the side it moves: a receipt with dare 0
        // and avere 100 shows only the 100. On a SALDO row the zero is a result and is written
        // out; avere below follows the same rule.
        data.at(aDare, row) = l.row.dare.isZero() && l.row.tipoInfo != QLatin1String("SALDO") ? Value()
                                                                                             : Value(l.row.dare);
        data.at(aAvere, row) = l.row.avere.isZero() && l.row.tipoInfo != QLatin1String("SALDO") ? Value()
                                                                                               : Value(l.row.avere);
        // The line itself says whether its residue is to be shown; a zero residue is therefore not
        // the same as an empty cell.
        data.at(aResiduo, row) = l.showResiduo ? Value(l.row.residuo) : Value();
        data.at(aRiferimento, row) = Value(l.riferimento);
        data.at(aNote, row) = Value(l.note);
        data.at(aRifEsercizio, row) = Value(l.row.rifEsercizio);
        data.at(aRifNumReg, row) = Value(l.row.rifNumReg);
        data.at(aIDFattura, row) = Value(l.row.idFattura);
    }
    grdP_->setDataArray(data);
    for (int row = 0; row < int(account_.lines.size()); ++row) {
        const QString& kind = account_.lines[size_t(row)].row.tipoInfo;
        if (kind == QLatin1String("INCASSO")) grdP_->setRowStyle(row, QStringLiteral("incasso"));
        else if (kind == QLatin1String("SALDO")) grdP_->setRowStyle(row, QStringLiteral("saldo"));
    }
    setText(QStringLiteral("pnl(6)"), FormatAsText(Value(account_.balance), money));
    // The grid takes the keys only when they were in this window: a reload
    // after an action leaves them in the window the action brought in front.
    QWidget* focused = window()->focusWidget();
    if (tabs_->currentIndex() == 1 && (!focused || isAncestorOf(focused))) grdP_->setFocus();
}

// --- command keys ---

void OpenServicesRegister(int viewMode, const QString& code, long long serviceId, const QString& rightsLevel,
                          const QString& reachedBy) {
    // A window that exists but has not finished Init is not reused, since ShowAsked works on a
    // loaded one.
    if (theWindow && theWindow->IsLoaded) {
        theWindow->Init();  // brought forward, then on the party and page asked
        theWindow->ShowAsked(viewMode, code, serviceId, rightsLevel, reachedBy);
        return;
    }
    auto* form = new frmServizi;
    theWindow = form;
    // Init reads these values to choose page and party, so they are set before it runs. The rights
    // level goes through its setter, which puts it in capitals.
    form->ViewMode = viewMode;
    form->codanag = code;
    form->IDServizio = serviceId;
    form->setRightsLevel(rightsLevel);
    form->setReachedBy(reachedBy);
    // Must come before the resize, which looks for the frame that the main window puts around the
    // form. When there is no such frame the size set in build stays.
    host::Host().ShowDataWindow(form);
    // The register takes the whole area of the main window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()); frame && frame->mdiArea()) {
        frame->move(0, 0);
        frame->resize(frame->mdiArea()->viewport()->size());
    }
    form->Init();
}

// Null when no register is open. The window returned may still be loading, so a caller that needs
// its data looks at IsLoaded first.
frmServizi* OpenServicesRegisterWindow() { return theWindow; }

}  // namespace velmarp::services
