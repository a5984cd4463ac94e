/*
 * Maintains the general coded tables in one window: a side list picks the category, a shared
 * header holds code and description, and a page per category holds the remaining fields. One field
 * table drives controls, checks and column binding; option groups, most combos and the document
 * type list pass through fillUnbound and saveUnbound instead. Leaving the code box runs Validate,
 * which can lead to ShowData; Confirm checks, saves and empties the window. selectCategory sets
 * the state the other methods share: current_, the codes of the category and the position among
 * them.
 */
#include "windows/frmTabelle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "call/cReport.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ClearForm.h"
#include "forms/ComboItems.h"
#include "forms/ControlAddress.h"
#include "forms/FieldError.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/TypedWorkQuestions.h"
#include "forms/ValidationCodes.h"
#include "lookup/ReportFileLookup.h"
#include "tables/CodedItems.h"
#include "tables/PaymentTypes.h"
#include "text/NaturaIVA.h"
#include "text/TypedEntry.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"

namespace velmarp::registries {

using namespace forms;

namespace {

// Also the fixed start of the window title, to which setCaptionSuffix adds the insert or change
// mark.
const QString kTitle = QStringLiteral("Tabelle generali");
// One key covers saving and deleting, whichever category is current.
const QString kRightsKey = QStringLiteral("tabelle\\generali");
// Used by both the check and its message, so the two cannot drift apart.
constexpr int kMaxCurrencyDecimals = 4;

// A numeric field bound to one column. Captions are read as UTF-8 because some hold accented
// letters; an empty format is what a caller gets when it gives none.
FieldSpec number(const char* key, const char* caption, const char* column, const char* format = "") {
    return FieldSpec(key, QString::fromUtf8(caption))
        .checked(CheckNumber)
        .bound(QString::fromLatin1(column))
        .formatted(QString::fromLatin1(format));
}
// Combos are declared without a column, so a new one needs its own lines in fillUnbound and
// saveUnbound.
FieldSpec combo(const char* key, const char* caption) { return FieldSpec(key, QString::fromUtf8(caption), FieldWidget::Combo); }
// A radio button has no column either: its OptionGroup turns the ticked button into the stored
// number.
FieldSpec option(const char* key, const char* caption) { return FieldSpec(key, QString::fromUtf8(caption), FieldWidget::Option); }

// The option groups: the button of each stored value.
struct OptionValue {
    const char* key;
    // The stored number need not follow the button's index: opt(4) stands for -1 and opt(5) for 0.
    int value;
};
constexpr OptionValue kShownValues[] = {{"opt(0)", 0}, {"opt(1)", 1}, {"opt(2)", 2}};            // Visualizza
// Zero is a real choice here, "non genera statistiche", and differs from having no button ticked.
constexpr OptionValue kStatisticSigns[] = {{"opt(3)", 1}, {"opt(4)", -1}, {"opt(5)", 0}};        // Segno
// 0 counts days from the invoice date and 1 uses a fixed date. applyStartOption, Clear and the
// check of txt(27) test these numbers directly.
constexpr OptionValue kFirstInstalmentStarts[] = {{"opt(6)", 0}, {"opt(7)", 1}};                 // sng3

// Holds the fields of all categories together. Columns repeat between categories: Lng1 is bound by
// txt(31) for CP, txt(19) for RI, txt(57) for NA, txt(36) for UM and txt(20) for TFAT. For this
// reason showing and saving pass the category code along. Keys, by contrast, must be unique, and
// pageRows or frameRows decides where each one is placed.
FieldTable tableFields() {
    FieldTable t = {
        FieldSpec("txt(0)", "Codice").checked(CheckText, 10).mandatory().formatted(">"),
        FieldSpec("txt(1)", "Descrizione").checked(CheckText, 60),
        PanelField("txtCat"),
        // CM
        CheckBoxField("chk(6)", "Genera statistiche/provvigioni", "Statistiche"),
        option("opt(0)", "Quantità e Valore"),
        option("opt(1)", "Solo Quantità"),
        option("opt(2)", "Solo Valore"),
        option("opt(3)", "...con valori positivi (+)"),
        option("opt(4)", "...con valori negativi (-)"),
        option("opt(5)", "non genera statistiche"),
        combo("cbo(3)", "Controparte"),
        combo("cbo(4)", "Valore proposto"),
        TextField("txt(59)", "Listino predef.", 10, "CodLis", ">")
            .lookedUp("SELECT Codice, Descrizione FROM TabLis WHERE Codice = ?", "Codice,Descrizione", "txt(59),pnl(59)")
            .listed("SELECT Codice, Descrizione FROM TabLis", "Codice", {}, "Listini", "Codice"),
        PanelField("pnl(59)"),
        combo("cbo(5)", "Tipo movimento"),
        CheckBoxField("chk(2)", "Aggiorna data ultima vendita", "AggDataUltVen"),
        CheckBoxField("chk(3)", "Aggiorna ultimo prezzo di vendita", "AggUltPrezzoVen"),
        // CP
        combo("cbo(0)", "Tipo pagamento"),
        CheckBoxField("chk(0)", "Fine mese", "flg2"),
        CheckBoxField("chk(1)", "I.V.A. sulla prima rata", "flg3"),
        FieldSpec("txt(31)", "Numero rate").checked(CheckNumber).mandatory().bound("Lng1").formatted("0"),
        option("opt(6)", "N° giorni da data fattura:"),
        number("txt(30)", "", "Lng2", "#"),
        option("opt(7)", "Data fissa:"),
        FieldSpec("txt(27)", QString()).checked(CheckDate).bound("dt1").formatted("general date"),
        number("txt(26)", "Giorni tra le rate", "Lng3", "#"),
        number("txt(42)", "Posticipa la scadenza di (giorni)", "dbl1", "#"),
        number("txt(25)", "Giorni di posticipo per le scadenze al 31 Agosto", "sng1", "#"),
        number("txt(24)", "Giorni di posticipo per le scadenze al 31 Dicembre", "sng2", "#"),
        TextField("txt(62)", "Banca predefinita (per bonifici)", 10, "str10", ">")
            .lookedUp("SELECT Codice_Banca, Descrizione_Banca FROM TabBanch WHERE Codice_Banca = ?",
                      "Codice_Banca,Descrizione_Banca", "txt(62),pnl(62)")
            .listed("SELECT Codice_Banca AS Codice, Descrizione_Banca AS Descrizione, Agenzia, BancaPropria FROM TabBanch",
                    "Codice", {}, "Banche", "Codice"),
        PanelField("pnl(62)"),
        // IV
        number("txt(23)", "Aliquota %", "Aliquota", "0.00"),
        number("txt(22)", "Indetraibilità %", "Indetraib", "0.00"),
        FieldSpec("txt(43)", "Normativa", FieldWidget::MultiLineText).bound("Normativa"),
        number("txt(21)", "Articolo (DPR 633/72)", "Articolo", "0"),
        TextField("txt(33)", "Comma", 10, "Comma"),
        CheckBoxField("chk(35)", "Fuori campo", "FuoriCampo"),
        CheckBoxField("chk(33)", "Esente", "Esente"),
        CheckBoxField("chk(34)", "Non imponibile", "NonImponibile"),
        CheckBoxField("chk(36)", "Escludi operazione dagli elenchi clienti/fornitori", "EscludiElenchi"),
        CheckBoxField("chk(29)", "Regime \"Reverse Charge\"", "Reverse"),
        CheckBoxField("chk(30)", "Cessioni intra CEE", "CessioneIntra"),
        combo("cbo(7)", "Natura fattura elettronica"),
        // VA
        FieldSpec("txt(14)", "Numero decimali della valuta").checked(CheckNumber).mandatory().bound("Decimali").formatted("0"),
        TextField("txt(18)", "Simbolo della valuta", 5, "Simbolo"),
        number("txt(15)", "Cambio diretto valuta/LIRE", "Cambio", "0.00####")
            .hinted("Specificare a quante lire corrisponde un'unità di valuta"),
        number("txt(16)", "Cambio indiretto valuta/EURO", "CambioEur", "0.00####")
            .hinted("Specificare quanta valuta occorre per ottenere 1 euro"),
        // RI
        CheckBoxField("chk(23)", "Gestione ritenuta IRPEF", "flg1"),
        number("txt(28)", "% Ritenuta", "sng1", "0.00"),
        number("txt(53)", "% non soggetta", "dbl3", "0.00"),
        TextField("txt(29)", "Codice tributo", 4, "Str1", ">"),
        CheckBoxField("chk(22)", "Gestione ritenuta INPS", "flg2"),
        number("txt(37)", "% Ritenuta INPS", "sng2", "0.00"),
        TextField("txt(32)", "Codice tributo INPS", 4, "str2", ">"),
        CheckBoxField("chk(21)", "Gestione ritenuta INAIL", "flg3"),
        number("txt(38)", "% Ritenuta INAIL", "sng3", "0.00"),
        number("txt(19)", "Rapporto ritenute INPS/INAIL a carico del collaboratore", "Lng1", "0"),
        number("txt(17)", "/", "Lng2", "0"),
        CheckBoxField("chk(31)", "Gestione Enasarco", "flg4"),
        number("txt(46)", "% Ritenuta a carico dell'agente", "dbl1", "0.00"),
        number("txt(47)", "% Ritenuta a carico del mandatario", "dbl2", "0.00"),
        number("txt(48)", "Minimale annuale", "cur1", "0.00####"),
        number("txt(49)", "Massimale annuale", "cur2", "0.00####"),
        TextField("txt(54)", "Causale ministeriale collegata (770)", 1, "X1", ">"),
        // BA
        TextField("txt(5)", "ABI", 5, "Codice_ABI", ">"),
        TextField("txt(6)", "CAB", 5, "Codice_CAB", ">"),
        TextField("txt(45)", "IBAN (ITxx)", 4, "IBAN", ">"),
        TextField("txt(58)", "SWIFT", 11, "SWIFTCODE", ">"),
        TextField("txt(7)", "Agenzia", 60, "agenzia"),
        TextField("txt(2)", "Indirizzo", 100, "Indirizzo"),
        TextField("txt(3)", "CAP", 5, "cap", ">"),
        TextField("txt(8)", "Località", 50, "Loc"),
        TextField("txt(9)", "(Pr)", 2, "Prv", ">"),
        TextField("txt(4)", "Telefono", 15, "Telefono"),
        TextField("txt(10)", "Fax", 15, "Fax"),
        TextField("txt(11)", "Riferimento", 50, "Funzionario"),
        FieldSpec("txt(44)", "Note", FieldWidget::MultiLineText).bound("Note"),
        CheckBoxField("chk(28)", "Banca propria", "BancaPropria"),
        TextField("txt(50)", "Codice CIN", 1, "CIN", ">"),
        TextField("txt(51)", "N° Conto corrente", 20, "CC"),
        AccountField("txt(52)", "Conto effetti", "ContoEffetti", "pnl(52)")
            .hinted("* in mancanza di un conto specifico, verrà utilizzato il conto effetti generale"),
        PanelField("pnl(52)"),
        TextField("txt(55)", "Codice SIA", 10, "CodiceSIA"),
        TextField("txt(56)", "Firma", 60, "FirmaAzienda"),
        // NA
        CheckBoxField("chk(25)", "Nazione appartenente alla Comunità Europea", "flg1"),
        number("txt(57)", "Lunghezza partita IVA", "Lng1", "0"),
        // ZN
        number("txt(12)", "% Provvigione vendite", "% Provvigione 1", "0.00"),
        // UM
        number("txt(36)", "Numero decimali gestiti", "Lng1", "0"),
        // DA
        FieldSpec("txt(39)", "Testo descrizione aggiuntiva (per andare a capo premere CTRL+INVIO)",
                  FieldWidget::MultiLineText)
            .bound("memo1"),
        FieldSpec("lstTD", "Aggiungi la descrizione ai seguenti tipi di documento:", FieldWidget::List),
        FieldSpec("txtTD(0)", QString()),
        FieldSpec("txtTD(1)", QString()),
        CheckBoxField("chk(24)", "Aggiungi automaticamente secondo il periodo", "flg1"),
        FieldSpec("txt(40)", "Dalla data").checked(CheckDate).bound("dt1"),
        FieldSpec("txt(41)", "Alla data").checked(CheckDate).bound("dt2"),
        // TFAT
        number("txt(20)", "La fatturazione deve essere eseguita ogni (mesi; zero per fatturazione libera)", "Lng1", "0"),
    };
    return t;
}

// The rows of each category's page; keys joined by "|" share a line. A row
// of "[caption]" entries shows those frames side by side.
QStringList pageRows(const QString& code) {
    // Built at the first call and kept. Field keys must match those of tableFields, and a
    // bracketed entry must match its key in frameRows character for character, including the two
    // spaces that end "[ Genera statistiche  ]".
    static const QMap<QString, QStringList> rows = {
        {"CM", {"chk(6)", "[ Visualizza ]|[ Genera statistiche  ]", "cbo(3)|cbo(4)", "txt(59)|pnl(59)", "cbo(5)", "chk(2)|chk(3)"}},
        {"CP", {"cbo(0)", "chk(0)|chk(1)", "txt(31)", "[ Inizio prima rata ]", "txt(26)|txt(42)", "txt(25)",
                "txt(24)", "txt(62)|pnl(62)"}},
        {"IV", {"txt(23)|txt(22)", "txt(43)", "txt(21)|txt(33)", "chk(35)|chk(33)|chk(34)", "chk(36)",
                "chk(29)|chk(30)", "cbo(7)"}},
        {"VA", {"txt(14)|txt(18)", "txt(15)", "txt(16)"}},
        {"RI", {"chk(23)", "txt(28)|txt(53)|txt(29)", "chk(22)", "txt(37)|txt(32)", "chk(21)", "txt(38)",
                "txt(19)|txt(17)", "chk(31)", "txt(46)|txt(47)", "txt(48)|txt(49)", "txt(54)"}},
        {"BA", {"txt(5)|txt(6)|txt(45)|txt(58)", "txt(7)", "txt(2)", "txt(3)|txt(8)|txt(9)", "txt(4)|txt(10)",
                "txt(11)", "txt(44)", "chk(28)", "txt(50)|txt(51)", "txt(52)|pnl(52)", "txt(55)|txt(56)"}},
        {"NA", {"chk(25)", "txt(57)"}},
        {"ZN", {"txt(12)"}},
        {"UM", {"txt(36)"}},
        {"DA", {"txt(39)", "lstTD", "chk(24)", "txt(40)|txt(41)", "txtTD(0)|txtTD(1)"}},
        {"TFAT", {"txt(20)"}},
    };
    // A category without an entry gets an empty list: its page has no fields, and only the code
    // and description of the header are edited.
    return rows.value(code);
}

// The rows of a frame of a page.
QStringList frameRows(const QString& caption) {
    static const QMap<QString, QStringList> rows = {
        {"[ Visualizza ]", {"opt(0)", "opt(1)", "opt(2)"}},
        {"[ Genera statistiche  ]", {"opt(3)", "opt(4)", "opt(5)"}},
        {"[ Inizio prima rata ]", {"opt(6)|txt(30)", "opt(7)|txt(27)"}},
    };
    // A caption that is not found gives a frame with no buttons rather than an error, so a
    // spelling difference shows up only on screen.
    return rows.value(caption);
}

// The comparison is exact and case-sensitive.
bool is(const CodedCategory& c, const char* code) { return c.code == QLatin1String(code); }

// Gives null for a control of another kind. Callers use the result at once, so the key must belong
// to a field declared with combo().
QComboBox* comboOf(QWidget* w) { return qobject_cast<QComboBox*>(w); }

}  // namespace

// Only names and settings are fixed here; the widgets do not exist until Init calls buildWindow.
frmTabelle::frmTabelle(db::Connection& company, QWidget* parent)
    : FieldTableForm(tableFields(), parent), company_(company) {
    setObjectName(QStringLiteral("frmTabelle"));
    setWindowTitle(kTitle);
    setLookUpOnWholeCheck(true);
    // The code is the whole key on screen. The category is not typed; it follows from the side
    // list.
    setKeyFields({QStringLiteral("txt(0)")});
}

// Buttons are found by object name: the one made from "cmd" and 3 is asked for as cmd(3). Before
// buildWindow has run there is nothing to find.
QPushButton* frmTabelle::button(const QString& name) { return findChild<QPushButton*>(name); }

// Runs once, from Init. The header and pages come first, because the later steps fill, group and
// connect the controls placed on them.
void frmTabelle::buildWindow() {
    // The set of categories is read here and stays fixed for the life of the window; closeEvent
    // empties UsrTabList afterwards.
    categories_ = CategoriesOf(UsrTabList);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(titleStrip(kTitle));
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("Frame0"));
    auto* headerLayout = new QGridLayout(header_);
    // An empty category code is passed because these fields serve every category.
    addFields({"txt(0)|txtCat", "txt(1)"}, QString(), header_, headerLayout);
    QPushButton* browse = NamedButton(QStringLiteral("..."), QStringLiteral("cmdBrowse"), std::nullopt, header_, false);
    // Asking for the column count after the fields are in place puts the button to the right of
    // the last one.
    headerLayout->addWidget(browse, 0, headerLayout->columnCount());
    // The code box is named explicitly, since the click may have taken the focus away from it.
    connect(browse, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(0)"))); });
    // txtCat only displays the category code that Clear writes, so the keyboard skips it.
    control(QStringLiteral("txtCat"))->setFocusPolicy(Qt::NoFocus);

    auto* right = new QVBoxLayout;
    right->addWidget(header_);
    right->addWidget(pageStack(), 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(sideList(), 0);
    middle->addLayout(right, 1);
    outer->addLayout(middle, 1);
    sideList()->setMaximumWidth(170);
    // Pages and side items are numbered from 1 while the list rows start at 0: row 0 shows page 1.
    // pageOf and DataOK rely on the same offset.
    for (int i = 0; i < int(categories_.size()); ++i) {
        buildPage(i + 1, categories_[i].code);
        addSideItem(i + 1, categories_[i].caption);
    }
    // Connected after the list is filled, so that filling it cannot start a change of category.
    connect(sideList(), &QListWidget::currentRowChanged, this, [this](int row) { selectCategory(row); });

    // CM lists, payment types, the start of the first instalment and the natures of the e-invoice.
    comboOf(control("cbo(3)"))->addItems({"C: Cliente", "Nessuna"});
    // The number before the colon is what gets stored, not the position: "3: Ultimo prezzo
    // vendita" stands at index 2 and is saved as 3. Entries can therefore be added without
    // disturbing stored records.
    comboOf(control("cbo(4)"))->addItems({"0: Nessuno", "1: Prezzo Standard", "3: Ultimo prezzo vendita",
                                          "5: Prezzo medio vendite", "7: Prezzo di listino"});
    // fillUnbound selects these by position, V at 0 and anything else at 1, while saveUnbound
    // stores the letter before the colon. Changing the order would break the first of the two.
    comboOf(control("cbo(5)"))->addItems({"V: Vendita", "X: Altro"});
    // A failed read is reported and the window still opens, with no payment types added to the
    // list.
    try {
        comboOf(control("cbo(0)"))->addItems(CaricaTipiPagamento(company_));
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
    // Ties each radio button to its stored number, so that the rest of the code deals with values
    // and not with buttons.
    const auto group = [this](OptionGroup& options, const auto& values) {
        for (const OptionValue& o : values)
            options.add(qobject_cast<QRadioButton*>(control(QString::fromLatin1(o.key))), o.value);
    };
    group(shownValues_, kShownValues);
    group(statisticSigns_, kStatisticSigns);
    group(firstInstalmentStart_, kFirstInstalmentStarts);
    // Both buttons report, so a switch from one to the other runs applyStartOption twice with the
    // same final result.
    for (const OptionValue& o : kFirstInstalmentStarts)
        connect(qobject_cast<QRadioButton*>(control(QString::fromLatin1(o.key))), &QAbstractButton::toggled, this,
                [this] { applyStartOption(); });
    // The blank first entry means no nature. Clear selects it by index 0, and saveUnbound stores
    // it as null.
    comboOf(control("cbo(7)"))->addItem(QString());
    comboOf(control("cbo(7)"))->addItems(NatureDettagliate());
    // These two boxes stay hidden: they only receive the code and description picked in
    // addDocumentType.
    control("txtTD(0)")->setVisible(false);
    control("txtTD(1)")->setVisible(false);
    auto* docs = pageOf(QStringLiteral("DA"));
    // The DA category may be absent from this window; then there is no page to put the two buttons
    // on.
    if (docs) {
        auto* row = new QHBoxLayout;
        QPushButton* add = NamedButton(QStringLiteral("< Aggiungi"), QStringLiteral("cmdTipo"), 0, docs, false);
        QPushButton* remove = NamedButton(QStringLiteral("> Elimina"), QStringLiteral("cmdTipo"), 1, docs, false);
        row->addWidget(add);
        row->addWidget(remove);
        row->addStretch();
        // The cast holds because buildPage gives each page a QGridLayout.
        static_cast<QGridLayout*>(docs->layout())->addLayout(row, docs->layout()->count(), 1);
        connect(add, &QPushButton::clicked, this, [this] { addDocumentType(); });
        connect(remove, &QPushButton::clicked, this, [this] { removeDocumentType(); });
    }
    // One of these belongs to the DA page and the other to BA. applyFlagRules handles both at
    // once, so either may trigger it.
    for (const char* key : {"chk(24)", "chk(28)"})
        connect(qobject_cast<QAbstractButton*>(control(QString::fromLatin1(key))), &QAbstractButton::toggled, this,
                [this] { applyFlagRules(); });

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = NamedButton(QStringLiteral("&Conferma"), QStringLiteral("cmd"), 0, this, true);
    QPushButton* clear = NamedButton(QStringLiteral("&Pulisci"), QStringLiteral("cmd"), 1, this, false);
    QPushButton* print = NamedButton(QStringLiteral("&Stampa"), QStringLiteral("cmd"), 2, this, true);
    QPushButton* del = NamedButton(QStringLiteral("E&limina"), QStringLiteral("cmd"), 3, this, true);
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    buttons->addWidget(ok);
    buttons->addWidget(clear);
    buttons->addWidget(print);
    AddMoveButtons(buttons, this, [this](int direction) { MoveRecord(direction); });
    buttons->addStretch();
    buttons->addWidget(del);
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    // The question is asked here and not in Clear, because Clear also runs after a save and while
    // a record loads, when nothing must be asked.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (typedWorkDropAsked()) Clear();
    });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    // The window is emptied only when the item was really deleted; a refusal leaves it on screen.
    connect(del, &QPushButton::clicked, this, [this] {
        if (Delete()) Clear();
    });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Comes after the controls are built and their lists filled.
    watchFields();
    askBeforeDroppingTypedWork(kTitle);
}

// Lays out one category's page from pageRows. Plain rows go straight into the page's grid; a row
// that starts with a bracket becomes a line of group boxes, each with a grid of its own.
void frmTabelle::buildPage(int number, const QString& code) {
    QWidget* p = page(number);
    p->setProperty("Tag", code);
    auto* layout = new QGridLayout(p);
    for (const QString& row : pageRows(code)) {
        if (!row.startsWith(QLatin1Char('['))) {
            addFields({row}, code, p, layout);
            continue;
        }
        auto* line = new QHBoxLayout;
        for (const QString& caption : row.split(QLatin1Char('|'))) {
            // The brackets and outer blanks are cut for the title only: "[ Genera statistiche  ]"
            // shows as "Genera statistiche", while frameRows below is still asked with the full
            // text.
            auto* frame = new QGroupBox(caption.mid(1, caption.size() - 2).trimmed(), p);
            addFields(frameRows(caption), code, frame, new QGridLayout(frame));
            line->addWidget(frame);
        }
        // The line of frames spans two grid columns, so it does not squeeze into the first one.
        layout->addLayout(line, layout->rowCount(), 0, 1, 2);
    }
    // An empty stretching row below the last one takes the spare height and keeps the fields at
    // the top.
    layout->setRowStretch(layout->rowCount(), 1);
}

// Gives null when the window does not offer the category, so callers must test the result.
QWidget* frmTabelle::pageOf(const QString& code) {
    for (int i = 0; i < int(categories_.size()); ++i)
        if (categories_[i].code == code) return page(i + 1);
    return nullptr;
}

// The first call builds and shows the window. Later calls only bring it back to the front,
// restoring it if minimized, and leave the record on screen alone.
void frmTabelle::Init() {
    if (IsLoaded) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    buildWindow();
    show();
    IsLoaded = true;
    QApplication::restoreOverrideCursor();
    if (!categories_.empty()) showSideItem(0);
    // Called directly as well, so the first category is set up even if the list already stood on
    // row 0 and reported no change. With no categories the range check returns at once.
    selectCategory(0);
}

// Makes a row of the side list the current category. It is reached from the list's own signal and
// by direct call, so it must cope with being entered again while it moves the list.
void frmTabelle::selectCategory(int row) {
    // A list without a current row reports -1. turningBack_ is set while a refused change is
    // undone, and without it that step would ask the same question again.
    if (row < 0 || row >= int(categories_.size()) || turningBack_) return;
    if (sideList()->currentRow() != row) {
        showSideItem(row);
        return;  // the list's change comes back here
    }
    // Another table empties the window: work typed and not saved goes only
    // when the user says so; "No" keeps it and turns the list back to its table.
    if (row != current_ && holdsTypedWork() && !AskDropRecordChanges(kTitle)) {
        // The flag returns to its former value on leaving this block, after the list has gone back
        // to the old row.
        const QScopedValueRollback<bool> back(turningBack_, true);
        showSideItem(current_);
        return;
    }
    // Set before Clear, which writes the code of the new category into the header.
    current_ = row;
    // The list walked by its arrows keeps the focus; otherwise the code takes it.
    const bool walked = sideList()->hasFocus();
    // Clear moves the focus to the code box, which is why its place had to be noted beforehand.
    Clear();
    if (walked) sideList()->setFocus(Qt::OtherFocusReason);
    // The print button is open only when a report file is found for this category.
    const QString report = reports::FindReportFile(host::Host().Session().ReportsPath, host::Host().Session().CodCustom,
                                                   CategoryReportFile(category().code), true);
    button(QStringLiteral("cmd(2)"))->setEnabled(!report.isEmpty());
    try {
        codes_ = CodedItemCodes(company_, category());
    } catch (const std::exception& e) {
        // After a failed read the list is emptied, so that the move buttons do nothing instead of
        // walking the codes of the previous category.
        codes_.clear();
        MngError(e, kTitle);
    }
    // -1 means that no listed code is on screen; MoveRecord then starts from the first code for
    // both previous and next.
    position_ = -1;
}

void frmTabelle::setCaptionSuffix(const QString& suffix) { setWindowTitle(kTitle + suffix); }

// Typed codes are compared trimmed and in capitals: " ab1 " becomes "AB1". The search in codes_ is
// case-sensitive and depends on this.
QString frmTabelle::code() { return text(QStringLiteral("txt(0)")).trimmed().toUpper(); }

// Empties the record but keeps the category. It asks nothing about typed work; callers that could
// lose some must ask first.
void frmTabelle::Clear() {
    // While loading is on, Validate does not look up the code box.
    setLoading(true);
    // The header and the pages only: the category list is a list box too.
    ClearForm(header_);
    ClearForm(pageStack());
    // Written again because clearing the header has just emptied it.
    setText(QStringLiteral("txtCat"), category().code);
    // Delete stays closed until ShowData brings up a stored item that may be deleted.
    button(QStringLiteral("cmd(3)"))->setEnabled(false);
    // Forgotten here so that the nature of one VAT code cannot be saved into the next.
    storedNature_.clear();
    comboOf(control("cbo(7)"))->setCurrentIndex(0);
    // A new payment term starts on a fixed date until the user chooses otherwise.
    firstInstalmentStart_.choose(1);
    // Both rule methods run after the boxes and options are reset, since they read those to decide
    // which fields are open.
    applyFlagRules();
    applyStartOption();
    setCaptionSuffix(QString());
    control(QStringLiteral("txt(0)"))->setFocus(Qt::OtherFocusReason);
    // Delete and saveUnbound depend on knowing whether a stored record is shown.
    holdShownRecord(false);
    setLoading(false);
}

// Opens the period dates only with chk(24) ticked, and the account fields only with chk(28)
// ticked. It runs on each toggle and after every clear or load.
void frmTabelle::applyFlagRules() {
    const bool period = qobject_cast<QAbstractButton*>(control("chk(24)"))->isChecked();
    const bool own = qobject_cast<QAbstractButton*>(control("chk(28)"))->isChecked();
    for (const char* key : {"txt(40)", "txt(41)"}) {
        // Unticking empties the fields as well as closing them, and ticking again does not bring
        // the text back. Outdated values thus cannot be saved from a closed field.
        if (!period) SetControlText(control(QString::fromLatin1(key)), QString());
        SetDisabled(control(QString::fromLatin1(key)), !period);
    }
    // pnl(52) goes with the account in txt(52); left filled, it would describe an account no
    // longer there.
    for (const char* key : {"txt(50)", "txt(51)", "txt(52)", "pnl(52)"}) {
        if (!own) SetControlText(control(QString::fromLatin1(key)), QString());
        SetDisabled(control(QString::fromLatin1(key)), !own);
    }
}

void frmTabelle::applyStartOption() {
    // With neither option ticked (a value the options do not know) both boxes stay open.
    const std::optional<int> start = firstInstalmentStart_.chosen();
    // An empty optional equals neither number, so both tests are then false. With 1 the day count
    // closes and with 0 the date closes; unlike in applyFlagRules, the text in the closed box is
    // kept.
    SetDisabled(control("txt(30)"), start == 1);
    SetDisabled(control("txt(27)"), start == 0);
}

// Adds the lookup of the record to the base check. Only a single-field check of a filled code box
// outside loading gets that far; any other call returns the base result.
bool frmTabelle::Validate(int mode, QWidget* control, int row, int col) {
    const bool valid = FieldTableForm::Validate(mode, control, row, col);
    if (valid && mode == ValidateField && control == this->control(QStringLiteral("txt(0)")) && !isLoading() &&
        !text(QStringLiteral("txt(0)")).trimmed().isEmpty()) {
        const QString key = code();
        // The normalised code is written back first, so the box shows the same key that is looked
        // up.
        setText(QStringLiteral("txt(0)"), key);
        // Typed data, of a new item or over a stored one, goes only when the user says so.
        switch (finishOverTypedWork(control, key, [&] { return ReadCodedItem(company_, category(), key).has_value(); },
                                    kTitle)) {
        // The refusal tells the caller that the new code was not accepted; MoveRecord then puts
        // the old one back.
        case OverTypedWork::Stop: return false;
        case OverTypedWork::Shown: return true;
        // The typed data stays and becomes a new item under this code. It has no place among the
        // stored codes, hence the position of -1.
        case OverTypedWork::Keep:
            keepTypedUnderKeys();
            setCaptionSuffix(QStringLiteral(" - Inserimento"));
            position_ = -1;
            return true;
        // ShowData replaces the contents with the stored item, or with an empty form for a new
        // code, and the valid result is returned below.
        case OverTypedWork::Load: ShowData();
        }
    }
    return valid;
}

// Adds range and presence rules to the declared checks. errorCode and message are left untouched
// when a rule is met.
void frmTabelle::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    // Text that does not read as a number gives no value, and the range tests below then pass over
    // it.
    const auto number = [control] { return ReadNumberEntry(ControlValue(control)); };
    if (field.key == QLatin1String("txt(23)") || field.key == QLatin1String("txt(22)")) {
        const auto n = number();
        // Both limits are allowed: 0 and 100 pass, 100.5 is refused.
        if (n && (*n < Decimal8::fromInt(0) || *n > Decimal8::fromInt(100))) {
            errorCode = FieldOwnMessage;
            message = QStringLiteral("Valore percentuale non valido! (0-100)");
        }
    } else if (field.key == QLatin1String("txt(14)") && is(category(), "VA")) {
        // Amounts keep four decimals, and the currency's print format has room for no more.
        const auto n = number();
        // With the limit at 4, the values 0 to 4 pass and 5 is refused.
        if (n && (*n < Decimal8::fromInt(0) || *n > Decimal8::fromInt(kMaxCurrencyDecimals))) {
            errorCode = FieldOwnMessage;
            message = QStringLiteral("Il numero di decimali della valuta deve essere compreso tra 0 e %1")
                          .arg(kMaxCurrencyDecimals);
        }
    } else if (field.key == QLatin1String("txt(27)") && is(category(), "CP") &&
               firstInstalmentStart_.chosen() == 1 &&
               DisplayText(ControlValue(control)).trimmed().isEmpty()) {
        // A payment term that starts on a fixed date needs that date; with the day count chosen
        // the box may stay empty.
        errorCode = FieldRequired;
    }
}

// Loads the item whose code is in the header, or prepares an insertion if it is not stored.
// Everything after the try block also runs after an error, so the window always leaves the loading
// state.
void frmTabelle::ShowData() {
    // Read before Clear, which empties the box; the code is put back below.
    const QString key = code();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Clear();
    // Clear has just switched loading off, so it must be switched on again for the fill.
    setLoading(true);
    setText(QStringLiteral("txt(0)"), key);
    bool stored = false;
    try {
        const db::Recordset rs = OpenCodedItem(company_, category(), key);
        if (rs.isEmpty()) {
            setCaptionSuffix(QStringLiteral(" - Inserimento"));
        } else {
            // The opened recordset is const, and moving to its first row needs a copy that can
            // change.
            db::Recordset row = rs;
            row.moveFirst();
            setCaptionSuffix(QStringLiteral(" - Variazione"));
            stored = true;
            setValidationState(FillLoading);
            ShowFormData(this, row, category().code);
            // The description column has a different name from one table to another, so it is
            // taken from the category instead of the field table.
            setText(QStringLiteral("txt(1)"), row.text(category().descColumn));
            fillUnbound(row);
            // Some stored items may not be deleted; Delete repeats this test for itself.
            button(QStringLiteral("cmd(3)"))->setEnabled(MayDeleteCodedItem(category().code, key));
        }
        // Gives -1 for a code that is not in the list, such as a new one.
        position_ = int(codes_.indexOf(key));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
    }
    setValidationState(FillEditing);
    // Applied after the fill, because the ticks and the start option now come from the record.
    // Fields whose box is unticked are emptied at this point.
    applyFlagRules();
    applyStartOption();
    holdShownRecord(stored);
    control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
    setLoading(false);
    QApplication::restoreOverrideCursor();
}

// Shows the values that have no column in the field table. saveUnbound is its counterpart, and a
// column added to one belongs in the other.
void frmTabelle::fillUnbound(const db::Recordset& row) {
    const CodedCategory& c = category();
    if (is(c, "DA")) {
        auto* list = qobject_cast<QListWidget*>(control("lstTD"));
        // Memo2 holds the codes of the document types together; the descriptions are looked up one
        // by one.
        for (const QString& doc : DocumentTypeCodes(row.text(QStringLiteral("Memo2")))) {
            const db::Recordset t =
                company_.query(QStringLiteral("SELECT Descrizione FROM TipiDoc WHERE Codice = ?"), {Value(doc)});
            // A code no longer found in TipiDoc is listed alone, so it is still there when the
            // record is saved.
            list->addItem(t.isEmpty() ? doc : doc + QStringLiteral(": ") + t.text(QStringLiteral("Descrizione")));
        }
    } else if (is(c, "CP")) {
        // The colon is part of the text searched for, so that a stored code does not pick a longer
        // one that begins alike.
        ComboSelectText(comboOf(control("cbo(0)")), row.text(QStringLiteral("Str1")) + QLatin1Char(':'), true);
        firstInstalmentStart_.show(row.value(QStringLiteral("sng3")));
    } else if (is(c, "CM")) {
        shownValues_.show(row.value(QStringLiteral("Visualizza")));
        statisticSigns_.show(row.value(QStringLiteral("Segno")));
        // Only "C" selects the first entry; any other content shows as "Nessuna".
        comboOf(control("cbo(3)"))->setCurrentIndex(row.text(QStringLiteral("TipoControparte")) == QLatin1String("C") ? 0 : 1);
        // A stored 3 is searched for as "3:", which finds the entry by its number and not by its
        // position.
        ComboSelectText(comboOf(control("cbo(4)")), QString::number(row.integer(QStringLiteral("ValoreProp"))) + ":", true);
        comboOf(control("cbo(5)"))->setCurrentIndex(row.text(QStringLiteral("TipoMov")) == QLatin1String("V") ? 0 : 1);
    } else if (is(c, "IV")) {
        storedNature_ = row.text(QStringLiteral("NaturaFE")).trimmed();
        QComboBox* natures = comboOf(control("cbo(7)"));
        // The search wants the exact text. An empty nature finds the blank first entry and so
        // takes the normal path.
        const int at = natures->findText(storedNature_);
        if (at >= 0) {
            natures->setCurrentIndex(at);
        } else {
            // A stored nature the list does not offer stays as it is unless another is chosen.
            natures->addItem(storedNature_ + QStringLiteral(": ?"));
            // The ending ": ?" marks this added entry. DataOK and saveUnbound recognise it and use
            // storedNature_ in place of the displayed text.
            natures->setCurrentIndex(natures->count() - 1);
        }
    }
}

bool frmTabelle::validatePage(QWidget* page) {
    // The page's own fields, then those of its frames.
    if (!ValidateForm(this, page)) return false;
    // These are the group boxes made by buildPage; the first one that fails ends the check.
    for (QGroupBox* frame : page->findChildren<QGroupBox*>())
        if (!ValidateForm(this, frame)) return false;
    return true;
}

// Checks the header, the current page and then the rules of single categories. Each step runs only
// if the earlier ones passed, so the user deals with one problem at a time.
bool frmTabelle::DataOK() {
    setValidationState(FillChecking);
    // The header, then the current category's page.
    bool ok = ValidateForm(this, header_) && validatePage(page(current_ + 1));
    if (ok && is(category(), "CP") && ComboTextBefore(comboOf(control("cbo(0)"))).trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("E' necessario definire un tipo di pagamento!"), kTitle, PromptIcon::Warning);
        ok = false;
    }
    if (ok && is(category(), "IV")) {
        VatCodeNature nature;
        const QString chosen = comboOf(control("cbo(7)"))->currentText();
        // For an added ": ?" entry the stored nature is judged, without the mark.
        nature.NaturaFE = chosen.endsWith(QLatin1String(": ?")) ? storedNature_ : chosen;
        nature.NonImponibile = qobject_cast<QAbstractButton*>(control("chk(34)"))->isChecked();
        nature.Esente = qobject_cast<QAbstractButton*>(control("chk(33)"))->isChecked();
        nature.FuoriCampo = qobject_cast<QAbstractButton*>(control("chk(35)"))->isChecked();
        // An empty or unreadable article counts as 0.
        nature.Articolo = int(Value(text("txt(21)")).tryInt().value_or(0));
        const auto rate = Value(text("txt(23)")).tryDecimal();
        // A missing rate is treated like a rate of 0. The question is only a warning: "Yes" lets
        // the save go on, "No" stops it.
        if (NaturaDaConfermare(!rate || *rate == Decimal8::fromInt(0), nature) &&
            !AskYesNo(QStringLiteral("Natura non valida per la fattura elettronica: salvare comunque?"), kTitle,
                      PromptIcon::Warning))
            ok = false;
    }
    // Reached on every outcome, since failures above only set ok and do not return early.
    setValidationState(FillEditing);
    return ok;
}

// Writes the values that the field table cannot bind. It is called on the row being saved, after
// SaveFormData.
void frmTabelle::saveUnbound(db::Recordset& row) {
    const CodedCategory& c = category();
    if (is(c, "DA")) {
        QStringList items;
        auto* list = qobject_cast<QListWidget*>(control("lstTD"));
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        // The lines carry code and description; the encoding turns them into the form that
        // DocumentTypeCodes reads back.
        row.setValue(QStringLiteral("Memo2"), Value(EncodeDocumentTypes(items)));
    } else if (is(c, "CP")) {
        row.setValue(QStringLiteral("Str1"), Value(ComboTextBefore(comboOf(control("cbo(0)"))).trimmed()));
        // With neither option ticked the column is not written, so a stored value unknown to the
        // options survives.
        if (const auto start = firstInstalmentStart_.chosen())
            row.setValue(QStringLiteral("sng3"), Value(Decimal8::fromInt(*start)));
    } else if (is(c, "CM")) {
        // With no option ticked a stored value stays as it is; a new item takes 0.
        for (auto [column, options] : {std::pair{"Visualizza", &shownValues_}, std::pair{"Segno", &statisticSigns_}}) {
            if (const auto chosen = options->chosen()) row.setValue(QString::fromLatin1(column), Value(*chosen));
            else if (!shownRecordStored()) row.setValue(QString::fromLatin1(column), Value(0));
        }
        // "Nessuna" is stored as null, not as a letter.
        row.setValue(QStringLiteral("TipoControparte"),
                     comboOf(control("cbo(3)"))->currentIndex() == 0 ? Value(QStringLiteral("C")) : Value::null());
        // "7: Prezzo di listino" is cut at the colon and saved as 7.
        row.setValue(QStringLiteral("ValoreProp"), Value(ComboTextBefore(comboOf(control("cbo(4)"))).toInt()));
        row.setValue(QStringLiteral("TipoMov"), Value(ComboTextBefore(comboOf(control("cbo(5)"))).trimmed()));
    } else if (is(c, "IV")) {
        // Must follow the same rule as DataOK, so that the nature saved is the one that was
        // checked.
        const QString chosen = comboOf(control("cbo(7)"))->currentText();
        const QString nature = chosen.endsWith(QLatin1String(": ?")) ? storedNature_ : chosen;
        row.setValue(QStringLiteral("NaturaFE"), nature.isEmpty() ? Value::null() : Value(nature));
    }
}

// Saves the shown record. The tests run from the cheapest to the one that reads the database, and
// a failure leaves the window as it was.
bool frmTabelle::SaveData() {
    // Stops the save if the code box no longer agrees with the record on screen; otherwise the
    // data would go under another code.
    if (!keysMatchShownRecord()) return false;
    if (!CheckSaveRight(kRightsKey, QStringLiteral("Salvataggio tabella"))) return false;
    const QString key = shownKey(QStringLiteral("txt(0)")).toUpper();
    // A new code is looked up again at this point, because it may have been stored since it was
    // typed.
    if (!newKeyIsFree([&] { return ReadCodedItem(company_, category(), key).has_value(); }, key,
                      control(QStringLiteral("txt(0)")), QStringLiteral("Salvataggio tabella")))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SaveCodedItem(
        company_, category(), key, text(QStringLiteral("txt(1)")),
        [&](db::Recordset& row) {
            // The bound columns are written first and the remaining ones after them, both into the
            // same row.
            SaveFormData(this, row, category().code, false, QString());
            saveUnbound(row);
        },
        host::Host().Session().UserName);
    QApplication::restoreOverrideCursor();
    if (!saved) return false;
    try {
        // Read again so that a new code takes its place in the order used by the move buttons.
        codes_ = CodedItemCodes(company_, category());
    } catch (const std::exception& e) {
        // The item is already saved, so a failed reading of the list is reported but does not turn
        // the result into a failure.
        MngError(e, kTitle);
    }
    position_ = int(codes_.indexOf(key));
    holdShownRecord(true);
    return true;
}

// The first test that stops ends the press: SaveData runs only after DataOK has passed. The window
// is emptied only after a successful save.
bool frmTabelle::Confirm() {
    if (loadedForThePress() || !DataOK() || !SaveData()) return false;
    Clear();
    return true;
}

// Deletes the shown item but leaves it on screen; the button's handler clears the window when this
// returns true.
bool frmTabelle::Delete() {
    if (!keysMatchShownRecord()) return false;
    const QString key = shownKey(QStringLiteral("txt(0)")).toUpper();
    // Tested again although the button is closed in these cases, because the method can also be
    // called directly.
    if (key.isEmpty() || !shownRecordStored() || !MayDeleteCodedItem(category().code, key)) return false;
    if (!CheckDeleteRight(kRightsKey, QStringLiteral("Eliminazione tabella"))) return false;
    if (!AskYesNo(QStringLiteral("Eliminare l'elemento ") + key + QStringLiteral(" per la tabella ") +
                      category().caption + QStringLiteral(" ?"),
                  kTitle))
        return false;
    if (!DeleteCodedItem(company_, category(), key)) return false;
    // Dropping the code here spares a new reading of the list.
    codes_.removeAll(key);
    return true;
}

// Directions are 0 for first, 1 for previous and 2 for next; any other number goes to the last
// code.
void frmTabelle::MoveRecord(int direction) {
    if (codes_.isEmpty()) return;
    switch (direction) {
    case 0: position_ = 0; break;
    // The ends hold instead of wrapping round. With five codes, next from position 4 stays at 4
    // and previous from 0 stays at 0; from -1 both go to 0.
    case 1: position_ = position_ <= 0 ? 0 : position_ - 1; break;
    case 2: position_ = position_ < 0 ? 0 : qMin(position_ + 1, int(codes_.size()) - 1); break;
    default: position_ = int(codes_.size()) - 1; break;
    }
    // Only the code is set here; the record itself is loaded by the Validate call that follows.
    setText(QStringLiteral("txt(0)"), codes_.at(position_));
    // Declined over a new item's typed data, the move does not happen: its own code stays.
    if (!Validate(ValidateField, control(QStringLiteral("txt(0)")))) {
        restoreDeclinedKeys();
        // Found again from the restored code, which gives -1 when that code is not stored.
        position_ = int(codes_.indexOf(code()));
    }
}

// Opens the choice list for a field. The code box needs a query that depends on the category;
// other fields use the list declared in the field table.
void frmTabelle::browseField(QWidget* control) {
    const QString key = ControlKey(control);
    FieldList list;
    if (key == QLatin1String("txt(0)")) {
        const CodedCategory& c = category();
        const db::Dialect& d = company_.dialect();
        // Banks show extra columns. Other categories with a table of their own use its column
        // names, and the rest share Tabelle, filtered by Cat. Names go through the dialect because
        // some, like Desc, are SQL keywords.
        if (is(c, "BA"))
            list.source = QStringLiteral("SELECT Codice_Banca AS Codice, Descrizione_Banca AS Descrizione, Agenzia, "
                                         "BancaPropria FROM TabBanch");
        else if (c.dedicated())
            list.source = QStringLiteral("SELECT %1 AS Codice, %2 AS Descrizione FROM %3")
                              .arg(d.identifier(c.keyColumn), d.identifier(c.descColumn), d.identifier(c.table));
        else
            list.source = QStringLiteral("SELECT Cod AS Codice, %1 AS Descrizione FROM Tabelle WHERE Cat = %2")
                              .arg(d.identifier(QStringLiteral("Desc")), d.textLiteral(c.code));
        list.fields = QStringLiteral("Codice");
        list.title = c.caption;
        list.browseField = QStringLiteral("Codice");
    } else if (const FieldSpec* field = FindField(fields(), key); field && field->list.isSet()) {
        list = field->list;
    } else {
        // A field without a declared list has nothing to open.
        return;
    }
    // The choice is written back to the field the list was opened from.
    list.targets = key;
    // Nothing is followed up when the list is closed without a choice.
    if (OpenFieldList(control, list)) followListChoice(control);
}

void frmTabelle::addDocumentType() {
    FieldList list{QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc"), QStringLiteral("Codice,Descrizione"),
                   QStringLiteral("txtTD(0),txtTD(1)"), QStringLiteral("Tipi documenti"), QStringLiteral("Codice")};
    // Emptied first, so that a code left from an earlier choice is not taken for a new one.
    setText(QStringLiteral("txtTD(0)"), QString());
    if (!OpenFieldList(control(QStringLiteral("txtTD(0)")), list)) return;
    const QString chosen = text(QStringLiteral("txtTD(0)")).trimmed();
    if (chosen.isEmpty()) return;
    auto* lst = qobject_cast<QListWidget*>(control("lstTD"));
    // A type already in the list is not added twice, whatever its case. Encoding a single line
    // gives its code plus one closing character, which chopped(1) removes before the comparison.
    for (int i = 0; i < lst->count(); ++i)
        if (EncodeDocumentTypes({lst->item(i)->text()}).chopped(1).compare(chosen, Qt::CaseInsensitive) == 0) return;
    // The same "code: description" form that fillUnbound builds, so both kinds of line can be
    // encoded alike.
    lst->addItem(chosen + QStringLiteral(": ") + text(QStringLiteral("txtTD(1)")));
    lst->setCurrentRow(lst->count() - 1);
}

void frmTabelle::removeDocumentType() {
    auto* lst = qobject_cast<QListWidget*>(control("lstTD"));
    QListWidgetItem* item = lst->currentItem();
    // With no line selected, or an empty one, there is nothing to ask about.
    if (!item || item->text().trimmed().isEmpty()) return;
    const QString doc = EncodeDocumentTypes({item->text()}).chopped(1);
    // Deleting the item also takes it out of the list widget. The stored record changes only at
    // the next save.
    if (AskYesNo(QStringLiteral("Escludere il tipo documento ") + doc +
                     QStringLiteral(" dalla lista dei documenti da elaborare?"),
                 kTitle))
        delete item;
}

// Prints the current category's table. The file is searched for again here, so the method does not
// depend on the state of the button.
void frmTabelle::Print() {
    const QString file = reports::FindReportFile(host::Host().Session().ReportsPath, host::Host().Session().CodCustom,
                                                 CategoryReportFile(category().code), true);
    reports::cReport* report = host::Host().ReportObject();
    if (file.isEmpty() || !report) return;
    try {
        report->Init();
        report->Title = windowTitle();
        // A false answer ends the print before the wait cursor is set.
        if (!report->GetReportOutput()) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        short destination = report->Destination;
        report->StampaReport(file, windowTitle(),
                             CodedTablePrintFormulas(host::Host().Session().UserName, host::Host().Session().DesAzienda),
                             destination);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // Qt ignores this call when no override cursor is set, so it also suits an error thrown
        // before the wait cursor appeared.
        QApplication::restoreOverrideCursor();
        MngError(e, QStringLiteral("Stampa tabelle"));
    }
}

void frmTabelle::closeEvent(QCloseEvent* event) {
    FieldTableForm::closeEvent(event);
    // Emptied only once the close is accepted, since the base class may refuse it. A later window
    // then does not inherit this one's choice of tables.
    if (event->isAccepted()) UsrTabList.clear();
}

}  // namespace velmarp::registries
