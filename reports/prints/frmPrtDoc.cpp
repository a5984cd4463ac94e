/*
 * Builds the document print window, turns its fields into a DocSelection and sends that to one of
 * two printing functions. A table of field specifications drives creation, validation and
 * decoding; the constructor lays the fields out, and Init fills the combos and wires their signals
 * before Clear sets the defaults. Leaving a field goes through Lookup, which masks and decodes the
 * code and, when no error results, calls Exec to refresh whatever depends on it. The print type
 * steers the rest: type 0 prints single documents with a layout chosen from the document type's
 * reports, while higher numbers print lists. Confirm validates through DataOK and then runs
 * ShowData.
 */
#include "prints/frmPrtDoc.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FormHooks.h"
#include "forms/ValidationCodes.h"
#include "prints/DocPrintRun.h"
#include "prints/PrintContext.h"
#include "prints/PrintFieldSpecs.h"
#include "prints/TypeReports.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"
#include "forms/FieldFinishing.h"

namespace velmarp::reports {

using namespace forms;

namespace {

// A QPointer goes back to null by itself when the window is destroyed, so instance() doesn't
// return a dangling pointer after a close that deletes the form.
QPointer<frmPrtDoc> theWindow;

const QString kCaption = QStringLiteral("Stampa documenti");
const QString kAll = QStringLiteral("(tutti)");
// Format for the dates the code itself writes into the period fields: 5 March 2024 becomes
// 05/03/2024.
const QString kDay = QStringLiteral("dd/MM/yyyy");

// The two queries play different parts: the first has a placeholder for one typed code and returns
// its name, the second returns the whole ordered list. The Codice and Descrizione aliases give the
// columns the same names that the other coded fields' queries use.
FieldSpec Client(const char* key, const char* caption, const char* panel) {
    return CodedField(key, caption, 16, panel,
                      QStringLiteral("SELECT cmclcodcli AS Codice, cmclragsoc AS Descrizione FROM TbClient WHERE cmclcodcli = ?"),
                      QStringLiteral("SELECT cmclcodcli AS Codice, cmclragsoc AS Nome, cmclcitta AS Localita FROM TbClient "
                                     "ORDER BY cmclcodcli"),
                      "Clienti")
        .hinted(QStringLiteral("Specificare il codice cliente (F8 per accedere alla lista)"));
}

// The category is written into the SQL text itself and only the code is bound as a parameter, so
// callers must pass a fixed literal, as the XC and TC uses in Fields() do. The column name desc
// stays in double quotes because DESC is an SQL keyword.
FieldSpec CategoryCode(const char* key, const char* caption, const char* category, const char* panel, const char* title) {
    const QString cat = QString::fromLatin1(category);
    return CodedField(key, caption, 10, panel,
                      QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = '%1' AND Cod = ?")
                          .arg(cat),
                      QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = '%1' ORDER BY Cod")
                          .arg(cat),
                      title);
}

// Defines each key that the window later asks for through control(), combo() or text(), so
// renaming one here means changing the layout strings in the constructor and the key comparisons
// in Lookup, Exec and listOf too. The document type and both dates are mandatory. The line field,
// txt(54), carries no query of its own: a line is identified only together with its group, so
// lookUpLine() decodes it instead.
FieldTable Fields() {
    return {
        ComboField("cbo(3)", "Tipo stampa").hinted(QStringLiteral("Selezionare la tipologia di stampa")),
        CodedField("txt(0)", "Tipo documento", 6, "pnl(0)",
                   QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc WHERE Codice = ?"),
                   QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc ORDER BY Codice"), "Tipi documento")
            .mandatory()
            .hinted(QStringLiteral("Premere F8 per scegliere il tipo di documento")),
        PanelField("pnl(0)"),
        CodeField("txt(10)", "Serie", 1),
        FieldSpec(QStringLiteral("txt(4)"), QStringLiteral("Da data"))
            .checked(CheckDate, 10)
            .mandatory()
            .hinted(QStringLiteral("Specificare il periodo di inizio stampa")),
        FieldSpec(QStringLiteral("txt(5)"), QStringLiteral("a data"))
            .checked(CheckDate, 10)
            .mandatory()
            .hinted(QStringLiteral("Specificare la data di fine periodo di stampa")),
        FieldSpec(QStringLiteral("txt(9)"), QStringLiteral("Dal numero")).checked(CheckNumeric).formatted(QStringLiteral("#")),
        FieldSpec(QStringLiteral("txt(11)"), QStringLiteral("al numero")).checked(CheckNumeric).formatted(QStringLiteral("#")),
        ComboField("cbo(0)", "Tipo anagrafica"),
        Client("txt(8)", "Da codice", "pnl(6)"),
        PanelField("pnl(6)"),
        Client("txt(1)", "A codice", "pnl(1)"),
        PanelField("pnl(1)"),
        CategoryCode("txt(44)", "Categoria", "XC", "pnl(44)", "Categorie")
            .hinted(QStringLiteral("premere F8 per selezionare una categoria; per creare una nuova categoria "
                                   "utilizzare le Tabelle generali")),
        PanelField("pnl(44)"),
        CategoryCode("txt(25)", "Tipologia", "TC", "pnl(25)", "Tipologie")
            .hinted(QStringLiteral("premere F8 per selezionare una tipologia; per creare una nuova tipologia "
                                   "utilizzare le Tabelle Generali")),
        PanelField("pnl(25)"),
        ComboField("cbo(1)", "Stato documento").hinted(QStringLiteral("Scegliere il tipo di filtro sullo stato documento")),
        FieldSpec(QStringLiteral("chk(0)"), QStringLiteral("Stampa/totalizza ritenute"), FieldWidget::Check),
        ComboField("cboGG(1)", "Elabora clienti con giorno di visita"),
        ComboField("cbo(5)", "Ordina per"),
        CodedField("txt(17)", "Amministratore", 16, "pnl(10)",
                   QStringLiteral("SELECT CodAnag AS Codice, RagSoc AS Descrizione FROM Anagrafiche WHERE TipoAnag = 'A' "
                                  "AND CodAnag = ?"),
                   QStringLiteral("SELECT CodAnag AS Codice, RagSoc AS Nome, Ind AS Indirizzo, Loc AS Localita, "
                                  "Prov FROM Anagrafiche WHERE TipoAnag = 'A' ORDER BY CodAnag"),
                   "Amministratori"),
        PanelField("pnl(10)"),
        CodedField("txt(15)", "Servizio", 20, "pnl(7)",
                   QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli WHERE CodArt = ?"),
                   QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli ORDER BY CodArt"), "Servizi"),
        PanelField("pnl(7)"),
        CodedField("txt(16)", "Gruppo/Categoria", 4, "pnl(8)",
                   QStringLiteral("SELECT Gruppo AS Codice, DesGruppo AS Descrizione FROM GruppiMerceologici "
                                  "WHERE Linea = '' AND Gruppo = ?"),
                   QStringLiteral("SELECT Gruppo AS Codice, DesGruppo AS Descrizione FROM GruppiMerceologici "
                                  "WHERE Linea = '' ORDER BY Gruppo"),
                   "Gruppi merceologici - Gruppi"),
        PanelField("pnl(8)"),
        CodeField("txt(54)", "Linea", 4),
        PanelField("pnl(9)"),
        ComboField("cbo(4)", "Stato righe"),
        TextField("txt(12)", "Titolo stampa (facoltativo)", 255)
            .hinted(QStringLiteral("E' possibile specificare un titolo per la stampa")),
        ComboField("cbo(2)", "Report da utilizzare"),
        CodedField("txt(2)", "Da agente", 16, "pnl(2)",
                   QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Descrizione FROM TbFornitori "
                                  "WHERE cmfoFlagAgente = TRUE AND cmfocodfor = ?"),
                   QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Nome FROM TbFornitori WHERE cmfoFlagAgente = TRUE "
                                  "ORDER BY cmfocodfor"),
                   "Agenti"),
        PanelField("pnl(2)"),
        CodedField("txt(3)", "Ad agente", 16, "pnl(3)",
                   QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Descrizione FROM TbFornitori "
                                  "WHERE cmfoFlagAgente = TRUE AND cmfocodfor = ?"),
                   QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Nome FROM TbFornitori WHERE cmfoFlagAgente = TRUE "
                                  "ORDER BY cmfocodfor"),
                   "Agenti"),
        PanelField("pnl(3)"),
        ZoneField("txt(6)", "Da zona", "pnl(4)"),
        PanelField("pnl(4)"),
        ZoneField("txt(7)", "A zona", "pnl(5)"),
        PanelField("pnl(5)"),
    };
}

// The position in this array is the print type number, stored as item data by Init. Position 0
// goes to PrintSelectedDocuments and positions 1 to 5 go to PrintDocumentList, so reordering the
// texts changes what is printed. Init's loop bound of 6 must follow the length of the array.
const char* const kPrintTypes[] = {"Stampa i singoli documenti",
                                   "Stampa riepilogativa documenti",
                                   "Stampa dettaglio documenti",
                                   "Segnalazione documenti a cliente",
                                   "Stampa riepilogativa documenti (con ritenute e c.p.a.)",
                                   "Stampa riepilogativa documenti per cliente"};

// Gives the document state choices worded for the category of the document type; case and outer
// spaces don't matter, so " pf" is read as PF. An empty or unlisted category gets the general
// wording. The texts are more than labels: selection() passes the chosen one to StatesOfEntry, so
// the state numbers before the colon must stay in place when the wording changes.
QStringList StateEntries(const QString& category) {
    const QString c = category.trimmed().toUpper();
    if (c == QLatin1String("PF"))
        return {"0: Nuovo", "7: Parz. pagato", "0,7: Nuovo + Parz. pagato", "10: Pagato", kAll};
    if (c == QLatin1String("OC") || c == QLatin1String("OF"))
        return {"0: Nuovo", "7: Parz. evaso", "0,7: Nuovo + Parz. evaso", "10: evaso", kAll};
    return {"0: Nuovo", "7: Parz. completato", "0,7: Nuovo + Parz. completato", "10: Completato", kAll};
}

}  // namespace

// Null when no window exists, so callers have to test the result.
frmPrtDoc* frmPrtDoc::instance() { return theWindow; }

// The base class receives the field table first, and addFields then places its controls by key; a
// bar in a string puts several keys on one row, such as a code next to the panel for its
// description. Combos are still empty when this ends: Init must run before the window is used.
frmPrtDoc::frmPrtDoc(QWidget* parent) : PrintForm(Fields(), parent) {
    setObjectName(QStringLiteral("frmPrtDoc"));
    setWindowTitle(kCaption);
    auto* main = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    addFields({"cbo(3)"}, QString(), this, top);
    main->addLayout(top);
    auto* head = new QGroupBox(QStringLiteral(" Filtro su testata"), this);
    auto* headGrid = new QGridLayout(head);
    addFields({"txt(0)|pnl(0)", "txt(10)", "txt(4)|txt(5)", "txt(9)|txt(11)", "cbo(0)", "txt(8)|pnl(6)",
               "txt(1)|pnl(1)", "txt(44)|pnl(44)", "txt(25)|pnl(25)", "cbo(1)", "txt(17)|pnl(10)",
               "txt(2)|pnl(2)", "txt(3)|pnl(3)", "txt(6)|pnl(4)", "txt(7)|pnl(5)"},
              QString(), head, headGrid);
    main->addWidget(head);
    auto* rows = new QGroupBox(QStringLiteral(" Filtro sul dettaglio"), this);
    auto* rowsGrid = new QGridLayout(rows);
    addFields({"txt(15)|pnl(7)", "txt(16)|pnl(8)|txt(54)|pnl(9)", "cbo(4)"}, QString(), rows, rowsGrid);
    main->addWidget(rows);
    auto* other = new QGroupBox(QStringLiteral(" Altre opzioni"), this);
    auto* otherGrid = new QGridLayout(other);
    addFields({"chk(0)", "cboGG(1)", "cbo(5)", "txt(12)", "cbo(2)"}, QString(), other, otherGrid);
    main->addWidget(other);
    auto* buttons = new QHBoxLayout;
    confirm_ = new QPushButton(QStringLiteral("&Conferma"), this);
    clear_ = new QPushButton(QStringLiteral("&Pulisci"), this);
    exit_ = new QPushButton(QStringLiteral("&Esci"), this);
    forms::LeavesFieldUnfinished(clear_);
    forms::LeavesFieldUnfinished(exit_);
    // In a dialog, an auto-default button can be pressed by Enter from another field. Turning this
    // off keeps Enter in a field from starting a print, a clear or a close.
    for (QPushButton* b : {confirm_, clear_, exit_}) b->setAutoDefault(false);
    buttons->addWidget(confirm_);
    buttons->addWidget(clear_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    main->addLayout(buttons);
    // ShowData runs only after DataOK has accepted the fields, so a failed validation leaves the
    // window as it is and prints nothing.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (DataOK()) ShowData();
    });
    connect(clear_, &QPushButton::clicked, this, [this] { Clear(); });
    connect(exit_, &QPushButton::clicked, this, [this] { close(); });

    // The agent and zone ranges are kept hidden; their conditions still apply when filled.
    for (const char* key : {"txt(2)", "pnl(2)", "txt(3)", "pnl(3)", "txt(6)", "pnl(4)", "txt(7)", "pnl(5)"})
        control(QString::fromLatin1(key))->setVisible(false);
    // Labels are separate widgets and would stay on screen without their field. isHidden() is the
    // right test here because the window isn't shown yet: isVisible() would be false for the whole
    // form and would hide every label that has a buddy.
    for (QLabel* label : findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && buddy->isHidden()) label->setVisible(false);
    control(QStringLiteral("txt(2)"))->setEnabled(false);
    control(QStringLiteral("txt(3)"))->setEnabled(false);
    watchFields();
    theWindow = this;
}

QComboBox* frmPrtDoc::combo(const QString& key) { return qobject_cast<QComboBox*>(control(key)); }

// Fills the combos and connects their signals once. A second call while the window is loaded just
// brings it to the front, which avoids duplicate entries and connections and keeps what the user
// has typed. TipoDoc, NumDocDa and NumDocA must be set before the first call, as they are read
// only at its end.
void frmPrtDoc::Init() {
    if (IsLoaded) {
        raise();
        activateWindow();
        return;
    }
    setLoading(true);
    const PrintContext context = CurrentPrintContext();
    QComboBox* types = combo(QStringLiteral("cbo(3)"));
    for (int i = 0; i < 6; ++i) types->addItem(QString::fromUtf8(kPrintTypes[i]), i);
    combo(QStringLiteral("cbo(0)"))->addItem(QStringLiteral("Cliente"));
    combo(QStringLiteral("cbo(1)"))->addItems({"0: Nuovo", "10: Completato", kAll});
    combo(QStringLiteral("cbo(4)"))->addItems(
        {"0: Nuovo", "7: Parz.evaso", "0,7: Nuovo + Parz.evaso", "10: Evaso/Completato", kAll});
    combo(QStringLiteral("cbo(5)"))->addItems({"Documento, data", "Cliente, documento"});
    QComboBox* days = combo(QStringLiteral("cboGG(1)"));
    // The blank first entry makes the combo index equal the day number: index 0 means no day,
    // indexes 1 to 7 are the days. selection() relies on this.
    days->addItem(QString());
    for (int day = 1; day <= 7; ++day) days->addItem(VisitDayName(day));
    days->setEnabled(false);
    // The administrator filter belongs to the condominium module. Without that feature the field,
    // its panel and its label are hidden, and selection() then leaves the administrator out.
    const bool condomini = context.feature(QStringLiteral("moduli\\condomini"));
    for (const char* key : {"txt(17)", "pnl(10)"}) control(QString::fromLatin1(key))->setVisible(condomini);
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == control(QStringLiteral("txt(17)"))) label->setVisible(condomini);
    // activated fires on a choice by the user, not on setCurrentIndex. Code that changes these
    // combos must therefore call the handler itself, as selectPrintType() and Clear() do.
    connect(types, qOverload<int>(&QComboBox::activated), this, [this] { printTypeChosen(); });
    connect(combo(QStringLiteral("cbo(0)")), qOverload<int>(&QComboBox::activated), this,
            [this] { partyTypeChosen(); });
    // The hook runs with the combos filled but before Clear(), so text it writes into the table's
    // text fields or panels is blanked again a moment later.
    forms::RaiseHook({QStringLiteral("PrtDocInit"), QVariant::fromValue<QObject*>(this)});
    setLoading(false);
    IsLoaded = true;
    Clear();
    // The preset goes in after Clear(), which would wipe it. Type 0 is selected before the
    // document type is set, because Exec loads the layouts for a type only while single printing
    // is chosen. A number of 0 means no limit was given and leaves its field blank.
    if (!TipoDoc.isEmpty()) {
        selectPrintType(0);
        setDocumentType(TipoDoc);
        if (NumDocDa != 0) setText(QStringLiteral("txt(9)"), QString::number(NumDocDa));
        if (NumDocA != 0) setText(QStringLiteral("txt(11)"), QString::number(NumDocA));
    }
}

// Returns the window to its defaults: empty filters, first party type, first ordering and print
// type 4. It needs the combos filled, so Init calls it last before applying a preset.
void frmPrtDoc::Clear() {
    setLoading(true);
    for (const FieldSpec& f : fields())
        if (f.widget == FieldWidget::Text || f.widget == FieldWidget::Panel) setText(f.key, QString());
    if (auto* check = qobject_cast<QCheckBox*>(control(QStringLiteral("chk(0)")))) check->setChecked(false);
    combo(QStringLiteral("cbo(1)"))->setCurrentIndex(-1);
    combo(QStringLiteral("cbo(4)"))->setCurrentIndex(-1);
    combo(QStringLiteral("cboGG(1)"))->setCurrentIndex(-1);
    setWindowTitle(kCaption);
    const int year = CurrentPrintContext().calendarYear;
    // January of the calendar year is a fallback. selectPrintType(4) below replaces each date with
    // the start or end of the context's year when that date is valid, so January remains only
    // where the context gives none.
    setText(QStringLiteral("txt(4)"), QDate(year, 1, 1).toString(kDay));
    setText(QStringLiteral("txt(5)"), QDate(year, 1, 31).toString(kDay));
    combo(QStringLiteral("cbo(0)"))->setCurrentIndex(0);
    combo(QStringLiteral("cbo(5)"))->setCurrentIndex(0);
    setLoading(false);
    // Setting the combo index in code doesn't fire activated, so the visit day combo has to be
    // brought in line with the party type by hand.
    partyTypeChosen();
    selectPrintType(4);
    combo(QStringLiteral("cbo(3)"))->setFocus();
}

// Returns the number stored as item data, or -1 when nothing is selected. The combo is first
// sought by object name and then through the field table; the const_cast is there because combo()
// is not const.
int frmPrtDoc::printType() const {
    auto* types = findChild<QComboBox*>(QStringLiteral("cbo(3)"));
    if (!types) types = const_cast<frmPrtDoc*>(this)->combo(QStringLiteral("cbo(3)"));
    return types && types->currentIndex() >= 0 ? types->currentData().toInt() : -1;
}

// An unknown number makes findData return -1, which clears the selection. printTypeChosen() then
// sees -1 and sets the window up as for a list, and ShowData prints nothing.
void frmPrtDoc::selectPrintType(int number) {
    QComboBox* types = combo(QStringLiteral("cbo(3)"));
    const int index = types->findData(number);
    types->setCurrentIndex(index);
    printTypeChosen();
}

// Switches the window between single printing and lists. Title and withholding options are enabled
// for lists, the layout combo for single documents. Either way the period is rewritten, so dates
// typed before changing the print type are lost.
void frmPrtDoc::printTypeChosen() {
    const bool single = printType() == 0;
    const PrintContext context = CurrentPrintContext();
    control(QStringLiteral("txt(12)"))->setEnabled(!single);
    control(QStringLiteral("chk(0)"))->setEnabled(!single);
    QComboBox* reports = combo(QStringLiteral("cbo(2)"));
    reports->setEnabled(single);
    if (single) {
        setText(QStringLiteral("txt(12)"), QString());
        LoadDocReports();
        const QDate loaded = context.loadedOn.isValid() ? context.loadedOn : QDate::currentDate();
        // Single printing proposes one month: the year comes from the context's calendar year, the
        // month from the loading date. With calendar year 2023 and a loading date of 15 February
        // 2024, the first day is 01/02/2023; adding a month and taking off a day gives 28/02/2023,
        // so month lengths and leap years need no special case.
        const QDate first(context.calendarYear > 0 ? context.calendarYear : loaded.year(), loaded.month(), 1);
        setText(QStringLiteral("txt(4)"), first.toString(kDay));
        setText(QStringLiteral("txt(5)"), first.addMonths(1).addDays(-1).toString(kDay));
    } else {
        reports->clear();
        reportFiles_.clear();
        // Each limit is written on its own, so an invalid one leaves the date already in that
        // field.
        if (context.yearStart.isValid()) setText(QStringLiteral("txt(4)"), context.yearStart.toString(kDay));
        if (context.yearEnd.isValid()) setText(QStringLiteral("txt(5)"), context.yearEnd.toString(kDay));
    }
}

// The visit day applies to clients alone. For another party the choice is removed as well as
// disabled, since selection() reads the index even from a disabled combo.
void frmPrtDoc::partyTypeChosen() {
    QComboBox* days = combo(QStringLiteral("cboGG(1)"));
    const bool client = combo(QStringLiteral("cbo(0)"))->currentIndex() == 0;
    days->setEnabled(client);
    if (!client) days->setCurrentIndex(-1);
}

void frmPrtDoc::selectStateEntry(int index) { combo(QStringLiteral("cbo(1)"))->setCurrentIndex(index); }
void frmPrtDoc::selectRowStateEntry(int index) { combo(QStringLiteral("cbo(4)"))->setCurrentIndex(index); }

// Refills the layout combo for the typed document type and selects the first layout. Without a
// connection or a type, both the combo and the file list stay empty.
void frmPrtDoc::LoadDocReports() {
    QComboBox* reports = combo(QStringLiteral("cbo(2)"));
    reports->clear();
    reportFiles_.clear();
    const PrintContext context = CurrentPrintContext();
    if (!context.connection) return;
    const QString type = text(QStringLiteral("txt(0)")).trimmed();
    if (type.isEmpty()) return;
    for (const TypeReport& r : ReadTypeReports(*context.connection, type)) {
        // Title and file are added together so that a combo index is also an index into
        // reportFiles_. ShowData depends on this match; sorting or filtering one without the other
        // would print with the wrong layout.
        reports->addItem(r.title);
        reportFiles_ << r.file;
    }
    if (reports->count() > 0) reports->setCurrentIndex(0);
}

// Rebuilds the state choices from the category of the typed document type. A missing connection or
// an unknown type leaves the category empty, which gives the general entries. No entry is selected
// afterwards, so a state chosen earlier must be chosen again when the type is entered again.
void frmPrtDoc::FillDocStateFilter() {
    QString category;
    const PrintContext context = CurrentPrintContext();
    if (context.connection) {
        const db::Recordset type = context.connection->query(
            QStringLiteral("SELECT Categoria FROM TipiDoc WHERE Codice = ?"), {Value(text(QStringLiteral("txt(0)")))});
        if (!type.isEmpty()) category = type.value(0).toText();
    }
    QComboBox* states = combo(QStringLiteral("cbo(1)"));
    states->clear();
    states->addItems(StateEntries(category));
    states->setCurrentIndex(-1);
}

// Goes through Lookup rather than just setting the text, so the description, layouts and state
// entries follow the code. The error code is dropped: the caller isn't told when the type doesn't
// exist.
void frmPrtDoc::setDocumentType(const QString& code) {
    setText(QStringLiteral("txt(0)"), code);
    int error = 0;
    Lookup(control(QStringLiteral("txt(0)")), error);
}

// Runs when a code has to be decoded. The mask is applied first because the queries compare the
// code exactly, and Exec comes last, and only without an error, so that dependent fields are never
// filled from a code that was refused.
void frmPrtDoc::Lookup(QWidget* field, int& errorCode, int row, int col) {
    const QString key = ControlKey(field);
    const PrintContext context = CurrentPrintContext();
    if (!context.clientMask.isEmpty() && (key == QLatin1String("txt(8)") || key == QLatin1String("txt(1)") ||
                                          key == QLatin1String("txt(17)"))) {
        const QString typed = text(key).trimmed();
        // A blank entry skips the mask, so an optional filter left empty stays empty instead of
        // becoming a formatted code.
        if (!typed.isEmpty()) setText(key, FormatValue(typed, context.clientMask));
    } else if (!context.serviceMask.isEmpty() && key == QLatin1String("txt(15)")) {
        const QString typed = text(key).trimmed();
        if (!typed.isEmpty()) setText(key, FormatValue(typed, context.serviceMask));
    }
    if (key == QLatin1String("txt(54)")) lookUpLine(field, errorCode);
    else FieldTableForm::Lookup(field, errorCode, row, col);
    if (errorCode == 0) Exec(key);
}

// Decodes the line within the group in txt(16), since the same line code may occur under several
// groups. The code is upper-cased in the field itself. A blank line or a missing connection leaves
// errorCode untouched and so counts as accepted.
void frmPrtDoc::lookUpLine(QWidget* field, int& errorCode) {
    const QString line = text(QStringLiteral("txt(54)")).trimmed().toUpper();
    setText(QStringLiteral("txt(54)"), line);
    // The old description goes first, so it can't remain beside a new code that is blank or not
    // found.
    setText(QStringLiteral("pnl(9)"), QString());
    if (line.isEmpty()) return;
    const PrintContext context = CurrentPrintContext();
    if (!context.connection) return;
    const db::Recordset found = context.connection->query(
        QStringLiteral("SELECT DesLinea FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ?"),
        {Value(text(QStringLiteral("txt(16)")).trimmed()), Value(line)});
    if (found.isEmpty()) errorCode = FieldNotInArchive;
    else setText(QStringLiteral("pnl(9)"), found.value(0).toText());
    Q_UNUSED(field)
}

// Updates what depends on a field just decoded. A new document type reloads the state entries and,
// for single printing, the layouts; the start of a range may fill its end.
void frmPrtDoc::Exec(const QString& name, const Value&, int) {
    if (name == QLatin1String("txt(0)")) {
        if (printType() == 0) LoadDocReports();
        FillDocStateFilter();
        return;
    }
    // Each pair is the start and end of a range. Typing client 100 in txt(8) with txt(1) blank
    // copies 100 there, so one code selects one client; an end already filled is kept.
    const std::pair<const char*, const char*> ranges[] = {{"txt(8)", "txt(1)"}, {"txt(2)", "txt(3)"}, {"txt(6)", "txt(7)"}};
    for (const auto& [from, to] : ranges)
        if (name == QLatin1String(from) && text(QString::fromLatin1(to)).trimmed().isEmpty()) {
            setText(QString::fromLatin1(to), text(name));
            int error = 0;
            // The base class lookup is called directly to fill the description. The text copied
            // has already been masked, and going through this class's Lookup would only repeat
            // that and call Exec again.
            FieldTableForm::Lookup(control(QString::fromLatin1(to)), error);
        }
}

// Takes a snapshot of the fields, with codes trimmed. Dates that can't be read are handed on as
// they are, and ShowData checks them before printing.
DocSelection frmPrtDoc::selection() {
    DocSelection s;
    s.tipoDoc = text(QStringLiteral("txt(0)")).trimmed();
    s.from = TypedDate(text(QStringLiteral("txt(4)")));
    s.to = TypedDate(text(QStringLiteral("txt(5)")));
    s.numberFrom = ReadWholeEntry(text(QStringLiteral("txt(9)")));
    s.numberTo = ReadWholeEntry(text(QStringLiteral("txt(11)")));
    s.serie = text(QStringLiteral("txt(10)")).trimmed();
    s.clientFrom = text(QStringLiteral("txt(8)")).trimmed();
    s.clientTo = text(QStringLiteral("txt(1)")).trimmed();
    s.states = StatesOfEntry(combo(QStringLiteral("cbo(1)"))->currentText());
    s.agentFrom = text(QStringLiteral("txt(2)")).trimmed();
    s.agentTo = text(QStringLiteral("txt(3)")).trimmed();
    s.zoneFrom = text(QStringLiteral("txt(6)")).trimmed();
    s.zoneTo = text(QStringLiteral("txt(7)")).trimmed();
    s.category = text(QStringLiteral("txt(44)")).trimmed();
    s.typology = text(QStringLiteral("txt(25)")).trimmed();
    // isVisibleTo(this) asks whether the field would show when the window does, so the answer is
    // right even while the window itself is not on screen. A hidden administrator field adds no
    // condition.
    if (control(QStringLiteral("txt(17)"))->isVisibleTo(this))
        s.administrator = text(QStringLiteral("txt(17)")).trimmed();
    s.service = text(QStringLiteral("txt(15)")).trimmed();
    s.group = text(QStringLiteral("txt(16)")).trimmed();
    s.line = text(QStringLiteral("txt(54)")).trimmed();
    // No selection gives index -1, which is raised to 0, the same value as the blank entry: no
    // visit day.
    s.visitDay = std::max(0, combo(QStringLiteral("cboGG(1)"))->currentIndex());
    s.rowStates = StatesOfEntry(combo(QStringLiteral("cbo(4)"))->currentText());
    s.orderByClient = combo(QStringLiteral("cbo(5)"))->currentIndex() == 1;
    return s;
}

// Prints according to the print type: 0 for the selected documents, above 0 for a list. With no
// type chosen, -1, neither branch runs.
void frmPrtDoc::ShowData() {
    const PrintContext context = CurrentPrintContext();
    const DocSelection s = selection();
    // The selection can be printed only with two valid dates. Focus goes to the first one that
    // fails: the start if it is invalid, otherwise the end.
    if (!s.from.isValid() || !s.to.isValid()) {
        ShowMessage(QStringLiteral("Specificare entrambe le date del periodo di stampa."), kCaption,
                    PromptIcon::Warning);
        control(s.from.isValid() ? QStringLiteral("txt(5)") : QStringLiteral("txt(4)"))->setFocus();
        return;
    }
    // The window may be destroyed before the print call returns, so the cursor is restored only if
    // the QPointer still finds it.
    QPointer<frmPrtDoc> self(this);
    setCursor(Qt::WaitCursor);
    const int type = printType();
    if (type == 0) {
        const int chosen = combo(QStringLiteral("cbo(2)"))->currentIndex();
        // value() returns an empty string for an index outside the list, so a missing layout
        // reaches the print function as an empty file name rather than as an out-of-range access.
        PrintSelectedDocuments(context, s, chosen >= 0 ? reportFiles_.value(chosen) : QString());
    } else if (type > 0) {
        PrintDocumentList(context, type, s, text(QStringLiteral("txt(12)")), text(QStringLiteral("pnl(0)")), this);
    }
    if (self) unsetCursor();
}

// Chooses the list offered for a field. Lines depend on the group typed at that moment, so their
// list is built on each call; client and service lists start from the base class's list and pass
// through RegistryList.
FieldList frmPrtDoc::listOf(const QString& key) {
    if (key == QLatin1String("txt(54)"))
        return GroupLinesList(CurrentPrintContext().connection, text(QStringLiteral("txt(16)")));
    if (key == QLatin1String("txt(8)") || key == QLatin1String("txt(1)"))
        return RegistryList(QStringLiteral("CLIENTI"), PrintForm::listOf(key));
    if (key == QLatin1String("txt(15)")) return RegistryList(QStringLiteral("ARTICOLI"), PrintForm::listOf(key));
    return PrintForm::listOf(key);
}


void frmPrtDoc::closeEvent(QCloseEvent* event) {
    reportFiles_.clear();
    FieldTableForm::closeEvent(event);
}

}  // namespace velmarp::reports
