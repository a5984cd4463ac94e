/*
 * Lets a user name a generation procedure, choose its source types or the services option, and
 * tune what each type generates. Two kinds of data have separate saves: Conferma writes name,
 * services flag and type list, while Salva and Ripristina write or drop the override row shown in
 * the frame. An override row needs a procedure number, so the frame opens only for a stored
 * procedure. settingUp_ silences the list and check-box handlers while code changes those
 * controls; afterTypesChanged then selects a row, fills the frame and sets the buttons.
 */
#include "procedures/frmDocAutoProc.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "core/Prompt.h"
#include "dialogs/ModalRunner.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckExistsAndFill.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FormControls.h"
#include "procedures/GenerationProcedures.h"
#include "procedures/ProcedureStore.h"
#include "text/ValueFormat.h"

namespace velmarp::services {

using namespace forms;

namespace {

const QString kCaption = QStringLiteral("Generazione automatica documenti");
const QString kTypeListField = QStringLiteral("txt(20)");  // the hidden field "< Aggiungi" fills

FieldSpec CodeField(const char* key, const char* caption, int length) {
    return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption))
        .checked(CheckText, length)
        .formatted(QStringLiteral(">"));
}

FieldSpec CausalField(const char* key, const char* caption, const char* panel) {
    return CodeField(key, caption, 10)
        .lookedUp(QStringLiteral("SELECT Codice, Descrizione FROM TabCauMagaz WHERE Codice = ?"),
                  QStringLiteral("Codice,Descrizione"), QStringLiteral("%1,%2").arg(QLatin1String(key), QLatin1String(panel)))
        .listed(QStringLiteral("SELECT Codice, Descrizione FROM TabCauMagaz ORDER BY Codice"), QStringLiteral("Codice"),
                QString(), QStringLiteral("Causali di magazzino"), QStringLiteral("Codice"));
}

FieldSpec Panel(const char* key) { return FieldSpec(QString::fromLatin1(key), QString(), FieldWidget::Panel); }

FieldSpec Check(const char* key, const char* caption) {
    return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption), FieldWidget::Check);
}

// Other methods find the controls by these keys, so renaming one means changing its uses in build,
// in the fill and read methods and in Lookup. The list of txt(1) has no source here because it
// depends on the fiscal year and the dialect; browseField supplies it.
FieldTable Fields() {
    return {
        FieldSpec(QStringLiteral("txt(0)"), QStringLiteral("Nome della procedura di generazione documenti:"))
            .checked(CheckText, 255)
            .bound(QStringLiteral("Desc")),
        Check("chk(0)", "Visualizza impostazioni avanzate..."),
        Check("chk(1)", "Genera da servizi"),
        CodeField("txt(7)", "Genera un documento di tipo", 6)
            .mandatory()
            .bound(QStringLiteral("NewDocTipo"))
            .lookedUp(QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc WHERE Codice = ?"),
                      QStringLiteral("Codice,Descrizione"), QStringLiteral("txt(7),pnl(2)"))
            .listed(QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc ORDER BY Codice"), QStringLiteral("Codice"),
                    QString(), QStringLiteral("Tipi documento"), QStringLiteral("Codice")),
        Panel("pnl(2)"),
        CodeField("txt(9)", "con serie", 1).bound(QStringLiteral("NewDocSerie")),
        CausalField("txt(8)", "con causale", "pnl(3)").mandatory().bound(QStringLiteral("NewDocCau")),
        Panel("pnl(3)"),
        FieldSpec(QStringLiteral("txt(10)"), QStringLiteral("aggiungi riga descrittiva"), FieldWidget::MultiLineText)
            .checked(CheckText, 100)
            .bound(QStringLiteral("NewDocDes")),
        CodeField("txt(1)", "Tipo e serie registro IVA", 1)
            .bound(QStringLiteral("NewDocRegIVATipo"))
            .listed(QString(), QStringLiteral("Tipo registro,Serie"), QStringLiteral("txt(1),txt(2)"),
                    QStringLiteral("Registri I.V.A."), QStringLiteral("Tipo registro")),
        CodeField("txt(2)", "", 1).bound(QStringLiteral("NewDocRegIVASerie")),
        Check("chk(3)", "Non separare per depositi differenti"),
        Check("chk(4)", "Riporta note documento"),
        Check("chk(2)", "Richiedi evasione righe documento").bound(QStringLiteral("RichiediEvasione")),
        CausalField("txt(15)", "Movimenta il magazzino con la causale ", "pnl(7)").bound(QStringLiteral("MovMagCau")),
        Panel("pnl(7)"),
        FieldSpec(kTypeListField, QString()),
    };
}

// Auto-default is switched off because a push button in a QDialog has it by default, and Return
// could then press a button instead of moving on through the fields.
QPushButton* NamedButton(const QString& caption, const char* name, int index, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    SetControlName(b, QString::fromLatin1(name), index);
    b->setAutoDefault(false);
    return b;
}

// The hourglass for the length of a write; restored however it ends.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// build must run before watchFields, since it creates the controls. Nothing is loaded yet: code
// and rightsLevel are set afterwards by the caller, and Init reads them.
frmDocAutoProc::frmDocAutoProc(const ServicesContext& context, QWidget* parent)
    : FieldTableForm(Fields(), parent), context_(context) {
    setObjectName(QStringLiteral("frmDocAutoProc"));
    setWindowTitle(kCaption);
    setModal(true);
    build();
    watchFields();
}

QPushButton* frmDocAutoProc::button(int index) const {
    switch (index) {
    case 0: return confirm_;
    case 10: return save_;
    case 11: return restore_;
    case 99: return exit_;
    default: return nullptr;
    }
}

void frmDocAutoProc::build() {
    auto* main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The source types with their buttons, the two boxes under them.
    auto* top = new QGridLayout;
    lsv_ = new QTreeWidget(this);
    lsv_->setObjectName(QStringLiteral("lsv"));
    lsv_->setColumnCount(2);
    lsv_->setHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Descrizione")});
    lsv_->setRootIsDecorated(false);
    lsv_->setSelectionMode(QAbstractItemView::SingleSelection);
    lsv_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // At 96 dots per inch a pixel is 15 twips: 1000 / 15 gives 67 and 3000 / 15 gives 200.
    lsv_->header()->resizeSection(0, 67);   // 1000 twips
    lsv_->header()->resizeSection(1, 200);  // 3000 twips
    lsv_->setFixedSize(300, 120);
    top->addWidget(lsv_, 0, 0, 3, 1);
    add_ = NamedButton(QStringLiteral("< Aggiungi"), "cmdTipo", 0, this);
    remove_ = NamedButton(QStringLiteral("> Elimina"), "cmdTipo", 1, this);
    top->addWidget(add_, 0, 1);
    top->addWidget(remove_, 1, 1);
    addFields({"chk(1)", "chk(0)"}, QString(), this, top);
    main->addLayout(top);

    // The advanced frame: what the selected type (or the services) becomes.
    fra_ = new QGroupBox(this);
    fra_->setObjectName(QStringLiteral("fra(2)"));
    auto* frame = new QVBoxLayout(fra_);
    lblDesDoc_ = new QLabel(fra_);
    lblDesDoc_->setObjectName(QStringLiteral("lblDesDoc"));
    frame->addWidget(lblDesDoc_);
    auto* grid = new QGridLayout;
    addFields({"txt(7)|pnl(2)", "txt(9)", "txt(8)|pnl(3)", "txt(10)", "txt(1)|txt(2)", "chk(3)", "chk(4)", "chk(2)"},
              QString(), fra_, grid);
    frame->addLayout(grid);
    // The stock causal sits in a widget of its own so that caption, field and description can be
    // hidden in one call, which Init does.
    stockCausalRow_ = new QWidget(fra_);
    auto* stockGrid = new QGridLayout(stockCausalRow_);
    stockGrid->setContentsMargins(0, 0, 0, 0);
    addFields({"txt(15)|pnl(7)"}, QString(), stockCausalRow_, stockGrid);
    frame->addWidget(stockCausalRow_);
    if (auto* description = control(QStringLiteral("txt(10)"))) description->setFixedHeight(48);
    auto* frameButtons = new QHBoxLayout;
    save_ = NamedButton(QStringLiteral("&Salva"), "cmd", 10, fra_);
    restore_ = NamedButton(QStringLiteral("&Ripristina"), "cmd", 11, fra_);
    frameButtons->addStretch();
    frameButtons->addWidget(save_);
    frameButtons->addWidget(restore_);
    frame->addLayout(frameButtons);
    main->addWidget(fra_);

    auto* name = new QGridLayout;
    addFields({"txt(0)"}, QString(), this, name);
    main->addLayout(name);
    auto* hidden = new QGridLayout;
    addFields({kTypeListField}, QString(), this, hidden);
    control(kTypeListField)->hide();
    main->addLayout(hidden);

    auto* buttons = new QHBoxLayout;
    confirm_ = NamedButton(QStringLiteral("&Conferma"), "cmd", 0, this);
    exit_ = NamedButton(QStringLiteral("&Esci"), "cmd", 99, this);
    exit_->setProperty("CausesValidation", false);
    buttons->addWidget(confirm_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    main->addLayout(buttons);
    setMinimumWidth(560);

    connect(add_, &QPushButton::clicked, this, [this] { addSourceType(); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeSourceType(); });
    connect(save_, &QPushButton::clicked, this, [this] { saveTypeOptions(); });
    connect(restore_, &QPushButton::clicked, this, [this] { restoreTypeDefaults(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    // Both signals are needed: itemClicked also fires on the row that is already current, which
    // reloads its stored settings over unsaved edits, while currentItemChanged covers the
    // keyboard. The null check there skips the moment when the list is emptied.
    connect(lsv_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!settingUp_) showTypeOptions(item);
    });
    connect(lsv_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!settingUp_ && item) showTypeOptions(item);
    });
    connect(static_cast<QCheckBox*>(control(QStringLiteral("chk(0)"))), &QCheckBox::toggled, this,
            [this](bool on) { showAdvanced(on); });
    connect(static_cast<QCheckBox*>(control(QStringLiteral("chk(1)"))), &QCheckBox::toggled, this,
            [this](bool on) { servicesToggled(on); });
}

// Brings the window to the state of a new procedure first, then loads the stored one when code is
// above 0, so list, name and boxes keep nothing of an earlier load. code and rightsLevel must be
// set before, because loading and the button states read them.
void frmDocAutoProc::Init() {
    settingUp_ = true;
    setLoading(true);
    lsv_->clear();
    lblDesDoc_->clear();
    setText(QStringLiteral("txt(0)"), QString());
    setChecked("chk(1)", false);
    // Called directly as well, because setChecked sends no signal when the box already has that
    // state, and the list and buttons would then stay as they were.
    servicesToggled(false);
    setChecked("chk(0)", false);
    showAdvanced(false);
    // The row is not shown again afterwards, yet txt(15) is still filled and read with the other
    // fields, so its value goes back with the next Salva.
    stockCausalRow_->hide();
    setLoading(false);
    settingUp_ = false;
    IsLoaded = true;
    if (code > 0) loadProcedure();
    afterTypesChanged();
}

// Judges the level handed over when the window was opened, which is enough for button states;
// mayWriteNow asks the host through the billing run's key just before a write.
bool frmDocAutoProc::writable() const { return host::LevelMayWrite(rightsLevel); }

bool frmDocAutoProc::mayWriteNow() const { return host::CheckMayWrite(kBillingRunKey, kCaption); }

bool frmDocAutoProc::checked(const char* key) {
    auto* box = qobject_cast<QCheckBox*>(control(QString::fromLatin1(key)));
    return box && box->isChecked();
}

void frmDocAutoProc::setChecked(const char* key, bool on) {
    if (auto* box = qobject_cast<QCheckBox*>(control(QString::fromLatin1(key)))) box->setChecked(on);
}

QTreeWidgetItem* frmDocAutoProc::appendType(const QString& type, const QString& description) {
    auto* item = new QTreeWidgetItem(lsv_, {type, description});
    return item;
}

void frmDocAutoProc::loadProcedure() {
    try {
        db::Connection& c = context_.connection();
        const std::optional<GenerationProcedure> p = LoadGenerationProcedure(c, code);
        // A procedure that is gone leaves the blank window with code still set; a later Conferma
        // then adds the row again under the same number.
        if (!p) return;
        // Silent from here so that ticking the services box does not refresh the frame before the
        // list is complete; the normal end and the catch both set the flag back.
        settingUp_ = true;
        setText(QStringLiteral("txt(0)"), p->name);
        setChecked("chk(1)", p->billsServices);
        servicesToggled(p->billsServices);
        lsv_->clear();
        for (const QString& type : p->sourceTypes) {
            const Value description =
                c.query(QStringLiteral("SELECT Descrizione FROM TipiDoc WHERE Codice = ?"), {Value(type)}).value(0);
            appendType(type, db::TextOf(description));
        }
        settingUp_ = false;
    } catch (const std::exception& e) {
        settingUp_ = false;
        MngError(e, QStringLiteral("Caricamento parametri procedura"));
    }
}

QString frmDocAutoProc::shownType() const {
    QTreeWidgetItem* item = lsv_->currentItem();
    return item ? item->text(0) : ServicesProcedureRow;
}

// A null item stands for the services settings, kept under "@SERV@". With defaultsOnly the
// override row is passed over even when it exists, which restoreTypeDefaults relies on. When no
// settings are found, null is passed on and the frame is blanked.
void frmDocAutoProc::showTypeOptions(QTreeWidgetItem* item, bool defaultsOnly) {
    const QString type = item ? item->text(0) : ServicesProcedureRow;
    lblDesDoc_->setText(item ? QStringLiteral("(per il documento %1)").arg(item->text(1)) : QString());
    try {
        db::Connection& c = context_.connection();
        const std::optional<ProcedureTypeOptions> options =
            defaultsOnly ? ReadTypeDefaults(c, type) : ReadTypeOptions(c, code, type);
        fillTypeOptions(options ? &*options : nullptr);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Caricamento parametri procedura"));
    }
}

void frmDocAutoProc::fillTypeOptions(const ProcedureTypeOptions* o) {
    setLoading(true);
    setValidationState(FillLoading);
    // The order matters at the end: txt(1) is set before txt(2) because looking up the series
    // reads the register type from txt(1), and would otherwise check it against the type of the
    // row shown before.
    const std::pair<const char*, QString> texts[] = {
        {"txt(7)", o ? o->newDocTipo : QString()},  {"txt(8)", o ? o->newDocCau : QString()},
        {"txt(9)", o ? o->newDocSerie : QString()}, {"txt(10)", o ? o->newDocDes : QString()},
        {"txt(15)", o ? o->movMagCau : QString()},  {"txt(1)", o ? o->regIvaTipo : QString()},
        {"txt(2)", o ? o->regIvaSerie : QString()},
    };
    for (const auto& [key, value] : texts) {
        QWidget* field = control(QString::fromLatin1(key));
        SetControlText(field, value);
        // Lookup reports through this variable whether the code exists. It starts as valid for
        // each field, so one missing code does not blank the next field's description; a missing
        // code in txt(7) blanks pnl(2).
        int notFound = FieldValid;
        Lookup(field, notFound);
        // A code no longer found shows no description.
        if (notFound != FieldValid)
            if (const FieldSpec* spec = FindField(fields(), QString::fromLatin1(key)))
                for (const QString& target : spec->lookup.targets.split(QLatin1Char(',')))
                    if (target.startsWith(QLatin1String("pnl"))) setText(target, QString());
    }
    // Every box follows the row shown, unset bits clearing what another type ticked.
    setChecked("chk(2)", o && o->richiediEvasione);
    // A null o clears the boxes before flags is touched. The bits are tested one by one: flags 3
    // ticks both boxes, 2 just the notes one.
    setChecked("chk(3)", o && (o->flags & ProcedureFlagKeepWarehouses));
    setChecked("chk(4)", o && (o->flags & ProcedureFlagCopyNotes));
    setValidationState(FillEditing);
    setLoading(false);
}

// Counterpart of fillTypeOptions: a setting added to one has to be added to the other. Codes are
// trimmed, while the description line keeps its spaces.
ProcedureTypeOptions frmDocAutoProc::typeOptionsOnForm() {
    ProcedureTypeOptions o;
    o.newDocTipo = text(QStringLiteral("txt(7)")).trimmed();
    o.newDocCau = text(QStringLiteral("txt(8)")).trimmed();
    o.newDocSerie = text(QStringLiteral("txt(9)")).trimmed();
    o.movMagCau = text(QStringLiteral("txt(15)")).trimmed();
    o.newDocDes = text(QStringLiteral("txt(10)"));
    o.regIvaTipo = text(QStringLiteral("txt(1)")).trimmed();
    o.regIvaSerie = text(QStringLiteral("txt(2)")).trimmed();
    o.richiediEvasione = checked("chk(2)");
    o.flags = (checked("chk(3)") ? ProcedureFlagKeepWarehouses : 0) | (checked("chk(4)") ? ProcedureFlagCopyNotes : 0);
    return o;
}

void frmDocAutoProc::showAdvanced(bool on) {
    if (on && code == 0) {
        if (settingUp_) return;
        ShowMessage(QStringLiteral("Per accedere alle impostazioni avanzate è necessario che la procedura di "
                                   "generazione documenti venga prima salvata!"),
                    QString(), PromptIcon::Information);
        // Blocking the signal keeps this correction from coming back into showAdvanced as a second
        // toggle.
        const QSignalBlocker quiet(control(QStringLiteral("chk(0)")));
        setChecked("chk(0)", false);
        return;
    }
    fra_->setVisible(on);
    updateWriting();
}

// A services procedure has no source types, so ticking the box empties the list, and unticking it
// does not bring the types back. During setup just the buttons are refreshed, since the frame is
// filled once loading is over.
void frmDocAutoProc::servicesToggled(bool on) {
    if (on) lsv_->clear();
    lsv_->setEnabled(!on);
    lsv_->setBackgroundRole(on ? QPalette::Button : QPalette::Base);
    lsv_->setAutoFillBackground(on);
    if (!settingUp_) afterTypesChanged();
    else updateWriting();
}

void frmDocAutoProc::afterTypesChanged() {
    // Keeps the current row if there is one, else takes the first, with the handler silenced so
    // that the settings are loaded once, by the call below. An empty list passes null there and
    // shows the "@SERV@" settings.
    if (!lsv_->currentItem() && lsv_->topLevelItemCount() > 0) {
        settingUp_ = true;
        lsv_->setCurrentItem(lsv_->topLevelItem(0));
        settingUp_ = false;
        lsv_->scrollToItem(lsv_->currentItem());
    }
    showTypeOptions(lsv_->currentItem());
    updateWriting();
}

void frmDocAutoProc::updateWriting() {
    const bool services = checked("chk(1)");
    const bool hasTypes = lsv_->topLevelItemCount() > 0;
    const bool canWrite = writable();
    add_->setEnabled(canWrite && !services);
    remove_->setEnabled(canWrite && !services && hasTypes);
    // The frame needs its box ticked, a stored procedure and something to set up. Salva and
    // Ripristina are children of the frame, so Qt keeps them disabled with it whatever they are
    // given below.
    fra_->setEnabled(checked("chk(0)") && code > 0 && (services || hasTypes));
    save_->setEnabled(canWrite);
    restore_->setEnabled(canWrite);
    confirm_->setEnabled(canWrite);
}

void frmDocAutoProc::addSourceType() {
    if (!writable() || checked("chk(1)")) return;
    QWidget* chosen = control(kTypeListField);
    // Cleared first, so a code left from an earlier choice is not taken for the new one.
    SetControlText(chosen, QString());
    const FieldList list{QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc ORDER BY Codice"),
                         QStringLiteral("Codice"), kTypeListField, QStringLiteral("Tipi documenti sorgenti"),
                         QStringLiteral("Codice")};
    if (!OpenFieldList(chosen, list)) return;
    const QString type = text(kTypeListField).trimmed();
    if (type.isEmpty()) return;
    // A type may stand in the list once, whatever its case: with NOTA listed, nota is ignored
    // without a message.
    for (int i = 0; i < lsv_->topLevelItemCount(); ++i)
        if (lsv_->topLevelItem(i)->text(0).compare(type, Qt::CaseInsensitive) == 0) return;
    try {
        // The row is read back so that the list holds the code as the catalogue spells it,
        // together with its description; a code not in TipiDoc adds nothing.
        const db::Recordset found = context_.connection().query(
            QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc WHERE Codice = ?"), {Value(type)});
        if (found.isEmpty()) return;
        appendType(found.text(QStringLiteral("Codice")), found.text(QStringLiteral("Descrizione")));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Caricamento parametri procedura"));
        return;
    }
    afterTypesChanged();
}

void frmDocAutoProc::removeSourceType() {
    QTreeWidgetItem* item = lsv_->currentItem();
    if (!writable() || !item) return;
    if (code > 0 && !mayWriteNow()) return;
    const QString type = item->text(0);
    if (!AskYesNo(QStringLiteral("Escludere il tipo documento %1 dalla lista dei documenti da elaborare?\n"
                                 "(L'esclusione comporterà l'eventuale cancellazione dei parametri personalizzati di "
                                 "generazione documento).")
                      .arg(type)))
        return;
    // The override row goes first: if its deletion fails, the type stays in the list. The row is
    // deleted at once, while the shorter list is written by Conferma. A new procedure has no
    // stored rows, so this step is passed over.
    if (code > 0) {
        const Hourglass wait;
        if (!RestoreTypeDefaults(context_.connection(), code, type)) return;
    }
    // Deleting the current item makes Qt move the current row and signal it; the flag keeps that
    // quiet, and the null current item lets afterTypesChanged start from the first row.
    settingUp_ = true;
    delete item;
    lsv_->setCurrentItem(nullptr);
    settingUp_ = false;
    afterTypesChanged();
}

void frmDocAutoProc::saveTypeOptions() {
    if (!writable() || code <= 0 || !mayWriteNow()) return;
    // txt(7) and txt(8) are mandatory for an override row, whereas confirm does not call
    // validateAll and so is not held up by a blank frame.
    if (!validateAll()) return;
    const QString type = lsv_->topLevelItemCount() == 0 ? ServicesProcedureRow : shownType();
    bool saved = false;
    {
        // The inner block ends before the message, so the normal cursor is back when the user has
        // to answer it.
        const Hourglass wait;
        saved = SaveTypeOverrides(context_.connection(), context_.documents.userName, code, type, typeOptionsOnForm());
    }
    if (saved) ShowMessage(QStringLiteral("Salvataggio eseguito con successo!"), QString(), PromptIcon::Information);
}

void frmDocAutoProc::restoreTypeDefaults() {
    if (!writable() || code <= 0 || !mayWriteNow()) return;
    if (!AskYesNo(QStringLiteral("Eliminare le impostazioni personalizzate e ripristinare quelle predefinite?"))) return;
    const QString type = lsv_->topLevelItemCount() == 0 ? ServicesProcedureRow : shownType();
    // The defaults are read with defaultsOnly because the override row is still there at this
    // point and would be shown again.
    showTypeOptions(lsv_->currentItem(), true);
    const Hourglass wait;
    RestoreTypeDefaults(context_.connection(), code, type);
}

// A services procedure passes with an empty list, a documents one needs at least one type, and
// both need a name that is not just blanks. Checking stops at the first failure, so the user gets
// one message at a time.
bool frmDocAutoProc::DataOK() {
    if (lsv_->topLevelItemCount() == 0 && !checked("chk(1)")) {
        ShowMessage(QStringLiteral("E' necessario specificare almeno un tipo di documento sorgente!"), QString(),
                    PromptIcon::Warning);
        return false;
    }
    if (text(QStringLiteral("txt(0)")).trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("E' necessario assegnare un nome alla procedura!"), QString(), PromptIcon::Warning);
        return false;
    }
    return true;
}

bool frmDocAutoProc::SaveData() {
    GenerationProcedure p;
    p.code = code;
    p.name = text(QStringLiteral("txt(0)")).trimmed();
    p.billsServices = checked("chk(1)");
    for (int i = 0; i < lsv_->topLevelItemCount(); ++i) p.sourceTypes << lsv_->topLevelItem(i)->text(0);
    const int saved = SaveGenerationProcedure(context_.connection(), context_.documents.userName, p);
    if (saved <= 0) return false;
    // A new procedure gets its number here, and EditGenerationProcedure hands it on to its caller;
    // a failed save leaves code as it was.
    code = saved;
    return true;
}

void frmDocAutoProc::confirm() {
    if (!writable() || !mayWriteNow()) return;
    if (DataOK() && SaveData()) accept();
}

void frmDocAutoProc::Lookup(QWidget* field, int& errorCode, int row, int col) {
    const QString key = ControlKey(field);
    const bool registerType = key == QLatin1String("txt(1)");
    // The register fields have their own check because their query needs the fiscal year and, for
    // the series, the type beside it; other keys go to the base form.
    if (!registerType && key != QLatin1String("txt(2)")) {
        FieldTableForm::Lookup(field, errorCode, row, col);
        return;
    }
    // The VAT registers of the current fiscal year: the type, then a series of that type.
    const QString value = DisplayText(ControlValue(field)).toUpper();
    SetControlText(field, value);
    LookupStatement statement;
    if (registerType) {
        statement = {QStringLiteral("SELECT poquale FROM ProtContatIVA WHERE poanno = ? AND poquale = ?"),
                     {Value(context_.esercizio()), Value(value)}};
    } else {
        // With A in txt(1) and B in txt(2) the query asks for series B among the registers of type
        // A, so a series that exists just under another type is not found.
        statement = {QStringLiteral("SELECT poprotocollo FROM ProtContatIVA WHERE poanno = ? AND poquale = ? AND "
                                    "poprotocollo = ?"),
                     {Value(context_.esercizio()), Value(text(QStringLiteral("txt(1)")).trimmed()), Value(value)}};
    }
    CheckExistsAndFill(validationState(), field, statement, errorCode,
                       registerType ? QStringLiteral("poquale") : QStringLiteral("poprotocollo"), key);
}

void frmDocAutoProc::browseField(QWidget* field) {
    const QString key = ControlKey(field);
    const bool vatRegister = key == QLatin1String("txt(1)") || key == QLatin1String("txt(2)");
    // Either register field opens the one list declared for txt(1), whose two columns fill both
    // fields, so type and series come from the same register.
    const FieldSpec* spec = FindField(fields(), vatRegister ? QStringLiteral("txt(1)") : key);
    if (!spec || (!vatRegister && !spec->list.isSet())) return;
    FieldList list = spec->list;
    if (vatRegister) {  // the VAT registers of the current fiscal year
        const db::Dialect& d = context_.connection().dialect();
        list.source = QStringLiteral("SELECT poquale AS %1, poprotocollo AS Serie, podescrizione AS Descrizione "
                                     "FROM ProtContatIVA WHERE poanno = %2 ORDER BY poquale, poprotocollo")
                          .arg(d.identifier(QStringLiteral("Tipo registro")))
                          .arg(context_.esercizio());
    }
    if (OpenFieldList(field, list)) {
        field->setFocus(Qt::OtherFocusReason);
        focusNextChild();
    }
}

bool frmDocAutoProc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* description = control(QStringLiteral("txt(10)"));
        // The inner viewport of the multi-line editor has the editor as its parent, so both count
        // as the description, where Return must still start a new line.
        const bool multiLine = widget && (widget == description || widget->parentWidget() == description);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !multiLine) {
            focusNextChild();
            return true;
        }
    }
    return FieldTableForm::eventFilter(watched, event);
}

int EditGenerationProcedure(const ServicesContext& context, int code, const QString& rightsLevel, QWidget* parent) {
    frmDocAutoProc editor(context, parent);
    editor.code = code;
    editor.rightsLevel = rightsLevel;
    editor.Init();
    RunModal(editor);
    // After Esci this is the code passed in, 0 for a new procedure that was not saved; after
    // Conferma it is the stored number. The result alone does not tell whether an existing
    // procedure was changed.
    return editor.code;
}

}  // namespace velmarp::services
