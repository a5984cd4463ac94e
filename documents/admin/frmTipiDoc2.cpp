/*
 * Edits one document type: the bound columns of its record together with its allowed causals,
 * reports, mail texts and numbering counters. RecordForm handles the bound fields, while
 * fillUnbound, saveUnbound and saveDependentRows carry the rest between the record and the
 * controls. Causals and reports stay in their list views until the type is saved, whereas a
 * numbering series is written or deleted at once by its own buttons. Those buttons and Delete
 * therefore take the type from heldType, which gives a code only while the key field still matches
 * the type in hand. The options for transformation, numbering and reports each have an apply
 * method that opens or closes the fields depending on them.
 */
#include "admin/frmTipiDoc2.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "admin/AdminContext.h"
#include "admin/DocTypeStore.h"
#include "admin/NumberingSeries.h"
#include "call/cReport.h"
#include "core/FileDialogs.h"
#include "core/InputBox.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ComboItems.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FormBuilder.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "forms/WindowButtons.h"
#include "forms/ValidationCodes.h"
#include "menus/PopupMenus.h"
#include "stock/MainSite.h"

namespace velmarp::documents {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Tipi di documento");
const QString kSource = QStringLiteral("TipiDoc");
const QString kTypes = QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc");
const QString kCausals = QStringLiteral("SELECT Codice, Descrizione FROM TabCauMagaz");
// The rights to write and to delete are both asked under this key, for the type itself and for its
// numbering series.
const QString kTypesKey = QStringLiteral("vendite\\tipidoc");

// A field given no column, such as txt(14), is read and written by this form's own methods.
FieldSpec text(const char* key, const char* caption, int length, const char* column = "", const char* format = "") {
    return FieldSpec(key, QString::fromUtf8(caption))
        .checked(CheckText, length)
        .bound(QString::fromLatin1(column))
        .formatted(QString::fromLatin1(format));
}
FieldSpec check(const char* key, const char* caption, const char* column) {
    return FieldSpec(key, QString::fromUtf8(caption), FieldWidget::Check).bound(QString::fromLatin1(column));
}
FieldSpec option(const char* key, const char* caption) {
    return FieldSpec(key, QString::fromUtf8(caption), FieldWidget::Option);
}
FieldSpec panel(const char* key) { return FieldSpec(key, QString(), FieldWidget::Panel); }
// targets names the controls the lookup fills. A comma in it means two of them, so the description
// is fetched along with the code: "txt(7),pnl(2)" receives both, "txt(14)" the code alone.
FieldSpec typeCode(const char* key, const char* caption, const char* column, const char* targets) {
    return text(key, caption, 10, column, ">")
        .lookedUp(QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc WHERE Codice = ?"),
                  QString::fromLatin1(targets).contains(QLatin1Char(',')) ? QStringLiteral("Codice,Descrizione")
                                                                          : QStringLiteral("Codice"),
                  QString::fromLatin1(targets))
        .listed(kTypes, QStringLiteral("Codice"), {}, QStringLiteral("Tipi documento"), QStringLiteral("Codice"));
}
// targets must name two controls, because this lookup returns both the code and the description.
FieldSpec causal(const char* key, const char* caption, const char* column, const char* targets) {
    return text(key, caption, 10, column, ">")
        .lookedUp(QStringLiteral("SELECT Codice, Descrizione FROM TabCauMagaz WHERE Codice = ?"),
                  QStringLiteral("Codice,Descrizione"), QString::fromLatin1(targets))
        .listed(kCausals, QStringLiteral("Codice"), {}, QStringLiteral("Causali documento"), QStringLiteral("Codice"));
}

// The year is written into the register queries as a literal, which leaves a single ? for the
// value typed. The table therefore holds for the year in force when the window was built.
FieldTable typeFields(int fiscalYear) {
    // Serves the lists of both txt(15) and txt(13). Choosing a row from either one fills the two
    // fields together, so register and series come from the same row.
    const QString registers = QStringLiteral("SELECT poquale AS Registro, poprotocollo AS Serie, podescrizione AS "
                                             "Descrizione FROM ProtContatIVA WHERE poanno = %1")
                                  .arg(fiscalYear);
    return {
        text("txt(0)", "Codice", 10, "Codice", ">").mandatory().listed(kTypes, "Codice", {}, "Tipi documento", "Codice"),
        text("txt(1)", "Descrizione", 50, "Descrizione").mandatory(),
        FieldSpec("cbo(0)", "Categoria", FieldWidget::Combo).mandatory(),
        text("txt(6)", "Serie documento predefinita", 1, "DocSerie", ">"),
        causal("txt(3)", "Causale predefinita", "CodCauMag", "txt(3),pnl(1)"),
        panel("pnl(1)"),
        text("txt(2)", "Sede predefinita", 10, "CodDep", ">")
            .listed(QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'MG'"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Sedi"), QStringLiteral("Codice")),
        panel("pnl(0)"),
        check("chk(3)", "Gestione ritenute", "GestioneRit"),
        check("chk(4)", "Gestione C.P.A.", "GestioneCPA"),
        check("chk(7)", "Genera scadenze", "FlgScadenze"),
        option("opt(0)", "Segui la numerazione del documento"),
        typeCode("txt(14)", "", "", "txt(14)"),
        option("opt(1)", "Segui la seguente numerazione:"),
        text("txt(4)", "Serie", 1, "", ">"),
        FieldSpec("txt(5)", QStringLiteral("Prossimo numero")).checked(CheckNumeric).formatted(QStringLiteral("0")),
        check("chk(1)", "Trasforma in un documento...", "FlgNewDoc"),
        typeCode("txt(7)", "Tipo", "NewDocTipo", "txt(7),pnl(2)"),
        panel("pnl(2)"),
        text("txt(9)", "Serie", 1, "NewDocSerie", ">"),
        causal("txt(8)", "Causale", "NewDocCau", "txt(8),pnl(3)"),
        panel("pnl(3)"),
        text("txt(10)", "Descrizione aggiuntiva", 100, "NewDocDes"),
        check("chk(2)", "Richiedi selezione righe documento durante l'elaborazione", "RichiediEvasione"),
        option("opt(2)", "Usa i seguenti reports"),
        option("opt(3)", "Usa gli stessi reports previsti per il tipo di documento"),
        typeCode("txt(17)", "", "TipoDocRep", "txt(17),pnl(6)"),
        panel("pnl(6)"),
        FieldSpec("txt(11)", QStringLiteral("Oggetto predefinito del messaggio")),
        FieldSpec("txt(12)", QStringLiteral("Testo del messaggio (*)"), FieldWidget::MultiLineText),
        check("chk(0)", "Esporta il documento in Velmar - Contabilità", "FlgMovCont"),
        text("txt(16)", "Causale contabile", 10, "CodCauCont", ">")
            .lookedUp(QStringLiteral("SELECT CodCauCont, DesCauCont FROM TabCauCont WHERE CodCauCont = ?"),
                      QStringLiteral("CodCauCont,DesCauCont"), QStringLiteral("txt(16),pnl(5)"))
            .listed(QStringLiteral("SELECT CodCauCont AS Codice, DesCauCont AS Descrizione FROM TabCauCont"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Causali contabili"), QStringLiteral("Codice")),
        panel("pnl(5)"),
        text("txt(15)", "Protocollo I.V.A.", 1, "Protocollo", ">")
            .lookedUp(QStringLiteral("SELECT poquale FROM ProtContatIVA WHERE poanno = %1 AND poquale = ?").arg(fiscalYear),
                      QStringLiteral("poquale"), QStringLiteral("txt(15)"))
            .listed(registers, QStringLiteral("Registro,Serie"), QStringLiteral("txt(15),txt(13)"),
                    QStringLiteral("Registro I.V.A."), QStringLiteral("Registro")),
        text("txt(13)", "Serie", 1, "Serie", ">")
            .listed(registers, QStringLiteral("Registro,Serie"), QStringLiteral("txt(15),txt(13)"),
                    QStringLiteral("Registro I.V.A."), QStringLiteral("Registro")),
        panel("pnl(4)"),
    };
}

// Some fields of the table appear in no row here: opt(0), opt(1), txt(14), txt(4), txt(5), txt(11)
// and txt(12) are placed by buildLists inside its own group boxes.
RecordFormSetup typeSetup(int fiscalYear) {
    RecordFormSetup s;
    s.formName = QStringLiteral("frmTipiDoc2");
    s.title = kTitle;
    s.table = QStringLiteral("TipiDoc");
    s.source = kSource;
    s.keyColumn = QStringLiteral("Codice");
    s.keyField = QStringLiteral("txt(0)");
    s.fields = typeFields(fiscalYear);
    s.rows = {"txt(0)|txt(1)"};
    s.pages = {
        {1, QStringLiteral("  Dati generali"),
         {"cbo(0)|txt(6)", "txt(3)|pnl(1)", "txt(2)|pnl(0)", "chk(3)|chk(4)|chk(7)", "chk(1)", "txt(7)|pnl(2)|txt(9)",
          "txt(8)|pnl(3)", "txt(10)", "chk(2)"}},
        {2, QStringLiteral("  Stampa"), {"opt(3)|txt(17)|pnl(6)", "opt(2)"}},
        {3, QStringLiteral("  Altre impostazioni"), {"chk(0)", "txt(16)|pnl(5)", "txt(15)|txt(13)|pnl(4)"}},
    };
    return s;
}

// fillUnbound finds an entry by the stored code followed by ": ", so "NC" selects "NC: Nota
// credito". A new entry has to keep this form or a stored category will not be shown.
const QStringList kCategories{QStringLiteral("PF: Proforma"), QStringLiteral("FA: Fattura"),
                              QStringLiteral("PA: Parcella"), QStringLiteral("NC: Nota credito"),
                              QStringLiteral("XX: Altro")};

QTreeWidget* listView(const QString& name, const QStringList& headers, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    SetControlName(list, name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

// Holds two years: fiscalYear_ selects the VAT registers and calendarYear_ the numbering counters,
// while deleting a series needs both.
frmTipiDoc2::frmTipiDoc2(db::Connection& company, QWidget* parent)
    : RecordForm(company, typeSetup(host::Host().Context().Esercizio), host::Host().Session().UserName, parent),
      fiscalYear_(host::Host().Context().Esercizio), calendarYear_(host::Host().Context().AnnoEsercizio) {
    setAttribute(Qt::WA_DeleteOnClose);
    qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")))->addItems(kCategories);
    // Creates opt(0) and opt(1), which the connections below look up by name, so it has to come
    // before them.
    buildLists();
    buildButtons();
    connect(qobject_cast<QAbstractButton*>(control(QStringLiteral("chk(1)"))), &QAbstractButton::toggled, this,
            [this] { applyTransformOption(); });
    // Both options of a pair are watched, so one change may run the apply method twice. It only
    // derives states from what is checked, and the second run gives the same result.
    for (const char* key : {"opt(0)", "opt(1)"})
        connect(qobject_cast<QAbstractButton*>(control(QString::fromLatin1(key))), &QAbstractButton::toggled, this,
                [this] { applyNumberingOption(); });
    for (const char* key : {"opt(2)", "opt(3)"})
        connect(qobject_cast<QAbstractButton*>(control(QString::fromLatin1(key))), &QAbstractButton::toggled, this,
                [this] { applyReportOption(); });
    connect(this, &RecordForm::hintChanged, this, [](const QString& hint) { host::Host().Hint(hint); });
}

DocumentContext frmTipiDoc2::context() const { return OpenCompanyContext(); }

// The result is nullptr when no button has the name. Most callers use it untested, so the name
// passed must be that of a button already built.
QPushButton* frmTipiDoc2::button(const QString& name) {
    QWidget* found = control(name);
    return qobject_cast<QPushButton*>(found);
}

// A missing control, or one that is not a button, counts as not checked.
bool frmTipiDoc2::checked(const char* key) {
    auto* b = qobject_cast<QAbstractButton*>(control(QString::fromLatin1(key)));
    return b && b->isChecked();
}

void frmTipiDoc2::setChecked(const char* key, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(control(QString::fromLatin1(key)))) b->setChecked(on);
}

// The text comes back trimmed, so a field holding only blanks counts as empty in the tests of this
// form.
QString frmTipiDoc2::fieldText(const char* key) {
    return DisplayText(ControlValue(control(QString::fromLatin1(key)))).trimmed();
}

void frmTipiDoc2::setFieldText(const char* key, const QString& text) {
    SetControlText(control(QString::fromLatin1(key)), text);
}

QString frmTipiDoc2::typeCode() { return fieldText("txt(0)").toUpper(); }

// Compares the typed code with the one in the key control's tag, ignoring letter case. When they
// differ it validates the key field and returns an empty string, so the caller stops there. With
// FT in hand and ND typed over it, pressing the delete button validates ND and deletes nothing.
QString frmTipiDoc2::heldType() {
    const QString held = ControlTag(keyControl());
    if (typeCode().compare(held, Qt::CaseInsensitive) == 0) return held.toUpper();
    Validate(ValidateField, keyControl());
    return QString();
}

void frmTipiDoc2::buildLists() {
    // Page "Dati generali": the numbering and the allowed causals at the right of the fields.
    QWidget* general = pages().page(1);
    auto* generalLayout = qobject_cast<QGridLayout*>(general->layout());
    // The column count is also the index of the first free column; it is taken before anything is
    // added, so both groups stand to the right of the fields.
    const int right = generalLayout->columnCount();

    auto* numbering = new QGroupBox(QStringLiteral(" Numerazioni per l'esercizio corrente "), general);
    auto* numberingLayout = new QGridLayout(numbering);
    AddFieldRows(setup().fields, {"opt(0)|txt(14)", "opt(1)"}, kSource, numbering, numberingLayout);
    // The list, the fields and the buttons of the series share one widget, so that
    // applyNumberingOption can switch them all with a single call.
    seriesPanel_ = new QWidget(numbering);
    auto* seriesLayout = new QGridLayout(seriesPanel_);
    seriesLayout->setContentsMargins(0, 0, 0, 0);
    lsvNum_ = listView(QStringLiteral("lsvNum"), {QStringLiteral("Serie"), QStringLiteral("Prossimo numero")},
                       seriesPanel_);
    lsvNum_->setMaximumHeight(110);
    seriesLayout->addWidget(lsvNum_, 0, 0, 1, 4);
    AddFieldRows(setup().fields, {"txt(4)|txt(5)"}, kSource, seriesPanel_, seriesLayout);
    auto* seriesButtons = new QHBoxLayout;
    // The numbers become part of the control names and differ from the order on screen: 0 saves, 1
    // starts a new series, 2 deletes. setDefaults and ShowData address the buttons by these
    // numbers.
    QPushButton* nuova = NamedButton(QStringLiteral("Nuova"), QStringLiteral("cmdNum"), 1, seriesPanel_, false);
    QPushButton* salva = NamedButton(QStringLiteral("Salva"), QStringLiteral("cmdNum"), 0, seriesPanel_, false);
    QPushButton* elimina = NamedButton(QStringLiteral("Elimina"), QStringLiteral("cmdNum"), 2, seriesPanel_, false);
    for (QPushButton* b : {nuova, salva, elimina}) seriesButtons->addWidget(b);
    seriesLayout->addLayout(seriesButtons, seriesLayout->rowCount(), 0, 1, 4);
    numberingLayout->addWidget(seriesPanel_, numberingLayout->rowCount(), 0, 1, numberingLayout->columnCount());
    connect(nuova, &QPushButton::clicked, this, [this] { NuovaNumerazione(); });
    connect(salva, &QPushButton::clicked, this, [this] { SaveNumerazione(); });
    connect(elimina, &QPushButton::clicked, this, [this] { DeleteNumerazione(); });
    connect(lsvNum_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ChooseSeries(lsvNum_->indexOfTopLevelItem(item)); });

    auto* causals = new QGroupBox(QStringLiteral(" Causali ammesse"), general);
    auto* causalLayout = new QVBoxLayout(causals);
    lsvCau_ = listView(QStringLiteral("lsvCau"), {QStringLiteral("Causale"), QStringLiteral("Descrizione")}, causals);
    lsvCau_->setMaximumHeight(110);
    causalLayout->addWidget(lsvCau_);
    auto* causalButtons = new QHBoxLayout;
    QPushButton* addCau = NamedButton(QStringLiteral("Aggiungi"), QStringLiteral("cmdCau"), 0, causals, false);
    QPushButton* delCau = NamedButton(QStringLiteral("Elimina"), QStringLiteral("cmdCau"), 1, causals, false);
    causalButtons->addWidget(addCau);
    causalButtons->addWidget(delCau);
    causalButtons->addStretch();
    causalLayout->addLayout(causalButtons);
    auto* picked = new QLineEdit(causals);  // where the causal list writes its choice
    SetControlName(picked, QStringLiteral("txtCau"));
    picked->setVisible(false);
    connect(addCau, &QPushButton::clicked, this, [this] { addCausalFromList(); });
    connect(delCau, &QPushButton::clicked, this, [this] { removeCausal(); });

    generalLayout->addWidget(numbering, 0, right, 6, 1);
    generalLayout->addWidget(causals, 6, right, 4, 1);

    // Page "Stampa": the report list and the e-mail texts.
    QWidget* print = pages().page(2);
    auto* printLayout = qobject_cast<QGridLayout*>(print->layout());
    // The list takes over the row that held the stretch, and the stretch moves below the last
    // widget. With a row count of 3, the list goes to row 2, the buttons to 3, the mail group to
    // 4, the note to 5, and row 6 stretches.
    int row = printLayout->rowCount() - 1;  // the stretch row
    printLayout->setRowStretch(row, 0);
    lsvRep_ = listView(QStringLiteral("lsvRep"), {QStringLiteral("Titolo"), QStringLiteral("Nome file")}, print);
    lsvRep_->setColumnWidth(0, 260);
    lsvRep_->setMaximumHeight(120);
    printLayout->addWidget(lsvRep_, row++, 0, 1, printLayout->columnCount());
    auto* reportButtons = new QHBoxLayout;
    QPushButton* addRep = NamedButton(QStringLiteral("&Aggiungi"), QStringLiteral("cmdRep"), 0, print, false);
    QPushButton* delRep = NamedButton(QStringLiteral("&Elimina"), QStringLiteral("cmdRep"), 1, print, false);
    reportButtons->addWidget(addRep);
    reportButtons->addWidget(delRep);
    reportButtons->addStretch();
    printLayout->addLayout(reportButtons, row++, 0, 1, printLayout->columnCount());
    connect(addRep, &QPushButton::clicked, this, [this] { addReport(); });
    connect(delRep, &QPushButton::clicked, this, [this] { removeReport(); });
    auto* mail = new QGroupBox(QStringLiteral(" Invio via E-mail "), print);
    auto* mailLayout = new QGridLayout(mail);
    AddFieldRows(setup().fields, {"txt(11)", "txt(12)"}, kSource, mail, mailLayout);
    control(QStringLiteral("txt(12)"))->setMaximumHeight(100);
    printLayout->addWidget(mail, row++, 0, 1, printLayout->columnCount());
    printLayout->addWidget(new QLabel(QStringLiteral("(*) Per andare a capo premere contemporaneamente CTRL + Invio"),
                                      print),
                           row++, 0, 1, printLayout->columnCount());
    printLayout->setRowStretch(row, 1);

    QWidget* other = pages().page(3);
    auto* otherLayout = qobject_cast<QGridLayout*>(other->layout());
    otherLayout->addWidget(new QLabel(QStringLiteral("* Questi dati devo essere impostati solo dagli utilizzatori "
                                                     "dell'applicativo Velmar-Contabilità"),
                                      other),
                           otherLayout->rowCount(), 0, 1, otherLayout->columnCount());
    // The panels show descriptions and take no typing, so the keyboard focus passes over them.
    for (const char* key : {"pnl(0)", "pnl(1)", "pnl(2)", "pnl(3)", "pnl(4)", "pnl(5)", "pnl(6)"})
        control(QString::fromLatin1(key))->setFocusPolicy(Qt::NoFocus);
}

void frmTipiDoc2::buildButtons() {
    // The list of the types beside the code.
    QPushButton* browse = NamedButton(QStringLiteral("..."), QStringLiteral("cmdBrowse"), std::nullopt, this, false);
    browse->setFocusPolicy(Qt::NoFocus);
    fieldLayout()->addWidget(browse, 0, fieldLayout()->columnCount());
    connect(browse, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(0)"))); });
    // The form's own buttons as this window names them: the moves through the records are not offered.
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("cmdMove"))) b->setVisible(false);
    // Buttons with other names, such as those of the series, causals and reports, pass through
    // unchanged. The exit button is added after the loop.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QString name = ControlName(b);
        if (name == QLatin1String("cmdMove")) b->setVisible(false);
        else if (name == QLatin1String("cmdConferma")) b->setText(QStringLiteral("&Conferma"));
        else if (name == QLatin1String("cmdNuovo")) b->setText(QStringLiteral("&Pulisci"));
        else if (name == QLatin1String("cmdElimina")) b->setText(QStringLiteral("E&limina"));
    }
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    buttonRow()->addWidget(quit);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

// A code placed in Codice before the call moves to codanag ahead of the base Init. Codice is
// emptied so that a later Init does not use the same code again.
void frmTipiDoc2::Init() {
    if (!Codice.isEmpty()) {
        codanag = Codice;
        Codice.clear();
    }
    RecordForm::Init();
}

// --- options ---

void frmTipiDoc2::applyTransformOption() {
    // Unticking closes the fields of the new document without emptying them here. checkFieldRules
    // asks for txt(7) only while the box is ticked.
    const bool on = checked("chk(1)");
    for (const char* key : {"txt(7)", "txt(8)", "txt(9)", "txt(10)"}) SetDisabled(control(QString::fromLatin1(key)), !on);
    control(QStringLiteral("chk(2)"))->setEnabled(on);
}

void frmTipiDoc2::applyNumberingOption() {
    // One side is usable at a time: the code of the type to follow, or this type's own series.
    const bool follows = checked("opt(0)");
    SetDisabled(control(QStringLiteral("txt(14)")), !follows);
    seriesPanel_->setEnabled(!follows);
}

void frmTipiDoc2::applyReportOption() {
    const bool own = checked("opt(2)");
    // With its own reports the type borrows from no other, so the description beside txt(17) goes.
    // txt(17) is not emptied here; saveUnbound clears the stored column instead.
    if (own) setFieldText("pnl(6)", QString());
    SetDisabled(control(QStringLiteral("txt(17)")), own);
    button(QStringLiteral("cmdRep(0)"))->setEnabled(own);
    button(QStringLiteral("cmdRep(1)"))->setEnabled(own);
}

// --- records ---

void frmTipiDoc2::setDefaults() {
    // These lists are not bound fields and have to be emptied by hand. fillUnbound appends causals
    // and reports without clearing, so rows left here would mix with those of the next type.
    lsvCau_->clear();
    lsvNum_->clear();
    lsvRep_->clear();
    qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")))->setCurrentIndex(-1);
    setChecked("opt(1)", true);
    setChecked("opt(2)", true);
    // setChecked emits toggled only when the state changes, so the three methods are called
    // outright; otherwise options that already stood this way would leave the dependent fields as
    // the last record set them.
    applyTransformOption();
    applyNumberingOption();
    applyReportOption();
    setFieldText("txt(2)", kMainSite);
    // The description is given as fixed text because the main site may have no row in Tabelle, as
    // checkSite also allows.
    setFieldText("pnl(0)", QStringLiteral("Sede"));
    // Series, causals and deletion all need a type, so their buttons stay off until ShowData finds
    // a code.
    for (int i = 0; i <= 2; ++i) button(QStringLiteral("cmdNum(%1)").arg(i))->setEnabled(false);
    button(QStringLiteral("cmdCau(0)"))->setEnabled(false);
    button(QStringLiteral("cmdCau(1)"))->setEnabled(false);
    button(QStringLiteral("cmdElimina"))->setEnabled(false);
    // ChooseSeries may have left the series locked.
    SetLocked(control(QStringLiteral("txt(4)")), false);
}

void frmTipiDoc2::ShowData() {
    RecordForm::ShowData();
    if (typeCode().isEmpty()) return;
    // Saving and starting a series are possible once there is a code. Deleting one, button 2,
    // waits until ChooseSeries has picked a row.
    for (int i = 0; i <= 2; ++i) button(QStringLiteral("cmdNum(%1)").arg(i))->setEnabled(i != 2);
    button(QStringLiteral("cmdCau(0)"))->setEnabled(true);
    button(QStringLiteral("cmdCau(1)"))->setEnabled(lsvCau_->topLevelItemCount() > 0);
    button(QStringLiteral("cmdElimina"))->setEnabled(!isNewRecord());
    // For a stored type fillUnbound reads the series, since the record tells whose numbering
    // applies. A new type has no such record yet, so the counters are looked up under the typed
    // code.
    if (isNewRecord()) LoadNumerazioni(typeCode());
    control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
}

void frmTipiDoc2::fillUnbound(const db::Recordset& record) {
    db::Connection& c = connection();
    const QString code = record.text(QStringLiteral("Codice"));
    // Empty parts are skipped: a list stored as "|A|B|" shows A and B.
    for (const QString& causal : ParseCausalList(record.text(QStringLiteral("CauAmmesse")))) {
        // A causal that is no longer in TabCauMagaz is still listed, with an empty description, so
        // that saving the type does not drop it.
        const db::Recordset k = c.query(QStringLiteral("SELECT Descrizione FROM TabCauMagaz WHERE Codice = ?"), {Value(causal)});
        lsvCau_->addTopLevelItem(new QTreeWidgetItem({causal, k.isEmpty() ? QString() : k.text(QStringLiteral("Descrizione"))}));
    }
    // An empty numbering type is the type's own, as the counters read it.
    const QString numbering = record.text(QStringLiteral("TipoDocNum"));
    // For type FT, a stored numbering type that is empty or "ft" means its own series; "DD" ticks
    // opt(0), goes into txt(14) and makes the list show the counters of DD.
    const bool follows = !numbering.isEmpty() && numbering.compare(code, Qt::CaseInsensitive) != 0;
    setChecked(follows ? "opt(0)" : "opt(1)", true);
    if (follows) setFieldText("txt(14)", numbering);
    applyNumberingOption();
    LoadNumerazioni(follows ? numbering : code);

    for (const TypeReport& r : ReadTypeReports(c, code))
        lsvRep_->addTopLevelItem(new QTreeWidgetItem({r.title, r.file}));
    // opt(2) needs both conditions: no other type named and at least one report listed. A type
    // with neither shows opt(3) with txt(17) empty.
    const bool ownReports = record.text(QStringLiteral("TipoDocRep")).isEmpty() && lsvRep_->topLevelItemCount() > 0;
    setChecked(ownReports ? "opt(2)" : "opt(3)", true);
    applyReportOption();
    if (!ownReports && !record.text(QStringLiteral("TipoDocRep")).isEmpty()) {
        // pnl(6) is bound to no column, so the description of the other type has to be read
        // separately.
        const db::Recordset other = c.query(QStringLiteral("SELECT Descrizione FROM TipiDoc WHERE Codice = ?"),
                                            {record.value(QStringLiteral("TipoDocRep"))});
        if (!other.isEmpty()) setFieldText("pnl(6)", other.text(QStringLiteral("Descrizione")));
    }

    auto* category = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")));
    const QString stored = record.text(QStringLiteral("Categoria"));
    // Cleared first, so a stored category missing from the list shows no choice. The colon takes
    // part in the comparison below: a stored "P" matches neither "PF: Proforma" nor "PA:
    // Parcella".
    category->setCurrentIndex(-1);
    if (!stored.isEmpty())
        for (int i = 0; i < category->count(); ++i)
            if (category->itemText(i).startsWith(stored + QStringLiteral(": "), Qt::CaseInsensitive))
                category->setCurrentIndex(i);

    const TypeMailTexts mail = ReadTypeMailTexts(c, code);
    setFieldText("txt(11)", mail.subject);
    setFieldText("txt(12)", mail.body);
    // The panels beside the two causals are unbound and need their descriptions looked up. A
    // causal that is not found leaves its panel as it was.
    for (const auto& [field, table] : {std::pair{"txt(3)", "pnl(1)"}, std::pair{"txt(8)", "pnl(3)"}}) {
        const QString value = fieldText(field);
        if (value.isEmpty()) continue;
        const db::Recordset k = c.query(QStringLiteral("SELECT Descrizione FROM TabCauMagaz WHERE Codice = ?"), {Value(value)});
        if (!k.isEmpty()) setFieldText(table, k.text(QStringLiteral("Descrizione")));
    }
    // checkSite is called here for the description it shows. Its verdict is not used while a
    // record is being displayed; checkFieldRules passes it on when the field is validated.
    int siteError = FieldValid;
    if (!fieldText("txt(2)").isEmpty()) checkSite(fieldText("txt(2)"), siteError);
    applyTransformOption();
}

// Adds the rules that depend on other fields. A filled field is examined only when it is the site
// or the register's series. An empty one is refused when an option calls for it: txt(7) with
// chk(1), txt(14) with opt(0), txt(15) and txt(13) with chk(0). errorCode is written only on a
// failure.
void frmTipiDoc2::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    Q_UNUSED(message)
    const QString key = field.key;
    const QString value = DisplayText(ControlValue(control)).trimmed();
    if (!value.isEmpty()) {
        if (key == QLatin1String("txt(2)")) return checkSite(value, errorCode);
        // The register's series is looked up with the register it belongs to.
        if (key != QLatin1String("txt(13)")) return;
        // The capitals go back into the field as well, so the text kept there is the one that was
        // looked up.
        SetControlText(control, value.toUpper());
        // Year, register and series must meet in one row: a series that exists only under register
        // A is refused when txt(15) holds B.
        const db::Recordset r = connection().query(
            QStringLiteral("SELECT poprotocollo, podescrizione FROM ProtContatIVA WHERE poanno = ? AND poquale = ? AND "
                           "poprotocollo = ?"),
            {Value(fiscalYear_), Value(fieldText("txt(15)").toUpper()), Value(value.toUpper())});
        if (r.isEmpty()) errorCode = FieldNotInArchive;
        else setFieldText("pnl(4)", r.text(QStringLiteral("podescrizione")));
        return;
    }
    if ((key == QLatin1String("txt(7)") && checked("chk(1)")) || (key == QLatin1String("txt(14)") && checked("opt(0)")) ||
        ((key == QLatin1String("txt(15)") || key == QLatin1String("txt(13)")) && checked("chk(0)")))
        errorCode = FieldRequired;
}

// The sites of Tabelle 'MG'; "000", the main site, is valid without a row of its own.
void frmTipiDoc2::checkSite(const QString& value, int& errorCode) {
    const QString code = value.toUpper();
    setFieldText("txt(2)", code);
    const db::Recordset r = connection().query(
        QStringLiteral("SELECT \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'MG' AND Cod = ?"), {Value(code)});
    // errorCode is set only when the code has no row and is not the main site. Otherwise it keeps
    // the caller's value, which is FieldValid in fillUnbound.
    if (!r.isEmpty()) setFieldText("pnl(0)", r.text(QStringLiteral("Descrizione")));
    else if (code == kMainSite) setFieldText("pnl(0)", QStringLiteral("Sede"));
    else errorCode = FieldNotInArchive;
}

// A type must allow at least one causal. Entering a known default causal is enough, because
// followUp puts it in the list.
bool frmTipiDoc2::checkRecord() {
    if (lsvCau_->topLevelItemCount() > 0) return true;
    ShowMessage(QStringLiteral("E' necessario specificare le causali ammesse per il documento!"), QString(),
                PromptIcon::Warning);
    return false;
}

void frmTipiDoc2::saveUnbound(db::Recordset& record) {
    QStringList causals;
    for (int i = 0; i < lsvCau_->topLevelItemCount(); ++i) causals << lsvCau_->topLevelItem(i)->text(0);
    record.setValue(QStringLiteral("CauAmmesse"), Value(JoinCausalList(causals)));
    const QString code = typeCode().toUpper();
    // A type with its own series stores its own code: FT under opt(1) writes FT, and following DD
    // writes DD. fillUnbound reads the type's own code and an empty value alike.
    record.setValue(QStringLiteral("TipoDocNum"), Value(checked("opt(0)") ? fieldText("txt(14)").toUpper() : code));
    record.setValue(QStringLiteral("Categoria"),
                    Value(ComboTextBefore(qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")))).trimmed()));
    // Under opt(3) the column is left to txt(17), which is bound to it. Under opt(2) any code
    // still in that field must not be stored, or the type would be read back as borrowing its
    // reports.
    if (checked("opt(2)")) record.setValue(QStringLiteral("TipoDocRep"), Value(QString()));
}

void frmTipiDoc2::saveDependentRows(const QString& key) {
    const DocumentContext ctx = context();
    std::vector<TypeReport> reports;
    // Reports are numbered from 1 in list order at each save, so removing the first of three
    // leaves the others as 1 and 2 without a gap.
    for (int i = 0; i < lsvRep_->topLevelItemCount(); ++i)
        reports.push_back({i + 1, lsvRep_->topLevelItem(i)->text(0), lsvRep_->topLevelItem(i)->text(1)});
    WriteTypeReports(ctx, key, reports);
    // The body is read without fieldText, because that would trim blank lines at the start or end
    // of the message; the subject is trimmed.
    WriteTypeMailTexts(ctx, key, {fieldText("txt(11)"), DisplayText(ControlValue(control(QStringLiteral("txt(12)"))))});
}

// The types, their numbering series, reports and mail texts change only with
// the right to change the types, however the window was reached.
bool frmTipiDoc2::SaveData() { return host::CheckMayWrite(kTypesKey) && RecordForm::SaveData(); }

// A new record has nothing stored to delete. recordDeleted is called only after DeleteDocumentType
// returns true, so a refusal or a missing right leaves the type on screen.
bool frmTipiDoc2::Delete() {
    if (isNewRecord()) return false;
    const QString type = heldType();
    if (type.isEmpty() || !host::CheckMayDelete(kTypesKey)) return false;
    const DocumentContext ctx = context();
    if (!DeleteDocumentType(ctx, type, fieldText("txt(1)"))) return false;
    recordDeleted();
    return true;
}

// Makes the default causal one of the allowed ones as soon as it is entered. AddCausal ignores a
// code already listed, so entering it again adds no second row.
void frmTipiDoc2::followUp(const QString& controlKey) {
    if (controlKey == QLatin1String("txt(3)") && !fieldText("txt(3)").isEmpty()) AddCausal(fieldText("txt(3)"));
}

// --- allowed causals ---

void frmTipiDoc2::AddCausal(const QString& code) {
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) return;
    // Letter case is ignored here, so "ven" is not added beside "VEN".
    for (int i = 0; i < lsvCau_->topLevelItemCount(); ++i)
        if (lsvCau_->topLevelItem(i)->text(0).compare(wanted, Qt::CaseInsensitive) == 0) return;
    try {
        const db::Recordset k =
            connection().query(QStringLiteral("SELECT Codice, Descrizione FROM TabCauMagaz WHERE Codice = ?"), {Value(wanted)});
        // A code without a row in TabCauMagaz is dropped without a message. For a known one the
        // list takes the code as stored, not as typed.
        if (k.isEmpty()) return;
        lsvCau_->addTopLevelItem(new QTreeWidgetItem({k.text(QStringLiteral("Codice")), k.text(QStringLiteral("Descrizione"))}));
        button(QStringLiteral("cmdCau(1)"))->setEnabled(true);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
}

void frmTipiDoc2::addCausalFromList() {
    QWidget* picked = control(QStringLiteral("txtCau"));
    // Emptied before the list opens, so that a code left by an earlier choice cannot be added
    // again.
    SetControlText(picked, QString());
    FieldList list{kCausals, QStringLiteral("Codice"), QStringLiteral("txtCau"), QStringLiteral("Causali documento"),
                   QStringLiteral("Codice")};
    if (OpenFieldList(picked, list)) AddCausal(DisplayText(ControlValue(picked)));
}

void frmTipiDoc2::removeCausal() {
    QTreeWidgetItem* item = lsvCau_->currentItem();
    if (!item) return;
    // Deleting the item also takes it out of the tree, so the count below is already the new one.
    // The record itself changes when the type is saved.
    delete item;
    button(QStringLiteral("cmdCau(1)"))->setEnabled(lsvCau_->topLevelItemCount() > 0);
}

// --- reports ---

void frmTipiDoc2::addReport() {
    // Keys and captions are paired by position, and the branches below test the key. Any other
    // result adds nothing.
    const QString key = ShowPopupMenu(QStringLiteral("modelli;file"),
                                      QStringLiteral("Scegli tra i modelli disponibili...;Da file..."));
    if (key == QLatin1String("modelli")) {
        const QString chosen = host::Host().ChooseDocumentLayout(
            ComboTextBefore(qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")))).trimmed(), this);
        if (!chosen.isEmpty()) AggiungiReport(chosen);
    } else if (key == QLatin1String("file")) {
        reports::cReport* report = host::Host().ReportObject();
        const QString path = CurrentFileDialogs().getOpenFileName(
            this, QStringLiteral("Aggiungi report per il documento"), report ? report->ReportsPath : QString(),
            QStringLiteral("Report (*.rpt)"));
        // Only the file name is kept, without its folder: "D:/layouts/ft.rpt" is listed as
        // "ft.rpt". Qt's file dialogs return forward slashes on Windows too, so splitting at "/"
        // is enough.
        if (!path.isEmpty()) AggiungiReport(path.section(QLatin1Char('/'), -1));
    }
}

void frmTipiDoc2::AggiungiReport(const QString& reportFileName) {
    QString title;
    // A title of blanks is trimmed to nothing and asked for again, so a listed report has a title.
    // Each round proposes the type's description.
    while (title.isEmpty()) {
        const std::optional<QString> answer = InputBox(
            QStringLiteral("Specificare un titolo per il report selezionato (NB. Il titolo verrà proposto in fase di "
                           "stampa del report):"),
            QStringLiteral("Nome del report"), fieldText("txt(1)"));
        if (!answer) return;  // a cancelled box adds nothing
        title = answer->trimmed();
    }
    lsvRep_->addTopLevelItem(new QTreeWidgetItem({title, reportFileName}));
}

// Removes the row after a Yes and leaves the report file alone. The stored list follows when
// saveDependentRows runs.
void frmTipiDoc2::removeReport() {
    QTreeWidgetItem* item = lsvRep_->currentItem();
    if (lsvRep_->topLevelItemCount() == 0 || !item) return;
    if (!AskYesNo(QStringLiteral("Eliminare il report selezionato dalla lista dei reports disponibili?"))) return;
    delete item;
}

// --- numbering series ---

void frmTipiDoc2::LoadNumerazioni(const QString& typeCode) {
    lsvNum_->clear();
    try {
        // The documents:: prefix is needed: inside the class the plain name would find this method
        // and not the function that reads the counters.
        for (const SeriesCounter& s : documents::LoadNumerazioni(connection(), typeCode, calendarYear_)) {
            auto* item = new QTreeWidgetItem({s.serie.isEmpty() ? QStringLiteral(" ") : s.serie, QString::number(s.nrDoc)});
            // The series is kept behind a "K" because the visible text shows an empty series as a
            // blank. Series A is held as "KA" and the empty one as "K"; ChooseSeries and
            // DeleteNumerazione drop the first character to get it back.
            item->setData(0, Qt::UserRole, QStringLiteral("K") + s.serie);
            lsvNum_->addTopLevelItem(item);
        }
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
    // The refilled list has no chosen row, so there is nothing to delete until ChooseSeries runs.
    button(QStringLiteral("cmdNum(2)"))->setEnabled(false);
}

void frmTipiDoc2::ChooseSeries(int row) {
    QTreeWidgetItem* item = lsvNum_->topLevelItem(row);
    // A row outside the list yields no item and changes nothing.
    if (!item) return;
    lsvNum_->setCurrentItem(item);
    setFieldText("txt(4)", item->data(0, Qt::UserRole).toString().mid(1));
    // The series identifies the counter, so only its number may change while it is chosen. If A
    // could be overtyped with B, saving would write the counter of B and leave A as it was.
    // NuovaNumerazione unlocks the field.
    SetLocked(control(QStringLiteral("txt(4)")), true);
    setFieldText("txt(5)", item->text(1));
    control(QStringLiteral("txt(5)"))->setFocus(Qt::OtherFocusReason);
    button(QStringLiteral("cmdNum(2)"))->setEnabled(true);
}

void frmTipiDoc2::NuovaNumerazione() {
    // SaveNumerazione and DeleteNumerazione also end here, so the list is read again after each
    // change and the fields are ready for another series.
    LoadNumerazioni(typeCode());
    setFieldText("txt(4)", QString());
    setFieldText("txt(5)", QString());
    SetLocked(control(QStringLiteral("txt(4)")), false);
    control(QStringLiteral("txt(4)"))->setFocus(Qt::OtherFocusReason);
}

bool frmTipiDoc2::SaveNumerazione() {
    // The counter is written at once and not together with the record, so the typed code must be
    // that of the type in hand.
    const QString type = heldType();
    if (type.isEmpty() || !host::CheckMayWrite(kTypesKey)) return false;
    for (const char* key : {"txt(4)", "txt(5)"})
        if (!Validate(ValidateWhole, control(QString::fromLatin1(key)))) return false;
    bool ok = false;
    // ok turns false for text that is not a whole number or exceeds the range of long long.
    // Together with the lower limit this refuses "", "12a" and "0" and accepts "1".
    const long long number = fieldText("txt(5)").toLongLong(&ok);
    if (!ok || number < 1) {
        ShowMessage(QStringLiteral("Specificare una numerazione corretta!"), QString(), PromptIcon::Warning);
        control(QStringLiteral("txt(5)"))->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!documents::SaveNumerazione(context(), type, calendarYear_, fieldText("txt(4)").toUpper(), number)) return false;
    NuovaNumerazione();
    return true;
}

bool frmTipiDoc2::DeleteNumerazione() {
    const QString type = heldType();
    // Works on the current row of the list and not on what txt(4) holds.
    QTreeWidgetItem* item = lsvNum_->currentItem();
    // Deleting a series asks the right to delete, as deleting the type does.
    if (type.isEmpty() || !item || !host::CheckMayDelete(kTypesKey)) return false;
    const QString serie = item->data(0, Qt::UserRole).toString().mid(1);
    if (!documents::DeleteNumerazione(context(), type, fiscalYear_, calendarYear_, serie)) return false;
    NuovaNumerazione();
    return true;
}

}  // namespace velmarp::documents
