/*
 * Runs a modal dialog that asks how to record a client's collection: date, amount, notes, whether
 * to generate an invoice and whether to post the accounting movement. The constructor fills the
 * controls from the proposal and from the choices saved for the client, then greys out what does
 * not apply. Confirm checks the fields, the causal and the amount in turn, gathers the answers in
 * choices_ and lets the proposal's accepts callback refuse them while the dialog is still open.
 * AskCollectChoices wraps all this and hands back the choices, or nothing when the user leaves.
 */
#include "windows/frmServiziPag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "collect/CollectDialogRules.h"
#include "collect/CollectionActions.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "forms/CheckField.h"
#include "forms/FieldError.h"
#include "forms/FormKeys.h"
#include "forms/ValidationCodes.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"
#include "forms/FieldFinishing.h"

namespace velmarp::collections {

using forms::FieldSpec;
using forms::FieldWidget;

namespace {

const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("General Date");

// The lookup's column list and control list pair up by position: CodCauCont goes back to txt(2)
// and DesCauCont to the panel pnl(0). Reordering one list means reordering the other. The causal
// is not mandatory here because it is required only when a movement is posted, which
// checkFieldRules decides.
forms::FieldTable dialogFields() {
    using namespace forms;
    return {
        FieldSpec("txt(0)", "Data incasso").checked(CheckDate).mandatory().formatted(kDate),
        FieldSpec("txt(1)", "Importo incassato").checked(CheckNumber).mandatory().formatted(kAmount),
        FieldSpec("txt(3)", "Note incasso").checked(CheckText, 255),
        FieldSpec("txt(2)", "Utilizzando la causale:")
            .checked(CheckText, 10)
            .formatted(QStringLiteral(">"))
            .lookedUp(QStringLiteral("SELECT CodCauCont, DesCauCont FROM TabCauCont WHERE CodCauCont = ?"),
                      QStringLiteral("CodCauCont,DesCauCont"), QStringLiteral("txt(2),pnl(0)"))
            .listed(QStringLiteral("SELECT CodCauCont AS Codice, DesCauCont AS Descrizione FROM TabCauCont "
                                   "ORDER BY CodCauCont"),
                    QStringLiteral("Codice"), QStringLiteral("txt(2)"), QStringLiteral("Causali contabili"),
                    QStringLiteral("Descrizione")),
        FieldSpec("pnl(0)", "", FieldWidget::Panel),
    };
}

// The collection's date: the field's first ten characters, typed or stored.
QDate collectionDate(const QString& text) { return TypedDate(text.trimmed().left(10)); }

}  // namespace

frmServiziPag::frmServiziPag(const documents::DocumentContext& context, const ConfigContabile& fiscalYear,
                             const CollectProposal& proposal, QWidget* parent)
    : forms::FieldTableForm(dialogFields(), parent), context_(context), fiscalYear_(fiscalYear), proposal_(proposal) {
    setObjectName(QStringLiteral("frmServiziPag"));
    build();
}

frmServiziPag::~frmServiziPag() = default;

void frmServiziPag::build() {
    setWindowTitle(QStringLiteral("Incasso da Cliente ") + proposal_.client);
    auto* outer = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Specificare i parametri per l'incasso. In caso di generazione automatica "
                                            "delle fatture (o parcelle) la data di emissione dei nuovi documenti sarà "
                                            "uguale a quella dell'avvenuto incasso."),
                             this);
    intro->setWordWrap(true);
    outer->addWidget(intro);
    auto* grid = new QGridLayout;
    addFields({"txt(0)", "txt(1)", "txt(3)"}, QString(), this, grid);
    outer->addLayout(grid);

    generate_ = new QCheckBox(QStringLiteral("Genera automaticamente la fattura"), this);
    generate_->setObjectName(QStringLiteral("chk"));
    outer->addWidget(generate_);
    auto* procRow = new QHBoxLayout;
    procRow->addWidget(new QLabel(QStringLiteral("Utilizzando la procedura:"), this));
    procedures_ = new QComboBox(this);
    procedures_->setObjectName(QStringLiteral("cbo"));
    procRow->addWidget(procedures_, 1);
    outer->addLayout(procRow);
    group_ = new QCheckBox(QStringLiteral("Raggruppa i documenti in un'unica fattura"), this);
    group_->setObjectName(QStringLiteral("chkGrp"));
    outer->addWidget(group_);
    post_ = new QCheckBox(
        QStringLiteral("Genera automaticamente il movimento contabile di incasso in Velmar - Contabilità"), this);
    post_->setObjectName(QStringLiteral("chkcont"));
    outer->addWidget(post_);
    auto* causal = new QGridLayout;
    addFields({"txt(2)|pnl(0)"}, QString(), this, causal);
    outer->addLayout(causal);
    // The label is found by its caption, so this literal must stay equal to the one given for
    // txt(2) in dialogFields. If they differ, causalLabel_ is not set here and
    // applyAccountingRight leaves the label enabled.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QLatin1String("Utilizzando la causale:")) causalLabel_ = l;

    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton(QStringLiteral("&Conferma"), this);
    auto* leave = new QPushButton(QStringLiteral("&Esci"), this);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(leave);
    outer->addLayout(buttons);
    connect(confirm, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    leave->setAutoDefault(false);
    leave->setFocusPolicy(Qt::NoFocus);
    forms::LeavesFieldUnfinished(leave);  // leaving checks nothing
    // With autoDefault off on both buttons, Enter pressed in a field does not click either of
    // them.
    confirm->setAutoDefault(false);

    // The starting values are written between the two setLoading calls, and watchFields comes
    // after them, so filling the dialog stays apart from the user's own edits.
    setLoading(true);
    loadGenerationProcedures();
    // The text is exactly ten characters, the length collectionDate reads back. An invalid
    // proposed date leaves the field empty, and being mandatory it must then be typed.
    if (proposal_.date.isValid()) setText(QStringLiteral("txt(0)"), proposal_.date.toString(QStringLiteral("dd/MM/yyyy")));
    setText(QStringLiteral("txt(1)"), FormatAsText(Value(proposal_.amount), kAmount));
    // Must follow loadGenerationProcedures, which ticks post_ and writes the causal from the saved
    // choices. In the reverse order a user without the right would get a disabled box that is
    // ticked.
    applyAccountingRight();
    setLoading(false);
    watchFields();
    IsLoaded = true;
    resize(620, 380);
}

void frmServiziPag::loadGenerationProcedures() {
    const CollectDialogDefaults saved = ReadCollectDefaults(context_.connection, proposal_.client);
    generate_->setChecked(saved.generate);
    post_->setChecked(saved.post);
    setText(QStringLiteral("txt(2)"), saved.causal);
    // Writing the code does not by itself give its description, so the lookup is run by hand to
    // fill pnl(0).
    if (!saved.causal.isEmpty()) {
        int code = forms::FieldValid;
        Lookup(control(QStringLiteral("txt(2)")), code);
    }
    procedures_->clear();
    for (const GenerationProcedure& p : CollectGenerationProcedures(context_.connection, proposal_.category)) {
        procedures_->addItem(p.description, p.code);
        // Codes are text and the saved choice is a number, so code "12" matches a saved 12. When
        // nothing matches, the combo stays on its first entry, which Qt selects when an empty
        // combo receives it.
        if (p.code.toLongLong() == saved.procedure) procedures_->setCurrentIndex(procedures_->count() - 1);
    }
    if (procedures_->count() == 0) {
        generate_->setChecked(false);
        generate_->setEnabled(false);
        procedures_->setEnabled(false);
    } else if (!proposal_.invoiceable) {
        // The collection of these documents makes no invoice: the box is not offered, and the
        // client's choice for the documents that make one is kept as it was saved.
        keptGenerate_ = saved.generate;
        generate_->setChecked(false);
        generate_->setEnabled(false);
        generate_->setToolTip(QStringLiteral("L'incasso dei documenti selezionati non genera fatture."));
    }
}

// Without the right to post, the box is off and the causal empty. That does not block Confirm,
// since both causal checks apply only while post_ is ticked.
void frmServiziPag::applyAccountingRight() {
    if (MayPostMovements()) return;
    post_->setChecked(false);
    post_->setEnabled(false);
    if (causalLabel_) causalLabel_->setEnabled(false);
    setText(QStringLiteral("txt(2)"), QString());
    setText(QStringLiteral("pnl(0)"), QString());
    control(QStringLiteral("txt(2)"))->setEnabled(false);
}

// Gives the code stored as item data, not the description shown, or "-1" when there is no
// procedure to choose.
QString frmServiziPag::selectedProcedure() const {
    return procedures_->count() == 0 ? QStringLiteral("-1") : procedures_->currentData().toString();
}

void frmServiziPag::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    Q_UNUSED(control)
    if (field.key == QLatin1String("txt(1)")) {
        // Zero and negative amounts are allowed after a question: Yes leaves errorCode as it came
        // in, No rejects the field. An amount of 0.01 is not asked about.
        if (collectedAmount() <= Money() &&
            !AskYesNo(QStringLiteral("E' stato digitato un importo minore/uguale a zero. Proseguire comunque?"))) {
            errorCode = 9;
            message = QStringLiteral("L'importo inserito non è corretto!");
        }
    } else if (field.key == QLatin1String("txt(2)") && post_ && post_->isChecked()) {
        if (text(field.key).trimmed().isEmpty()) {
            // The date is tested against the fiscal year under the causal field, and only when
            // posting. A date outside the year is therefore accepted if no movement is to be made.
            errorCode = forms::FieldRequired;
        } else if (!DateInFiscalYear(fiscalYear_, collectionDate(text(QStringLiteral("txt(0)"))))) {
            errorCode = forms::FieldOwnMessage;
            message = QStringLiteral("Il movimento contabile di incasso appartiene all'esercizio corrente: la data "
                                     "dell'incasso deve esservi compresa.");
        }
    }
}

// Text that is not a number counts as zero. The result is rounded half up to four decimals, so
// 10.00005 becomes 10.0001, and the field rule, the excess question and the stored choice all use
// this same figure.
Money frmServiziPag::collectedAmount() {
    const std::optional<Decimal8> typed = ReadNumberEntry(text(QStringLiteral("txt(1)")));
    return typed.value_or(Decimal8()).to<4>(Rounding::HalfUp);
}

// Only NotACollection can be overridden by the user. Every other failed check shows its message
// and refuses.
bool frmServiziPag::checkCollectionCausal() {
    if (!post_->isChecked()) return true;
    const CausalCheck check = CheckCollectionCausal(context_.connection, text(QStringLiteral("txt(2)")).trimmed());
    if (check == CausalCheck::Ok) return true;
    if (check == CausalCheck::NotACollection) return AskYesNo(CausalCheckMessage(check));
    ShowMessage(CausalCheckMessage(check), QString(), PromptIcon::Warning);
    return false;
}

// The order matters: validateAll comes first because collectedAmount would quietly read a bad
// entry as zero, and the choices are stored before accepts is called because it judges them. Each
// refusal returns before accept(), so the dialog stays open.
bool frmServiziPag::Confirm() {
    if (!validateAll()) return false;
    if (!checkCollectionCausal()) return false;
    // An amount over the residuals is asked about here: No goes back to it, the typed values kept.
    const QString excess = CollectExcessQuestion(collectedAmount(), proposal_.amount);
    if (!excess.isEmpty() && !AskYesNo(excess, windowTitle())) {
        control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
        return false;
    }
    storeDialogFields();
    // True only when the excess question was put and answered Yes, as No has already returned
    // above. It is set after storeDialogFields and before accepts, which receives it with the
    // rest.
    choices_.excessAccepted = !excess.isEmpty();
    // The run's own questions and checks: a refusal keeps the dialog open with what was typed.
    if (proposal_.accepts && !proposal_.accepts(choices_)) {
        control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Reached only when every check has passed. AskCollectChoices relies on this flag, not on the
    // result of exec().
    cancelSelected_ = false;
    accept();
    return true;
}

void frmServiziPag::storeDialogFields() {
    choices_.date = collectionDate(text(QStringLiteral("txt(0)")));
    choices_.amount = collectedAmount();
    choices_.notes = text(QStringLiteral("txt(3)"));
    choices_.generate = generate_->isChecked();
    // Stored even when generate is off, and it may be "-1", so read it together with
    // choices_.generate.
    choices_.procedure = selectedProcedure();
    choices_.post = post_->isChecked();
    choices_.causal = text(QStringLiteral("txt(2)")).trimmed().toUpper();
    choices_.group = group_->isChecked();
    // The defaults take the kept choice where the box was forced off. With a saved tick and
    // documents that make no invoice, choices_.generate is false while the defaults still say
    // true.
    choices_.defaults = FormatCollectDefaults(selectedProcedure(), keptGenerate_.value_or(generate_->isChecked()),
                                              post_->isChecked(), text(QStringLiteral("txt(2)")));
}

// Blocks until the dialog closes. The choices are copied into the result before the local dialog
// is destroyed.
std::optional<CollectChoices> AskCollectChoices(const documents::DocumentContext& context,
                                                const ConfigContabile& fiscalYear, const CollectProposal& proposal,
                                                QWidget* parent) {
    frmServiziPag dialog(context, fiscalYear, proposal, parent);
    dialog.exec();
    if (dialog.CancelSelected()) return std::nullopt;
    return dialog.choices();
}

}  // namespace velmarp::collections
