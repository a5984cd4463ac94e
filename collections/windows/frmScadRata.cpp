/*
 * Shows one instalment in a dialog and saves what the user changes. The field table gives the
 * controls their string keys, and build, fill, lock and edited all reach them by those keys. Load
 * must succeed before the dialog is run: it reads the instalment into loaded_, fills the controls
 * and locks what may not change. Confirm validates, has edited lay the controls over a copy of
 * loaded_, and hands both versions to the save with changed_, which tells whether the user touched
 * anything.
 */
#include "windows/frmScadRata.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "forms/CheckField.h"
#include "forms/ControlValue.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "lists/Lista.h"
#include "schedule/DueDateActions.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"
#include "forms/FieldFinishing.h"

namespace velmarp::collections {

using forms::FieldSpec;
using forms::FieldWidget;

namespace {

const QString kTitle = QStringLiteral("Dettaglio rata");
const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("General Date");

// The keys are plain strings repeated in the methods below, so renaming one here means renaming it
// there too. The bank's lookup fills two controls in the order of its columns: the code goes to
// txt(12) and the description to pnl(12).
forms::FieldTable editorFields() {
    using namespace forms;
    return {
        FieldSpec("pnlNumRata", "Numero rata", FieldWidget::Panel),
        FieldSpec("pnlStato", "Stato rata", FieldWidget::Panel),
        FieldSpec("pnlID", "Ident. rata", FieldWidget::Panel),
        FieldSpec("pnlRagSoc", "Cliente", FieldWidget::Panel),
        FieldSpec("cbo(0)", "Tipo scadenza", FieldWidget::Combo),
        FieldSpec("txt(5)", "Valuta/cambio", FieldWidget::Panel),
        FieldSpec("txt(6)", "Cambio").checked(CheckNumber),
        FieldSpec("txt(0)", "Data scadenza").checked(CheckDate).mandatory().formatted(kDate),
        FieldSpec("txt(1)", "Importo scadenza").checked(CheckNumber).mandatory().formatted(kAmount),
        FieldSpec("txt(7)", "Data pagamento").checked(CheckDate).formatted(kDate),
        FieldSpec("txt(8)", "Importo pagato").checked(CheckNumber).formatted(kAmount),
        FieldSpec("chk(0)", "Saldata", FieldWidget::Check),
        FieldSpec("chk(1)", "Sospesa", FieldWidget::Check),
        FieldSpec("chk(2)", "Sollecita la rata", FieldWidget::Check),
        FieldSpec("txt(16)", "Numero solleciti", FieldWidget::Panel),
        FieldSpec("txt(9)", "Ultimo in data", FieldWidget::Panel),
        FieldSpec("txt(10)", "Note", FieldWidget::MultiLineText).checked(CheckText, 1024),
        FieldSpec("txt(12)", "Banca d'appoggio")
            .checked(CheckText, 10)
            .formatted(QStringLiteral(">"))
            .lookedUp(QStringLiteral("SELECT Codice_Banca, Descrizione_Banca FROM TabBanch WHERE Codice_Banca = ?"),
                      QStringLiteral("Codice_Banca,Descrizione_Banca"), QStringLiteral("txt(12),pnl(12)")),
        FieldSpec("pnl(12)", "", FieldWidget::Panel),
        FieldSpec("txt(13)", "Con distinta n.").checked(CheckNumeric).formatted(QStringLiteral("#")),
        FieldSpec("txt(14)", "Numero distinta").checked(CheckNumeric).formatted(QStringLiteral("#")),
    };
}

QString money(Money m) { return FormatAsText(Value(m), kAmount); }
QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Text that cannot be read becomes zero, so a caller that must tell a bad entry from a real zero
// calls ReadNumberEntry itself, as checkFieldRules does for the rate.
Decimal8 numberFrom(const QString& text) { return ReadNumberEntry(text).value_or(Decimal8()); }
// Stays empty when the text gives no Money value, which fitsItsColumn relies on to refuse the
// entry. moneyFrom turns the same case into zero.
std::optional<Money> typedMoney(const QString& text) { return Money::parseItalian(text.trimmed(), Rounding::HalfUp); }
Money moneyFrom(const QString& text) { return typedMoney(text).value_or(Money()); }

// The largest number each whole-number field's column holds: the list's
// fiscal year is a short integer, its number a long one.
std::optional<long long> wholeLimit(const QString& key) {
    if (key == QLatin1String("txt(13)")) return 32767;
    if (key == QLatin1String("txt(14)")) return 2147483647;
    return std::nullopt;
}

// Whether a typed number fits what its field stores; blank fits.
bool fitsItsColumn(const QString& key, const QString& typed) {
    if (typed.trimmed().isEmpty()) return true;
    if (key == QLatin1String("txt(8)")) return typedMoney(typed).has_value();
    if (const std::optional<long long> limit = wholeLimit(key)) {
        // In txt(13) 32767 passes and 32768 is refused. Text that gives no whole number is refused
        // as well.
        const std::optional<long long> whole = ReadWholeEntry(typed);
        return whole && *whole <= *limit;
    }
    return true;
}

}  // namespace

frmScadRata::frmScadRata(const documents::DocumentContext& context, QWidget* parent)
    : forms::FieldTableForm(editorFields(), parent), context_(context) {
    setObjectName(QStringLiteral("frmScadRata"));
    build();
}

// The order matters: the fields must exist before control() and findChildren can find them to fill
// the type list and connect the change signals.
void frmScadRata::build() {
    setWindowTitle(kTitle);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    addFields({"pnlNumRata|pnlStato", "pnlID|pnlRagSoc", "cbo(0)", "txt(5)|txt(6)", "txt(0)|txt(1)", "txt(7)|txt(8)",
               "chk(0)|chk(1)", "chk(2)", "txt(16)|txt(9)", "txt(10)", "txt(12)|pnl(12)", "txt(13)|txt(14)"},
              QStringLiteral("ScadRighe"), this, grid);
    outer->addLayout(grid, 1);
    auto* buttons = new QHBoxLayout;
    confirm_ = new QPushButton(QStringLiteral("&Conferma"), this);
    auto* leave = new QPushButton(QStringLiteral("&Esci"), this);
    buttons->addWidget(confirm_);
    buttons->addStretch(1);
    buttons->addWidget(leave);
    outer->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    // Without this, and the same on the confirm button, Enter in a field could press a button of
    // the dialog. With no focus policy, a click on this one also leaves the focus in the field
    // being edited.
    leave->setAutoDefault(false);
    leave->setFocusPolicy(Qt::NoFocus);
    forms::LeavesFieldUnfinished(leave);  // leaving checks nothing
    confirm_->setAutoDefault(false);

    types_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")));
    // Desc is a reserved word in SQL, so the dialect has to quote the column's name.
    const db::Dialect& d = context_.connection.dialect();
    context_.connection.forEachRow(
        QStringLiteral("SELECT Cod, %1 FROM Tabelle WHERE Cat = 'TP' ORDER BY Cod").arg(d.identifier("Desc")), {},
        [this](const db::RowView& r) {
            // The text up to the first colon is the type's code, which fill matches and edited
            // reads back, so this layout must stay the same in all three places.
            types_->addItem(r.value(0).toText() + QLatin1Char(':') + r.value(1).toText());
            return true;
        });
    // Any edit counts as a change, so a document save never regenerates it unwarned.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    // Unlike textEdited, textChanged is also sent when code sets the text, hence the test on
    // isLoading.
    if (auto* note = findChild<QPlainTextEdit*>())
        connect(note, &QPlainTextEdit::textChanged, this, [this] {
            if (!isLoading()) changed_ = true;
        });
    connect(types_, &QComboBox::activated, this, [this] { changed_ = true; });
    // The reminder box chk(2) is left out because it is no part of the instalment's values:
    // Confirm passes it to the save on its own.
    for (const char* key : {"chk(0)", "chk(1)"})
        connect(qobject_cast<QCheckBox*>(control(QString::fromLatin1(key))), &QCheckBox::clicked, this,
                [this] { changed_ = true; });
    watchFields();
    resize(700, 480);
}

// Line edits become read-only, so their text can still be selected and copied, while other
// controls are disabled. A key without a control is skipped. Nothing here unlocks, so the locks of
// successive calls add up.
void frmScadRata::lock(const QStringList& keys) {
    for (const QString& key : keys) {
        QWidget* w = control(key);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
        else if (w) w->setEnabled(false);
    }
}

// The loading mark spans the whole filling so that the note's signal is not taken for an edit.
void frmScadRata::fill(const InstalmentEdit& e) {
    setLoading(true);
    setText(QStringLiteral("pnlNumRata"), QString::number(e.NRata));
    setText(QStringLiteral("pnlStato"), e.Stato);
    setText(QStringLiteral("pnlID"), QString::number(e.IDRec));
    setText(QStringLiteral("pnlRagSoc"), e.RagSoc);
    // The code before the colon is compared without regard to case, so a stored "rb" selects an
    // item that starts with "RB:".
    for (int i = 0; i < types_->count(); ++i)
        if (types_->itemText(i).section(QLatin1Char(':'), 0, 0).compare(e.Tipo, Qt::CaseInsensitive) == 0)
            types_->setCurrentIndex(i);
    setText(QStringLiteral("txt(5)"), e.CodVal);
    // No rate stored counts as 1, as the save stores it.
    const Decimal8 rate = e.Cambio.isZero() ? Decimal8::fromInt(1) : e.Cambio;
    // The decimal point becomes the comma used in typed entries: 1.25 is shown as 1,25.
    setText(QStringLiteral("txt(6)"), QString::fromStdString(rate.toString()).replace(QLatin1Char('.'), QLatin1Char(',')));
    setText(QStringLiteral("txt(0)"), date(e.DataScad));
    setText(QStringLiteral("txt(1)"), money(e.Importo));
    setText(QStringLiteral("txt(7)"), date(e.DataPag));
    // Nothing paid is shown as a blank, which moneyFrom reads back as zero, so an untouched field
    // keeps its value.
    setText(QStringLiteral("txt(8)"), e.Pagato.isZero() ? QString() : money(e.Pagato));
    qobject_cast<QCheckBox*>(control(QStringLiteral("chk(0)")))->setChecked(e.flg1);
    qobject_cast<QCheckBox*>(control(QStringLiteral("chk(1)")))->setChecked(e.flg3);
    // The count of reminders and the date of the last one are for display: edited does not read
    // them back and keeps the loaded values.
    setText(QStringLiteral("txt(16)"), QString::number(e.Sollecito));
    setText(QStringLiteral("txt(9)"), date(e.DtSollecito.date()));
    setText(QStringLiteral("txt(10)"), e.Note);
    setText(QStringLiteral("txt(12)"), e.BancaAppoggio);
    setText(QStringLiteral("txt(13)"), e.DistEsercizio ? QString::number(e.DistEsercizio) : QString());
    setText(QStringLiteral("txt(14)"), e.DistNumero ? QString::number(e.DistNumero) : QString());
    setLoading(false);
    // Cleared last, so that what the filling itself did never counts as the user's change.
    changed_ = false;
}

// Answers false after a message when the instalment does not exist, and the dialog must then not
// be run.
bool frmScadRata::Load(long long idRata) {
    if (!LoadInstalmentEdit(context_, idRata, loaded_)) {
        ShowMessage(QStringLiteral("La rata richiesta non esiste."), kTitle, PromptIcon::Warning);
        return false;
    }
    fill(loaded_);
    // A closed instalment still lets its payment date be changed, unless accounting settled it.
    // When both conditions hold, the two sets of locks add up.
    if (loaded_.closed())
        lock({"txt(0)", "txt(1)", "txt(6)", "txt(8)", "chk(0)"});
    if (loaded_.settledByAccounting()) lock({"txt(1)", "txt(7)", "txt(8)", "chk(0)"});
    lock({"txt(1)"});  // the amount is the document's
    // Without the right to change instalments the remaining inputs are locked as well. The note is
    // not a line edit, so lock() would disable it; making it read-only keeps long text scrollable.
    readOnly_ = !MayChangeInstalments();
    if (readOnly_) {
        lock({"cbo(0)", "txt(0)", "txt(6)", "txt(7)", "txt(8)", "chk(0)", "chk(1)", "chk(2)", "txt(12)", "txt(13)",
              "txt(14)"});
        if (auto* note = findChild<QPlainTextEdit*>()) note->setReadOnly(true);
        confirm_->setEnabled(false);
    }
    IsLoaded = true;
    return true;
}

// Reports through errorCode and message, and leaving them untouched accepts the value. The size
// test comes first and returns, so one fault gives one message.
void frmScadRata::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    Q_UNUSED(control)
    if (!fitsItsColumn(field.key, text(field.key))) {
        errorCode = forms::FieldOwnMessage;
        message = QStringLiteral("Valore troppo grande per il campo \"%1\"").arg(field.caption);
        return;
    }
    if (field.key == QLatin1String("txt(6)")) {
        // The number is read as an optional so that unreadable text is refused along with zero and
        // negative rates, such as 0 or -1,5.
        const std::optional<Decimal8> rate = ReadNumberEntry(text(field.key));
        if (!rate || *rate <= Decimal8()) {
            errorCode = forms::FieldOwnMessage;
            message = QStringLiteral("Il cambio deve essere un numero maggiore di zero");
        }
        return;
    }
    // A blank bank is accepted, and the code is looked up trimmed. This case sets the error code
    // alone, without a message of its own.
    if (field.key == QLatin1String("txt(12)") && !text(field.key).trimmed().isEmpty() &&
        context_.connection
            .query(QStringLiteral("SELECT Codice_Banca FROM TabBanch WHERE Codice_Banca = ?"),
                   {Value(text(field.key).trimmed())})
            .isEmpty())
        errorCode = forms::FieldNotInArchive;
}

// The list key on either date opens the calendar; a chosen date moves on to the next field.
void frmScadRata::browseField(QWidget* control) {
    const bool date =
        control == this->control(QStringLiteral("txt(0)")) || control == this->control(QStringLiteral("txt(7)"));
    // A locked date must not open the calendar, or a choice there would change a value that Load
    // has closed.
    if (!date || forms::IsLocked(control)) return;
    if (!Lista(control, QStringLiteral("CALENDAR"), {}, {}, -1, -1, {}, {})) return;
    // A date set by the calendar does not send textEdited, so the change has to be marked by hand.
    changed_ = true;
    control->setFocus(Qt::OtherFocusReason);
    // A Tab key press is sent to the field so that it is left in the same way as when the user
    // presses the key.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(control, &tab);
}

// Starting from a copy of loaded_ keeps the values the form does not edit, such as the identifier
// and the instalment number. The const_cast is there because text() and control() are not const;
// the controls are just read.
InstalmentEdit frmScadRata::edited() const {
    auto* self = const_cast<frmScadRata*>(this);
    InstalmentEdit e = loaded_;
    e.Tipo = types_->currentText().section(QLatin1Char(':'), 0, 0);
    e.DataScad = TypedDate(self->text(QStringLiteral("txt(0)")));
    e.Importo = moneyFrom(self->text(QStringLiteral("txt(1)")));
    e.DataPag = TypedDate(self->text(QStringLiteral("txt(7)")));
    e.Pagato = moneyFrom(self->text(QStringLiteral("txt(8)")));
    e.Cambio = numberFrom(self->text(QStringLiteral("txt(6)")));
    e.flg1 = qobject_cast<QCheckBox*>(self->control(QStringLiteral("chk(0)")))->isChecked();
    e.flg3 = qobject_cast<QCheckBox*>(self->control(QStringLiteral("chk(1)")))->isChecked();
    e.Note = self->text(QStringLiteral("txt(10)"));
    e.BancaAppoggio = self->text(QStringLiteral("txt(12)")).trimmed().toUpper();
    // The narrowing to int loses nothing once the fields are validated, as txt(13) is held to
    // 32767.
    e.DistEsercizio = int(ShownWhole(self->text(QStringLiteral("txt(13)"))));
    e.DistNumero = ShownWhole(self->text(QStringLiteral("txt(14)")));
    return e;
}

// Answers true only when the save succeeded and the dialog was accepted. In the other cases the
// dialog stays open with what was typed.
bool frmScadRata::Confirm() {
    if (readOnly_ || !validateAll()) return false;
    const InstalmentEdit e = edited();
    // Zero here also covers a blank or unreadable amount, because moneyFrom gives zero for both.
    if (e.Importo.isZero()) {
        ShowMessage(QStringLiteral("Non è possibile inserire una scadenza ad importo 0 !"), kTitle,
                    PromptIcon::Warning);
        return false;
    }
    const bool remind = qobject_cast<QCheckBox*>(control(QStringLiteral("chk(2)")))->isChecked();
    // The form is disabled during the save so that a second click cannot start another one, and
    // enabled again before the result is tested so that a failed save can be corrected.
    setEnabled(false);
    // Both versions go to the save: loaded_ as it was read and e as it now stands.
    const int result = SaveInstalmentEdit(context_, loaded_, e, changed_, remind);
    setEnabled(true);
    if (result != InstalmentSaved) return false;
    accept();
    return true;
}

// The editor lives on the stack and exec() blocks until it is closed. Its result is dropped, so
// the caller does not learn whether anything was saved.
void OpenInstalmentEditor(const documents::DocumentContext& context, long long idRata, QWidget* parent) {
    frmScadRata editor(context, parent);
    if (editor.Load(idRata)) editor.exec();
}

}  // namespace velmarp::collections
