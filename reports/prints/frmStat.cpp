/*
 * Collects the filters of a statistic in a table-driven form, checks each code against the archive
 * and hands the result to the computation. Control passes from Init, which needs Mode already set
 * and fills the lists once, to Clear, which puts in the defaults; confirming then validates the
 * fields, gathers them in a StatFilter and runs the chosen kind. Lookup normalises a code and
 * shows its description, then calls Exec, which may complete a range and come back to Lookup for
 * its upper end. Named sets of filters travel as a text memo, and the loading flag keeps list
 * changes made by the code from acting as choices of the user.
 */
#include "prints/frmStat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FormHooks.h"
#include "forms/ValidationCodes.h"
#include "prints/PrintContext.h"
#include "prints/PrintFieldSpecs.h"
#include "prints/SavedStatistics.h"
#include "prints/StatRun.h"
#include "text/ValueFormat.h"
#include "text/TypedEntry.h"
#include "forms/FieldFinishing.h"

namespace velmarp::reports {

using namespace forms;

// Confirming an empty box gives an empty string, not nullopt, so a caller must test both, as
// SaveStatParameters does.
std::function<std::optional<QString>(QWidget*, const QString&, const QString&)> frmStat::askName =
    [](QWidget* owner, const QString& title, const QString& proposed) -> std::optional<QString> {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, QStringLiteral("Specificare un nome per la nuova statistica:"),
                                               QLineEdit::Normal, proposed, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
};

namespace {

// The text form in which Clear writes the default dates, such as 01/01/2024; filter() turns the
// field text back into dates through TypedDate.
const QString kDay = QStringLiteral("dd/MM/yyyy");

// Agents are rows of the suppliers' table with cmfoFlagAgente set. Both queries carry that
// condition, so the list offers the same codes that the single-code query can find; a change to
// one belongs in the other too.
FieldSpec Agent(const char* key, const char* caption, const char* panel) {
    return CodedField(key, caption, 16, panel,
                      QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Descrizione FROM TbFornitori "
                                     "WHERE cmfoFlagAgente = TRUE AND cmfocodfor = ?"),
                      QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Nome FROM TbFornitori WHERE cmfoFlagAgente = TRUE "
                                     "ORDER BY cmfocodfor"),
                      "Agenti");
}
FieldSpec Service(const char* key, const char* caption, const char* panel) {
    return CodedField(key, caption, 20, panel, QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli WHERE CodArt = ?"),
                      QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli ORDER BY CodArt"), "Servizi");
}

// The number in a key ties a code field to its description panel, "txt(12)" to "pnl(12)", and
// Lookup builds the panel's key from it. Party codes, typologies and the line are plain code
// fields without a query here, because their source depends on the party type or the group; Lookup
// and listOf choose it at run time.
FieldTable Fields() {
    return {
        CodedField("txt(0)", "Tipo documento", 6, "pnl(0)", QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc WHERE Codice = ?"),
                   QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc ORDER BY Codice"), "Tipi documento"),
        PanelField("pnl(0)"),
        CodeField("txt(1)", "Serie", 10),
        FieldSpec(QStringLiteral("txt(2)"), QStringLiteral("Da data")).checked(CheckDate),
        FieldSpec(QStringLiteral("txt(3)"), QStringLiteral("A data")).checked(CheckDate),
        ComboField("cbo(0)", "Tipo anagrafica"),
        CodeField("txt(4)", "Da codice", 16), PanelField("pnl(4)"),
        CodeField("txt(5)", "A codice", 16), PanelField("pnl(5)"),
        ZoneField("txt(6)", "Da zona", "pnl(6)"), PanelField("pnl(6)"),
        ZoneField("txt(7)", "A zona", "pnl(7)"), PanelField("pnl(7)"),
        CodeField("txt(8)", "Da tipologia", 10), PanelField("pnl(8)"),
        CodeField("txt(9)", "A tipologia", 10), PanelField("pnl(9)"),
        Agent("txt(10)", "Da agente", "pnl(10)"), PanelField("pnl(10)"),
        Agent("txt(11)", "Ad agente", "pnl(11)"), PanelField("pnl(11)"),
        Service("txt(12)", "Da servizio", "pnl(12)"), PanelField("pnl(12)"),
        Service("txt(13)", "A servizio", "pnl(13)"), PanelField("pnl(13)"),
        CodedField("txt(14)", "Gruppo/Categoria", 4, "pnl(14)",
                   QStringLiteral("SELECT Gruppo AS Codice, DesGruppo AS Descrizione FROM GruppiMerceologici WHERE Linea = '' AND Gruppo = ?"),
                   QStringLiteral("SELECT Gruppo AS Codice, DesGruppo AS Descrizione FROM GruppiMerceologici WHERE Linea = '' ORDER BY Gruppo"),
                   "Gruppi merceologici - Gruppi"),
        PanelField("pnl(14)"),
        CodeField("txt(15)", "Linea", 4), PanelField("pnl(15)"),
        FieldSpec(QStringLiteral("chk(0)"), QStringLiteral("Escludi dal calcolo il contributo previdenziale"), FieldWidget::Check),
        ComboField("cbo(1)", "Tipo stampa"),
        ComboField("cbo(2)", "Costo di riferimento per calcolo margine e ricarico"),
        ComboField("cbo(3)", "Suddivisione periodo"),
    };
}

// The first letter is data: partyType() reads it, and LoadStatParameters finds the entry by
// searching for the letter followed by a colon. Rewording the rest is harmless, changing the
// letter or the colon is not.
const char* const kPartyTypes[] = {"C: clienti", "F: fornitori", "N: (non specificato)"};
// A saved statistic keeps the period as this text and finds it again by comparison, so a reworded
// entry is no longer matched by older memos. The first entry is the default that Clear selects.
const char* const kPeriods[] = {"Nessuna", "Per settimana", "Per mese"};

}  // namespace

frmStat::frmStat(QWidget* parent) : PrintForm(Fields(), parent) {
    setObjectName(QStringLiteral("frmStat"));
    auto* main = new QVBoxLayout(this);
    auto* savedFrame = new QGroupBox(QStringLiteral("Selezionare una statistica esistente:"), this);
    auto* savedRow = new QHBoxLayout(savedFrame);
    saved_ = new QComboBox(savedFrame);
    saved_->setObjectName(QStringLiteral("cboSaved"));
    save_ = new QPushButton(QStringLiteral("&Salva"), savedFrame);
    delete_ = new QPushButton(QStringLiteral("Eli&mina"), savedFrame);
    savedRow->addWidget(saved_, 1);
    savedRow->addWidget(save_);
    savedRow->addWidget(delete_);
    main->addWidget(savedFrame);
    auto* params = new QGroupBox(QStringLiteral("Parametri"), this);
    auto* grid = new QGridLayout(params);
    addFields({"txt(0)|pnl(0)", "txt(1)", "txt(2)|txt(3)", "cbo(0)", "txt(4)|pnl(4)", "txt(5)|pnl(5)", "txt(6)|pnl(6)",
               "txt(7)|pnl(7)", "txt(8)|pnl(8)", "txt(9)|pnl(9)", "txt(10)|pnl(10)", "txt(11)|pnl(11)",
               "txt(12)|pnl(12)", "txt(13)|pnl(13)", "txt(14)|pnl(14)|txt(15)|pnl(15)", "chk(0)", "cbo(1)", "cbo(2)",
               "cbo(3)"},
              QString(), params, grid);
    auto* groupRow = new QHBoxLayout;
    const char* const groupings[] = {"Raggruppa per cliente/fornitore", "Raggruppa per documento", "Raggruppa per articolo"};
    for (int i = 0; i < 3; ++i) {
        grouping_[size_t(i)] = new QCheckBox(QString::fromLatin1(groupings[i]), params);
        // Mode is assigned after construction, so the boxes start disabled and Init decides which
        // ones the mode opens.
        grouping_[size_t(i)]->setEnabled(false);
        groupRow->addWidget(grouping_[size_t(i)]);
    }
    grid->addLayout(groupRow, grid->rowCount(), 0, 1, grid->columnCount());
    main->addWidget(params, 1);
    auto* buttons = new QHBoxLayout;
    confirm_ = new QPushButton(QStringLiteral("&Conferma"), this);
    clear_ = new QPushButton(QStringLiteral("&Pulisci"), this);
    exit_ = new QPushButton(QStringLiteral("&Esci"), this);
    forms::LeavesFieldUnfinished(clear_);
    forms::LeavesFieldUnfinished(exit_);
    // Qt makes push buttons in a dialog auto-default, which would let Enter in a field press one
    // of them, saving or deleting included.
    for (QPushButton* b : {confirm_, clear_, exit_, save_, delete_}) b->setAutoDefault(false);
    buttons->addWidget(confirm_);
    buttons->addWidget(clear_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    main->addLayout(buttons);
    // The cost and period lists are hidden but stay in use: Init fills them, Clear resets them,
    // and filter() and the saved memo read them. They must be hidden before the loop below, which
    // hides the labels of hidden fields.
    for (const char* key : {"cbo(2)", "cbo(3)"}) control(QString::fromLatin1(key))->setVisible(false);
    // Labels are matched to their fields through the buddy link. The test is isHidden() because
    // the window is not shown yet, and isVisible() would be false for every field.
    for (QLabel* label : findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && buddy->isHidden()) label->setVisible(false);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (DataOK()) ShowData();
    });
    connect(clear_, &QPushButton::clicked, this, [this] { Clear(0); });
    connect(exit_, &QPushButton::clicked, this, [this] { close(); });
    // A code of -1 asks SaveStatParameters for a new statistic; a selected entry is overwritten
    // under its own code.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (SaveStatParameters(chosenSaved() > 0 ? chosenSaved() : -1)) {
        }
    });
    // The list is reloaded with no selection after a deletion, and Clear then drops the deleted
    // statistic's name and filters and disables the button.
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (chosenSaved() > 0 && DeleteSavedStatistic(chosenSaved())) {
            LoadSavedStatistics(0);
            Clear(0);
        }
    });
    // The signal also comes when code changes the selection, hence the loading test. Clear(1)
    // empties the fields but keeps the selected entry; with Clear(0) the selection would be gone
    // and chosenSaved() on the next line would give 0.
    connect(saved_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (isLoading() || chosenSaved() <= 0) return;
        Clear(1);
        LoadStatParameters(chosenSaved());
    });
    connect(combo(QStringLiteral("cbo(0)")), qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { partyTypeChosen(); });
    // Commissions: one of "per cliente/fornitore" and "per documento" stays ticked.
    for (size_t i : {size_t(0), size_t(1)})
        connect(grouping_[i], &QCheckBox::toggled, this, [this, i](bool ticked) {
            // Unticking box 0 ticks box 1 and the reverse. The nested signal carries ticked =
            // true, so it stops there. Both boxes may be ticked together; the rule bars only the
            // step to none.
            if (Mode == 1 && !ticked) grouping_[1 - i]->setChecked(true);
        });
    watchFields();
}

// Gives null when the key belongs to another kind of control. Callers use the result unchecked, so
// the key must be one declared with ComboField.
QComboBox* frmStat::combo(const QString& key) { return qobject_cast<QComboBox*>(control(key)); }

// A second call just raises the window; filling the lists again would double their entries.
void frmStat::Init() {
    if (IsLoaded) {
        raise();
        return;
    }
    // Adding the first item to an empty combo box selects it and emits currentIndexChanged, which
    // the handlers must ignore until everything is filled.
    setLoading(true);
    const PrintContext context = CurrentPrintContext();
    title_ = Mode == 0 ? QStringLiteral("Statistiche") : QStringLiteral("Provvigioni");
    grouping_[1]->setEnabled(false);
    grouping_[2]->setEnabled(Mode == 0);
    if (Mode == 1) {
        control(QStringLiteral("cbo(3)"))->setEnabled(false);
        control(QStringLiteral("cbo(2)"))->setEnabled(false);
    }
    QComboBox* costs = combo(QStringLiteral("cbo(2)"));
    costs->addItem(QStringLiteral("Nessuno"), 0);
    costs->addItem(QStringLiteral("Costo Standard"), 2);
    // Only the first two characters of the prefix count, in either case: "AB7" admits a company
    // code "abc01". The empty prefix is tested apart because every string starts with an empty
    // one.
    const QString prefix = context.discountedCostPrefix.left(2);
    if (!prefix.isEmpty() && context.companyCode.startsWith(prefix, Qt::CaseInsensitive))
        costs->addItem(QStringLiteral("Costo scontato"), 11);
    for (const char* p : kPartyTypes) combo(QStringLiteral("cbo(0)"))->addItem(QString::fromUtf8(p));
    for (const char* p : kPeriods) combo(QStringLiteral("cbo(3)"))->addItem(QString::fromUtf8(p));
    fillKinds();
    // Raised once the built-in kinds are in place, so entries added by an extension follow them,
    // and before the window title is set from title_.
    forms::RaiseHook({QStringLiteral("StatInit"), QVariant::fromValue<QObject*>(this)});
    setWindowTitle(title_);
    setLoading(false);
    LoadSavedStatistics(0);
    // The saved list is filled before Clear(0), which then deselects it and writes the default
    // period, so the window opens with no saved statistic shown.
    IsLoaded = true;
    Clear(0);
}

// Each entry carries a pair: the kind's code first, an extension's item second, 0 for built-in
// kinds. The list is emptied first, so a call after the "StatInit" hook would lose the extensions'
// entries.
void frmStat::fillKinds() {
    QComboBox* kinds = combo(QStringLiteral("cbo(1)"));
    kinds->clear();
    for (const StatKind& k : StatKinds(Mode == 0 ? StatMode::Statistics : StatMode::Commissions, QLatin1Char('C')))
        kinds->addItem(k.caption, QVariantList{k.code, 0});
}

// The pair is reversed here: code 0 and a nonzero item. An item of 0 is refused because it would
// look like a built-in kind to ShowData.
void frmStat::AddExtensionKind(const QString& caption, int item) {
    if (item != 0) combo(QStringLiteral("cbo(1)"))->addItem(caption, QVariantList{0, item});
}

// Mode 1 keeps the selected saved statistic, for a load that follows at once; other values
// deselect it. Either way shownSaved_ returns to 0, since the fields no longer show any saved
// filters. Loading is off at the end, whatever it was before the call.
void frmStat::Clear(int mode) {
    setLoading(true);
    for (const FieldSpec& f : fields())
        if (f.widget == FieldWidget::Text || f.widget == FieldWidget::Panel) setText(f.key, QString());
    if (mode != 1) saved_->setCurrentIndex(-1);
    setWindowTitle(title_);
    savedName_.clear();
    shownSaved_ = 0;
    combo(QStringLiteral("cbo(0)"))->setCurrentIndex(0);
    combo(QStringLiteral("cbo(3)"))->setCurrentIndex(0);
    combo(QStringLiteral("cbo(2)"))->setCurrentIndex(0);
    combo(QStringLiteral("cbo(1)"))->setCurrentIndex(0);
    // The default period is the whole calendar year of the print context: 2024 gives 01/01/2024 to
    // 31/12/2024.
    const int year = CurrentPrintContext().calendarYear;
    setText(QStringLiteral("txt(2)"), QDate(year, 1, 1).toString(kDay));
    setText(QStringLiteral("txt(3)"), QDate(year, 12, 31).toString(kDay));
    qobject_cast<QCheckBox*>(control(QStringLiteral("chk(0)")))->setChecked(true);
    delete_->setEnabled(false);
    control(QStringLiteral("txt(2)"))->setFocus();
    setLoading(false);
}

// "F: fornitori" gives F. With nothing selected the answer is C, so callers have a usable letter
// even before the list is filled.
QChar frmStat::partyType() {
    const QString text = combo(QStringLiteral("cbo(0)"))->currentText();
    return text.isEmpty() ? QLatin1Char('C') : text.at(0);
}

// Customers and suppliers have separate typology tables, so a code picked for one means nothing
// for the other. Changes made while loading are ignored.
void frmStat::partyTypeChosen() {
    if (isLoading()) return;
    for (const char* key : {"txt(8)", "pnl(8)", "txt(9)", "pnl(9)"}) setText(QString::fromLatin1(key), QString());
}

// Turns the code to upper case, then finds its description in the table that suits the field.
// errorCode is written on failure and left alone on success, so callers pass it in as 0; the final
// test relies on that.
void frmStat::Lookup(QWidget* field, int& errorCode, int row, int col) {
    const QString key = ControlKey(field);
    const PrintContext context = CurrentPrintContext();
    const QString code = text(key).trimmed().toUpper();
    // The panel is emptied before the query, so an unknown code does not keep the description of
    // the one before. An empty code, or no connection, ends without an error.
    auto describe = [&](const QString& sql, const QString& panel) {
        setText(key, code);
        setText(panel, QString());
        if (code.isEmpty() || !context.connection) return;
        const db::Recordset found = context.connection->query(sql, {Value(code)});
        if (found.isEmpty()) errorCode = FieldNotInArchive;
        else setText(panel, found.value(0).toText());
    };
    const bool party = key == QLatin1String("txt(4)") || key == QLatin1String("txt(5)");
    const bool typology = key == QLatin1String("txt(8)") || key == QLatin1String("txt(9)");
    // Cuts the number out of the key: "txt(12)" has 7 characters, so 2 are taken from position 4,
    // giving "pnl(12)"; "txt(4)" gives "pnl(4)". The branches for party codes and typologies use
    // it.
    const QString panel = QStringLiteral("pnl(%1)").arg(key.mid(4, key.size() - 5));
    if (party) {
        // The letter picks the archive for the code. N names no archive, so such a code is put in
        // upper case and accepted without a query.
        const QChar type = partyType();
        const QString mask = type == QLatin1Char('F') ? context.supplierMask : context.clientMask;
        if (!mask.isEmpty() && !code.isEmpty() && type != QLatin1Char('N')) setText(key, FormatValue(code, mask));
        if (type == QLatin1Char('C'))
            describe(QStringLiteral("SELECT cmclragsoc FROM TbClient WHERE cmclcodcli = ?"), panel);
        else if (type == QLatin1Char('F'))
            describe(QStringLiteral("SELECT cmforagsoc FROM TbFornitori WHERE cmfocodfor = ?"), panel);
        else
            setText(key, code);
    } else if (typology) {
        // C reads category TC; F and N both read TF, the same split as in listOf. The category is
        // one of two constants and goes into the text, while the code is bound as a parameter. The
        // column name is quoted because DESC is an SQL keyword.
        const QString cat = partyType() == QLatin1Char('C') ? QStringLiteral("TC") : QStringLiteral("TF");
        describe(QStringLiteral("SELECT \"desc\" FROM Tabelle WHERE Cat = '%1' AND Cod = ?").arg(cat), panel);
    } else if (key == QLatin1String("txt(15)")) {
        lookUpLine(errorCode);
    } else {
        FieldTableForm::Lookup(field, errorCode, row, col);
    }
    // Runs after a successful lookup, so an unknown code is not copied to the other end of its
    // range.
    if (errorCode == 0) Exec(key);
}

// A line is identified within its group, so the query needs txt(14) as well. A blank line must
// return before the query: rows with an empty Linea stand for the groups themselves, and one would
// match and put its line description in the panel.
void frmStat::lookUpLine(int& errorCode) {
    const QString line = text(QStringLiteral("txt(15)")).trimmed().toUpper();
    setText(QStringLiteral("txt(15)"), line);
    setText(QStringLiteral("pnl(15)"), QString());
    const PrintContext context = CurrentPrintContext();
    if (line.isEmpty() || !context.connection) return;
    const db::Recordset found = context.connection->query(
        QStringLiteral("SELECT DesLinea FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ?"),
        {Value(text(QStringLiteral("txt(14)")).trimmed()), Value(line)});
    if (found.isEmpty()) errorCode = FieldNotInArchive;
    else setText(QStringLiteral("pnl(15)"), found.value(0).toText());
}

// A lower bound entered alone becomes a range of one code: "A10" in txt(12) is copied to an empty
// txt(13), while a filled upper bound is left as it is. Typologies are not in the table because
// filter() gives their open ends other values.
void frmStat::Exec(const QString& name, const Value&, int) {
    const std::pair<const char*, const char*> ranges[] = {
        {"txt(4)", "txt(5)"}, {"txt(6)", "txt(7)"}, {"txt(12)", "txt(13)"}, {"txt(10)", "txt(11)"}};
    for (const auto& [from, to] : ranges)
        if (name == QLatin1String(from) && text(QString::fromLatin1(to)).trimmed().isEmpty() &&
            !text(name).trimmed().isEmpty()) {
            setText(QString::fromLatin1(to), text(name));
            // Fills the description of the upper bound. That Lookup calls Exec again with the
            // upper key, which is the first of no pair, so the recursion ends. The error is
            // dropped, as the same code has just passed for the lower bound.
            int error = 0;
            Lookup(control(QString::fromLatin1(to)), error);
        }
}

// Reads the fields as they stand and does not validate them; the confirm button calls DataOK
// first. An extension's kind arrives with code 0.
StatFilter frmStat::filter() {
    StatFilter f;
    f.mode = Mode == 0 ? StatMode::Statistics : StatMode::Commissions;
    const QVariantList item = combo(QStringLiteral("cbo(1)"))->currentData().toList();
    f.code = item.value(0).toInt();
    f.tipoDoc = text(QStringLiteral("txt(0)")).trimmed();
    f.serie = text(QStringLiteral("txt(1)")).trimmed();
    f.from = TypedDate(text(QStringLiteral("txt(2)")));
    f.to = TypedDate(text(QStringLiteral("txt(3)")));
    f.partyType = partyType();
    f.codeFrom = text(QStringLiteral("txt(4)")).trimmed();
    f.codeTo = text(QStringLiteral("txt(5)")).trimmed();
    f.zoneFrom = text(QStringLiteral("txt(6)")).trimmed();
    f.zoneTo = text(QStringLiteral("txt(7)")).trimmed();
    // An open typology bound runs from ten blanks or up to "zzzzzzzzzz", as the fields then show.
    QString typeFrom = text(QStringLiteral("txt(8)")), typeTo = text(QStringLiteral("txt(9)"));
    // With both bounds blank the filter's typology fields stay untouched. If only txt(8) holds
    // "05", the range is "05" to "zzzzzzzzzz"; if only txt(9) does, it starts at ten blanks. These
    // values are not trimmed, since trimming would turn the blank bound back into an empty one.
    if (!typeFrom.trimmed().isEmpty() || !typeTo.trimmed().isEmpty()) {
        if (typeFrom.trimmed().isEmpty()) setText(QStringLiteral("txt(8)"), typeFrom = QString(10, QLatin1Char(' ')));
        if (typeTo.trimmed().isEmpty()) setText(QStringLiteral("txt(9)"), typeTo = QStringLiteral("zzzzzzzzzz"));
        f.typeFrom = typeFrom;
        f.typeTo = typeTo;
    }
    f.agentFrom = text(QStringLiteral("txt(10)")).trimmed();
    f.agentTo = text(QStringLiteral("txt(11)")).trimmed();
    f.serviceFrom = text(QStringLiteral("txt(12)")).trimmed();
    f.serviceTo = text(QStringLiteral("txt(13)")).trimmed();
    f.group = text(QStringLiteral("txt(14)")).trimmed();
    f.line = text(QStringLiteral("txt(15)")).trimmed();
    f.excludeContribution = qobject_cast<QCheckBox*>(control(QStringLiteral("chk(0)")))->isChecked();
    f.referenceCost = combo(QStringLiteral("cbo(2)"))->currentData().toInt();
    return f;
}

void frmStat::ShowData() {
    const PrintContext context = CurrentPrintContext();
    const QVariantList item = combo(QStringLiteral("cbo(1)"))->currentData().toList();
    // The window may be destroyed while the statistic runs; the QPointer then becomes null and the
    // cursor is not reset on a dead object.
    QPointer<frmStat> self(this);
    setCursor(Qt::WaitCursor);
    const StatFilter f = filter();
    // The second number of the kind's pair goes along separately: 0 for a built-in kind, the
    // extension's item otherwise.
    RunStatistic(context, f, text(QStringLiteral("pnl(0)")), item.value(1).toInt(), this);
    if (self) unsetCursor();
}

// Gives 0 for no selection, so callers take a value above 0 as a chosen statistic.
int frmStat::chosenSaved() const { return saved_->currentIndex() >= 0 ? saved_->currentData().toInt() : 0; }

// A code that is not in the list gives index -1 and clears the selection. When the index does
// change outside loading, the handler loads that statistic's filters.
void frmStat::chooseSaved(int code) { saved_->setCurrentIndex(saved_->findData(code)); }

// select is -1 for the last entry, a positive code for that entry, and 0 for none. Loading is on
// meanwhile, so refilling the list does not replace what the fields show; the former state is put
// back, also after a database error.
void frmStat::LoadSavedStatistics(int select) {
    const PrintContext context = CurrentPrintContext();
    if (!context.connection) return;
    const bool wasLoading = isLoading();
    setLoading(true);
    try {
        saved_->clear();
        // The namespace is spelled out because the member of the same name hides the free
        // function.
        for (const SavedStatistic& s : reports::LoadSavedStatistics(*context.connection, category()))
            saved_->addItem(s.name, s.code);
        if (select == -1) saved_->setCurrentIndex(saved_->count() - 1);
        else if (select > 0) saved_->setCurrentIndex(saved_->findData(select));
        else saved_->setCurrentIndex(-1);
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Caricamento statistiche"));
    }
    setLoading(wasLoading);
}

// A negative code creates a statistic, a positive one overwrites it. False covers a missing
// connection or right, a refused question, a cancelled name and a database error alike.
bool frmStat::SaveStatParameters(int code) {
    const PrintContext context = CurrentPrintContext();
    if (!context.connection || !context.mayChange(commandKey(), windowTitle(), false)) return false;
    // Selection and shown filters can differ: a cancelled new save selects the last entry without
    // loading it, and a statistic whose memo is not found leaves shownSaved_ at 0. Saving then
    // would replace filters the user has not seen.
    if (code > 0 && code != shownSaved_ &&
        !AskYesNo(QStringLiteral("La statistica \"%1\" non è quella caricata. Sostituirne i parametri con quelli "
                                 "indicati?")
                      .arg(saved_->itemText(saved_->findData(code))),
                  windowTitle()))
        return false;
    // The memo takes period, party, service, agent and zone ranges, period split and kind. The
    // other filters, such as document type, typologies and group, are not put in it, so after a
    // load they hold the values set by Clear.
    SavedStatFields s;
    s.dateFrom = text(QStringLiteral("txt(2)"));
    s.dateTo = text(QStringLiteral("txt(3)"));
    s.partyType = QString(partyType());
    s.codeFrom = text(QStringLiteral("txt(4)"));
    s.codeTo = text(QStringLiteral("txt(5)"));
    s.serviceFrom = text(QStringLiteral("txt(12)"));
    s.serviceTo = text(QStringLiteral("txt(13)"));
    s.periodSplit = combo(QStringLiteral("cbo(3)"))->currentText();
    s.agentFrom = text(QStringLiteral("txt(10)"));
    s.agentTo = text(QStringLiteral("txt(11)"));
    s.zoneFrom = text(QStringLiteral("txt(6)"));
    s.zoneTo = text(QStringLiteral("txt(7)"));
    // The kind is stored as its position in the list, not as its code, so inserting or reordering
    // kinds changes what existing memos select.
    s.kind = combo(QStringLiteral("cbo(1)"))->currentIndex();
    const QString memo = ComposeStatMemo(s);
    try {
        if (code < 0) {
            // The proposal names the next code; the code itself is taken when the row is written.
            const int next = reports::NextSavedStatisticCode(*context.connection, category());
            const std::optional<QString> name =
                askName(this, windowTitle(), QStringLiteral("Procedura personalizzata n.%1").arg(next));
            // A name of blanks counts as a cancel. The list is reloaded with its last entry
            // selected, but shownSaved_ stays as it was because the fields have not changed.
            if (!name || name->trimmed().isEmpty()) {
                LoadSavedStatistics(-1);
                return false;
            }
            const int saved = SaveNewStatistic(*context.connection, category(), name->trimmed(), memo,
                                               context.userName);
            savedName_ = name->trimmed();
            // The reload must come after the write so that the new code is found in the list. It
            // selects the entry under the loading flag, so the fields are not read back from the
            // memo.
            LoadSavedStatistics(saved);
            shownSaved_ = saved;
        } else {
            SaveStatistic(*context.connection, category(), code, memo, context.userName);
            LoadSavedStatistics(code);
            shownSaved_ = code;
        }
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Salvataggio statistica"));
        return false;
    }
    delete_->setEnabled(chosenSaved() > 0);
    return true;
}

// Expects the fields emptied by Clear(1), as the list's handler does, because filters absent from
// the memo are not touched here.
void frmStat::LoadStatParameters(int code) {
    const PrintContext context = CurrentPrintContext();
    if (!context.connection) return;
    try {
        const std::optional<QString> memo = SavedStatMemo(*context.connection, category(), code);
        // Without a memo shownSaved_ keeps the 0 set by Clear, and a later save over this entry
        // asks first.
        if (!memo) return;
        shownSaved_ = code;
        savedName_ = saved_->currentText();
        // Built from title_ and not from the current window title, so names do not pile up when
        // one statistic is loaded after another.
        setWindowTitle(title_ + QStringLiteral(" - ") + savedName_);
        const SavedStatFields s = ParseStatMemo(*memo);
        // Writes blank values too, which matters for ranges: looking up a lower bound copies it to
        // the empty upper one, and the next put then restores the saved upper bound, even a blank
        // one. Each lower bound must therefore come before its upper. A lookup error is not
        // reported here.
        auto put = [this](const char* key, const QString& value) {
            setText(QString::fromLatin1(key), value);
            if (value.trimmed().isEmpty()) return;
            int error = 0;
            Lookup(control(QString::fromLatin1(key)), error);
        };
        setText(QStringLiteral("txt(2)"), s.dateFrom);
        setText(QStringLiteral("txt(3)"), s.dateTo);
        // The party type is set before the codes, since Lookup chooses the customers' or
        // suppliers' table by it. A saved "F" matches "F: fornitori"; an empty type is skipped
        // because a bare colon would match every entry.
        QComboBox* types = combo(QStringLiteral("cbo(0)"));
        for (int i = 0; i < types->count(); ++i)
            if (!s.partyType.isEmpty() && types->itemText(i).contains(s.partyType + QLatin1Char(':'))) types->setCurrentIndex(i);
        put("txt(4)", s.codeFrom);
        put("txt(5)", s.codeTo);
        put("txt(12)", s.serviceFrom);
        put("txt(13)", s.serviceTo);
        // A text that matches no entry leaves the first one, "Nessuna", as set by Clear.
        const int period = combo(QStringLiteral("cbo(3)"))->findText(s.periodSplit);
        if (period >= 0) combo(QStringLiteral("cbo(3)"))->setCurrentIndex(period);
        put("txt(10)", s.agentFrom);
        put("txt(11)", s.agentTo);
        put("txt(6)", s.zoneFrom);
        put("txt(7)", s.zoneTo);
        QComboBox* kinds = combo(QStringLiteral("cbo(1)"));
        // The saved position may lie past the end, for instance when an extension's kind was saved
        // and is not in the list now; the default kind then stays.
        if (s.kind >= 0 && s.kind < kinds->count()) kinds->setCurrentIndex(s.kind);
        delete_->setEnabled(true);
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Caricamento statistica personalizzata"));
    }
}

// Asks for the deletion right, then for confirmation, with Escape counting as No. On success only
// the stored row is gone: reloading the list and clearing the fields is left to the caller.
bool frmStat::DeleteSavedStatistic(int code) {
    const PrintContext context = CurrentPrintContext();
    if (!context.connection || !context.mayChange(commandKey(), windowTitle(), true)) return false;
    PromptRequest ask;
    ask.text = QStringLiteral("Eliminare la statistica \"%1\" ?").arg(savedName_);
    ask.title = windowTitle();
    ask.icon = PromptIcon::Warning;
    ask.buttons = PromptButtons::YesNo;
    ask.escapeAnswer = PromptAnswer::No;
    if (CurrentPrompter().ask(ask) != PromptAnswer::Yes) return false;
    try {
        reports::DeleteSavedStatistic(*context.connection, category(), code);
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Eliminazione statistica personalizzata"));
        return false;
    }
    return true;
}

// Gives the list to choose from for each field, and must offer codes from the same tables that
// Lookup checks.
FieldList frmStat::listOf(const QString& key) {
    const QChar type = partyType();
    if (key == QLatin1String("txt(4)") || key == QLatin1String("txt(5)")) {
        // No registry fits an unspecified party, so there is no list to open.
        if (type == QLatin1Char('N')) return {};
        return type == QLatin1Char('F') ? RegistryList(QStringLiteral("FORNITORI"), SuppliersList())
                                         : RegistryList(QStringLiteral("CLIENTI"), ClientsList());
    } else if (key == QLatin1String("txt(8)") || key == QLatin1String("txt(9)")) {
        const bool clients = type == QLatin1Char('C');
        return {QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = '%1' ORDER BY Cod")
                    .arg(clients ? QStringLiteral("TC") : QStringLiteral("TF")),
                QStringLiteral("Codice"), {}, clients ? QStringLiteral("Tipologie Clienti") : QStringLiteral("Tipologie Fornitori"),
                QStringLiteral("Codice")};
    } else if (key == QLatin1String("txt(15)")) {
        // Built at each request from the group typed at that moment, since lines belong to a
        // group.
        return GroupLinesList(CurrentPrintContext().connection, text(QStringLiteral("txt(14)")));
    } else if (key == QLatin1String("txt(12)") || key == QLatin1String("txt(13)")) {
        return RegistryList(QStringLiteral("ARTICOLI"), PrintForm::listOf(key));
    }
    return PrintForm::listOf(key);
}

}  // namespace velmarp::reports
