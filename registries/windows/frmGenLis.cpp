/*
 * Builds the dialog from a table of field specs whose keys, such as txt(0), are the addresses by
 * which the other methods reach the controls. The option buttons drive SelectSource and
 * SelectVariation, which enable, fill or empty the fields depending on the choice. Typed codes
 * pass through checkFieldRules and Lookup, and an accepted list currency also sets the decimals
 * and the format kept in amountFormat_. Ok and Cancel just set Answer and hide, so the object and
 * its field values are still there afterwards.
 */
#include "windows/frmGenLis.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"
#include "windows/WindowOpening.h"

namespace velmarp::registries {

using namespace forms;

namespace {

// The last lookup argument pairs result columns with controls by position: for txt(1) and pnl(1)
// it becomes "txt(1),pnl(1)", so Codice_Valuta goes to the field and Descrizione to the panel
// beside it.
FieldSpec currency(const char* key, const char* caption, const char* panel) {
    return FieldSpec(key, QString::fromUtf8(caption))
        .checked(CheckText, 3)
        .formatted(">")
        .lookedUp("SELECT Codice_Valuta, Descrizione FROM TabValut WHERE Codice_Valuta = ?", "Codice_Valuta,Descrizione",
                  QStringLiteral("%1,%2").arg(QString::fromLatin1(key), QString::fromLatin1(panel)))
        .listed("SELECT Codice_Valuta AS Codice, Descrizione FROM TabValut", "Codice", {}, "Valute", "Codice");
}

// Carries no check, format or lookup: the constructor disables the four fields made with it, and
// no method here enables them again.
FieldSpec disabledText(const char* key, const char* caption) { return FieldSpec(key, QString::fromUtf8(caption)); }

// The lookup of txt(0) also brings CodVal into txt(2), so choosing a source list sets the source
// currency too. Groups and their lines share one table, and an empty Linea marks the row of the
// group itself, hence the condition on txt(7). The line code txt(8) has no lookup of its own
// because it needs two keys, group and line; checkFieldRules does that search.
FieldTable generationFields() {
    return {
        FieldSpec("opt(0)", "Anagrafica articoli", FieldWidget::Option),
        FieldSpec("opt(1)", "Listino esistente", FieldWidget::Option),
        FieldSpec("txt(0)", QString())
            .checked(CheckText, 10)
            .formatted(">")
            .lookedUp("SELECT Codice, Descrizione, CodVal FROM TabLis WHERE Codice = ?", "Codice,Descrizione,CodVal",
                      "txt(0),pnl(4),txt(2)")
            .listed("SELECT Codice, Descrizione FROM TabLis", "Codice", {}, "Listini", "Codice"),
        PanelField("pnl(4)"),
        FieldSpec("cboTipo", QString(), FieldWidget::Combo),
        FieldSpec("txt(7)", "Gruppo merceologico")
            .checked(CheckText, 10)
            .formatted(">")
            .lookedUp("SELECT Gruppo, DesGruppo FROM GruppiMerceologici WHERE Linea = '' AND Gruppo = ?",
                      "Gruppo,DesGruppo", "txt(7),pnl(0)")
            .listed("SELECT Gruppo, DesGruppo AS Descrizione FROM GruppiMerceologici WHERE Linea = ''", "Gruppo", {},
                    "Gruppi merceologici", "Gruppo"),
        PanelField("pnl(0)"),
        FieldSpec("txt(8)", QString()).checked(CheckText, 10).formatted(">"),
        PanelField("pnl(5)"),
        disabledText("txt(10)", "Tipologia"),
        disabledText("txt(9)", "Fornitore"),
        disabledText("txt(13)", "Marchio"),
        disabledText("txt(15)", "Stagione"),
        FieldSpec("chk(1)", "Accoda i dati al listino ", FieldWidget::Check),
        FieldSpec("chk(0)", "Prezzi I.V.A. inclusa", FieldWidget::Check),
        currency("txt(1)", "Valuta listino", "pnl(1)"),
        PanelField("pnl(1)"),
        currency("txt(2)", "Valuta sorgente", "pnl(2)"),
        PanelField("pnl(2)"),
        FieldSpec("txt(3)", "Cambio").checked(CheckNumeric).formatted("0.000000"),
        FieldSpec("optsc(2)", "Nessuna variazione", FieldWidget::Option),
        FieldSpec("optsc(1)", "Applica un aumento", FieldWidget::Option),
        FieldSpec("optsc(0)", "Applica uno sconto", FieldWidget::Option),
        FieldSpec("txt(4)", "In percentuale (%)").checked(CheckNumeric).formatted("0.000000"),
        FieldSpec("txt(5)", "In valuta (listino)").checked(CheckNumber),
        FieldSpec("txt(6)", "Decimali per arrotondamento").checked(CheckNumeric).formatted("0"),
        FieldSpec("chk(2)", "Ulteriore arrotondamento a +5", FieldWidget::Check),
        FieldSpec("chk(3)", "Riporta sc1% e sc2%", FieldWidget::Check),
    };
}

// Option buttons and check boxes share this Qt base class. For another kind of widget the cast
// gives null, and the callers use the result untested, so pass just the keys of options and
// checks.
QAbstractButton* buttonOf(QWidget* w) { return qobject_cast<QAbstractButton*>(w); }

}  // namespace

frmGenLis::frmGenLis(db::Connection& company, QWidget* parent)
    : FieldTableForm(generationFields(), parent), company_(company) {
    setObjectName(QStringLiteral("frmGenLis"));
    setWindowTitle(QStringLiteral("Genera listino..."));
    setModal(true);
    setLookUpOnWholeCheck(true);
    buildWindow();
    // Opening: the item master, no variation, no decimals, the disabled item filters.
    setLoading(true);
    // Runs before the fields are disabled below, because it enables chk(0) for the item master and
    // would undo that.
    SelectSource(0);
    SelectVariation(2);
    setText(QStringLiteral("txt(6)"), QStringLiteral("0"));
    for (const char* key : {"txt(10)", "txt(9)", "txt(13)", "txt(15)", "chk(0)"}) control(QString::fromLatin1(key))->setEnabled(false);
    // SelectSource has just put the default currency into txt(2), and this fetches the description
    // that goes with it. The qualified call bypasses this class's override, so opening the dialog
    // does not touch the exchange rate, the decimals or the amount format. The resulting code is
    // dropped: a currency that is not found does not stop the opening.
    for (int currency = 1; currency <= 2; ++currency) {
        int code = FieldValid;
        FieldTableForm::Lookup(control(QStringLiteral("txt(%1)").arg(currency)), code);
    }
    setLoading(false);
    Answer = QStringLiteral("CANCEL");
}

// The controls come into being in addFields, so each control() call for filling or connecting them
// has to follow the addFields call that names them.
void frmGenLis::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    auto* source = new QGroupBox(QStringLiteral("Carica prezzi da..."), this);
    auto* sourceLayout = new QGridLayout(source);
    addFields({"opt(0)|cboTipo", "opt(1)|txt(0)|pnl(4)", "txt(7)|pnl(0)|txt(8)|pnl(5)", "txt(10)|txt(9)",
               "txt(13)|txt(15)", "chk(1)|chk(0)"},
              QString(), source, sourceLayout);
    qobject_cast<QComboBox*>(control(QStringLiteral("cboTipo")))
        ->addItems({QStringLiteral("Costo Standard"), QStringLiteral("Prezzo Standard")});
    // Qt selects the first entry when items are added to an empty combo box. Going back to -1 lets
    // SelectSource see that nothing has been chosen yet and propose its own default.
    qobject_cast<QComboBox*>(control(QStringLiteral("cboTipo")))->setCurrentIndex(-1);
    outer->addWidget(source);
    auto* rates = new QGroupBox(QStringLiteral("Cambi e valute"), this);
    auto* ratesLayout = new QGridLayout(rates);
    addFields({"txt(1)|pnl(1)", "txt(2)|pnl(2)", "txt(3)"}, QString(), rates, ratesLayout);
    // The row count is read after addFields, so rowCount() - 1 is the last row filled, the one of
    // the rate txt(3) that the note explains.
    ratesLayout->addWidget(new QLabel(QStringLiteral("(i prezzi verranno moltiplicati per il cambio)"), rates),
                           ratesLayout->rowCount() - 1, 2);
    outer->addWidget(rates);
    auto* variation = new QGroupBox(QStringLiteral("Variazione prezzi"), this);
    auto* variationLayout = new QGridLayout(variation);
    addFields({"optsc(2)|optsc(1)|optsc(0)", "txt(4)|txt(5)", "txt(6)|chk(2)", "chk(3)"}, QString(), variation,
              variationLayout);
    outer->addWidget(variation);
    // Qt emits clicked for the user's action but not for setChecked, so SelectSource and
    // SelectVariation can set the buttons themselves without being called again.
    for (int i = 0; i <= 1; ++i)
        connect(buttonOf(control(QStringLiteral("opt(%1)").arg(i))), &QAbstractButton::clicked, this,
                [this, i] { SelectSource(i); });
    for (int i = 0; i <= 2; ++i)
        connect(buttonOf(control(QStringLiteral("optsc(%1)").arg(i))), &QAbstractButton::clicked, this,
                [this, i] { SelectVariation(i); });
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = NamedButton(QStringLiteral("&OK"), QStringLiteral("cmdOK"), -1, this, true);
    QPushButton* cancel = NamedButton(QStringLiteral("&Annulla"), QStringLiteral("cmdAnnulla"), -1, this, false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    watchFields();
    setFixedSize(760, 520);
}

bool frmGenLis::optionOn(const QString& key) { return buttonOf(control(key))->isChecked(); }

// Can be called from code as well as from a click, which is why it also checks the option button.
// Going to the item master empties the list code and its description; going to a list leaves the
// fields as they are and opens txt(0) for typing.
void frmGenLis::SelectSource(int source) {
    buttonOf(control(QStringLiteral("opt(%1)").arg(source)))->setChecked(true);
    const bool list = source == 1;
    QWidget* code = control(QStringLiteral("txt(0)"));
    code->setEnabled(list);
    if (!list) {
        setText(QStringLiteral("txt(0)"), QString());
        setText(QStringLiteral("pnl(4)"), QString());
        // Without a source list there is no CodVal for the lookup of txt(0) to bring, so the
        // source currency returns to the one of the host's context.
        setText(QStringLiteral("txt(2)"), host::Host().Context().CodValuta);
        auto* kind = qobject_cast<QComboBox*>(control(QStringLiteral("cboTipo")));
        // Proposes "Prezzo Standard" (index 1) when nothing is selected; a choice already made,
        // index 0 included, survives switching between the sources.
        if (kind->currentIndex() < 0) kind->setCurrentIndex(1);
    }
    control(QStringLiteral("chk(0)"))->setEnabled(!list);
    control(QStringLiteral("chk(3)"))->setEnabled(list);
    // The tick follows the source, not just the availability: choosing a list ticks the box even
    // if the user had cleared it before, and leaving the list unticks it so that a disabled box
    // does not stay on.
    buttonOf(control(QStringLiteral("chk(3)")))->setChecked(list);
}

// Raise and discount share the same two fields, so switching between 1 and 0 keeps what was typed;
// variation 2 empties and disables both.
void frmGenLis::SelectVariation(int variation) {
    buttonOf(control(QStringLiteral("optsc(%1)").arg(variation)))->setChecked(true);
    const bool none = variation == 2;
    for (const char* key : {"txt(4)", "txt(5)"}) {
        control(QString::fromLatin1(key))->setEnabled(!none);
        if (none) setText(QString::fromLatin1(key), QString());
    }
}

void frmGenLis::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString&) {
    const QString value = DisplayText(ControlValue(control)).trimmed();
    // The list code is demanded in the FillChecking state alone, so the user can pass through the
    // empty field while still editing.
    if (field.key == QLatin1String("txt(0)") && value.isEmpty() && optionOn(QStringLiteral("opt(1)")) &&
        validationState() == FillChecking) {
        errorCode = FieldRequired;
    } else if (field.key == QLatin1String("txt(8)")) {
        QWidget* panel = this->control(QStringLiteral("pnl(5)"));
        // An empty line code is valid: it clears the old description and skips the query.
        if (value.isEmpty()) {
            SetControlText(panel, QString());
            return;
        }
        // The line must exist under the group now in txt(7): the same line code stored under
        // another group is refused. Both keys are upper-cased before the search.
        const db::Recordset rs = company_.query(
            QStringLiteral("SELECT DesLinea FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ? AND Linea <> ''"),
            {Value(text(QStringLiteral("txt(7)")).trimmed().toUpper()), Value(value.toUpper())});
        if (rs.isEmpty()) errorCode = FieldNotInArchive;
        else SetControlText(panel, rs.value(0).toText());
    }
}

// Adds to the base lookup the effects one field has on others: currencies on the rate, list
// currency on decimals and amount format. A refused code changes nothing beyond what the base
// class did.
void frmGenLis::Lookup(QWidget* control, int& errorCode, int row, int col) {
    FieldTableForm::Lookup(control, errorCode, row, col);
    if (errorCode != FieldValid) return;
    const QString key = ControlKey(control);
    if (key == QLatin1String("txt(5)")) showAmount();
    // Outside editing the rate and the decimals are left alone, so a whole check does not
    // overwrite values the user typed.
    if (validationState() != FillEditing) return;
    if (key != QLatin1String("txt(1)") && key != QLatin1String("txt(2)") && key != QLatin1String("txt(0)")) return;
    const QString listCurrency = text(QStringLiteral("txt(1)")).trimmed().toUpper();
    // Equal currencies need no conversion: with "EUR" in txt(1) and "eur" in txt(2) the rate
    // becomes "1,000000". Different ones leave the rate as it stands. txt(0) counts as a trigger
    // above because its lookup can change txt(2).
    if (!listCurrency.isEmpty() && listCurrency == text(QStringLiteral("txt(2)")).trimmed().toUpper())
        setText(QStringLiteral("txt(3)"), QStringLiteral("1,000000"));
    if (key == QLatin1String("txt(1)") && !listCurrency.isEmpty())
        if (const auto format = host::Host().GetCurrencyFormat(listCurrency)) {
            setText(QStringLiteral("txt(6)"), QString::number(format->second));
            amountFormat_ = format->first;
            showAmount();
        }
}

// An amount that cannot be read as a number, or one typed before a list currency has supplied a
// format, stays as typed.
void frmGenLis::showAmount() {
    const std::optional<Decimal8> amount = ReadNumberEntry(text(QStringLiteral("txt(5)")));
    if (amount && !amountFormat_.isEmpty()) setText(QStringLiteral("txt(5)"), FormatAsText(Value(*amount), amountFormat_));
}

bool frmGenLis::DataOK() { return validateAll(); }

// Answer changes after the whole check has passed; a refusal leaves the dialog open with Answer
// untouched.
void frmGenLis::Ok() {
    if (!DataOK()) return;
    Answer = QStringLiteral("OK");
    hide();
}

void frmGenLis::Cancel() {
    Answer = QStringLiteral("CANCEL");
    hide();
}

// The line code needs its own list because the rows offered depend on the group in txt(7); the
// other fields use the list declared in their spec.
void frmGenLis::browseField(QWidget* control) {
    if (ControlKey(control) != QLatin1String("txt(8)")) {
        FieldTableForm::browseField(control);
        return;
    }
    // The group enters the statement as a literal.
    const FieldList list{QStringLiteral("SELECT Linea, DesLinea AS Descrizione FROM GruppiMerceologici WHERE Linea <> '' "
                                        "AND Gruppo = %1")
                             .arg(company_.dialect().textLiteral(text(QStringLiteral("txt(7)")).trimmed().toUpper())),
                         QStringLiteral("Linea"), QStringLiteral("txt(8)"), QStringLiteral("Gruppi merceologici"),
                         QStringLiteral("Linea")};
    if (OpenFieldList(control, list)) followListChoice(control);
}

}  // namespace velmarp::registries
