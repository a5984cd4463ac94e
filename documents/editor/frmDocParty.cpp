// The editor's follow-ups of the counterpart and of the payment terms: the
// party's defaults, a client's notes, and the bank, through the display-free
// PartyDefaults.
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "editor/PartyDefaults.h"
#include "editor/frmNoteDoc.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "grid/FlexGrid.h"
#include "forms/ControlValue.h"
#include "forms/FormControls.h"
#include "lookups/DocumentNotes.h"

namespace velmarp::documents {

using host::Host;

namespace {

// Yes / No with No the default: true for Yes.
bool askGoOn(const QString& text) {
    PromptRequest ask;
    ask.text = text;
    ask.icon = PromptIcon::Question;
    ask.buttons = PromptButtons::YesNo;
    // Escape counts as No, so only an explicit Yes goes on.
    ask.escapeAnswer = PromptAnswer::No;
    return CurrentPrompter().ask(ask) == PromptAnswer::Yes;
}

}  // namespace

// Checks the party's state first and its credit second, and asks the user at most once. A blank
// code or a type other than C and F passes unchecked. message is filled only when the answer is
// false.
bool frmDoc::partyUsable(QString& message) {
    const QString type = text(QStringLiteral("pnl(6)")).toUpper();
    const QString code = text(QStringLiteral("txt(8)"));
    if (code.isEmpty() || (type != QLatin1String("C") && type != QLatin1String("F"))) return true;
    const DocumentContext ctx = context();
    const QString question = PartyStateQuestion(ctx, type, code);
    if (!question.isEmpty()) {
        if (!askGoOn(question)) {
            message = QStringLiteral("Codice anagrafico non utilizzabile");
            return false;
        }
        // A party accepted in spite of its state is not put to the credit check as well.
        return true;
    }
    if (fillMode_ != forms::FillEditing) return true;
    QString limit;
    const QDate today = Today();
    // The period runs from 1 January of the current year to today: on 10 March it covers 1 January
    // to 10 March. A result of 0 passes without a question; for any other, the text in limit
    // becomes part of the question.
    if (Host().ControlloFido(type, code, QDate(today.year(), 1, 1), today, limit) == 0) return true;
    const QString text = QStringLiteral("Attenzione: \n%1\nProseguire ugualmente?").arg(limit);
    if (askGoOn(text)) return true;
    message = text;
    return false;
}

// Works like the state check of partyUsable, with the fixed type A and no credit check. A blank
// code is accepted.
bool frmDoc::administratorUsable(QString& message) {
    const QString code = text(QStringLiteral("txt(37)"));
    if (code.isEmpty()) return true;
    const QString question = PartyStateQuestion(context(), QStringLiteral("A"), code, QStringLiteral("amministratore"));
    if (question.isEmpty() || askGoOn(question)) return true;
    message = QStringLiteral("Codice anagrafico non utilizzabile");
    return false;
}

// Type and code are joined in upper case, so client ab1 gives C|AB1 and typing the code in another
// case does not make it another party.
QString frmDoc::shownPartyKey() {
    return text(QStringLiteral("pnl(6)")).toUpper() + QLatin1Char('|') + text(QStringLiteral("txt(8)")).toUpper();
}

// partyLoaded_ is written by loadDocument and by applyParty, so this tells whether type or code
// has changed since either of them ran.
bool frmDoc::isPartyShown() { return shownPartyKey() == partyLoaded_; }

// Copies the party's defaults into the header only when the party differs from the one last shown.
// A blank code or a party without defaults ends it early, with partyLoaded_ unchanged.
void frmDoc::applyParty() {
    const QString type = text(QStringLiteral("pnl(6)")).toUpper();
    const QString code = text(QStringLiteral("txt(8)"));
    if (code.isEmpty()) return;
    const DocumentContext ctx = context();
    const std::optional<PartyHeaderDefaults> d = ReadPartyHeaderDefaults(ctx, type, code);
    if (!d) return;
    const bool client = type == QLatin1String("C");
    // Taken once at the start, because the later steps depend on it and partyLoaded_ is updated in
    // between.
    const bool newParty = !isPartyShown();
    if (newParty) {
        // The document goes to the party itself: a client at its preferred
        // destination, any other at its main address (a destination number
        // of the party shown before would name another party's address).
        forms::SetControlText(control(QStringLiteral("txt(9)")), code);
        forms::SetControlText(control(QStringLiteral("txt(27)")),
                              QString::number(client ? PreferredDestination(ctx, code) : 0));
        // Reads the recipient and the destination number, so it must follow the two assignments
        // above.
        showRecipient();
        for (const HeaderDefault& field : d->fields) {
            forms::SetControlText(control(field.key), field.text);
            if (field.decode) decode(field.key);
        }
    }
    // Done for a client already shown too, since the discount box and columns follow the client's
    // defaults and not the change of party.
    if (client) {
        // Row discounts tick "applica sconti"; amount discounts show their columns.
        const bool rowDiscount = !d->discount1.isZero() || !d->discount2.isZero();
        if (auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkSconti")))) {
            box->setEnabled(rowDiscount);
            box->setChecked(rowDiscount);
        }
        const bool amountDiscount = !d->amountDiscount1.isZero() || !d->amountDiscount2.isZero();
        for (const char* k : {"scInc1", "scInc2"}) {
            const int c = grid_->ColByName(QString::fromLatin1(k));
            if (c >= 0) grid_->setColVisible(c, amountDiscount || Host().Session().DebugMode);
        }
    }
    if (!newParty) return;
    // From here the party counts as shown: running again with the same code stops at the return
    // above and does not overwrite what the user has typed since.
    partyLoaded_ = shownPartyKey();
    // Comes after the header defaults, so that the bank is worked out from the payment terms and
    // party now shown.
    applyPayment();
    if (client) {
        // The client's notes for this type, once.
        const QString notes = ClientNotesOfCodes(ctx, d->noteCodes, TipoDoc);
        QWidget* field = control(QStringLiteral("txt(11)"));
        const QString now = forms::DisplayText(forms::ControlValue(field));
        // The notes are added below any text already in the field. They are skipped if that text
        // contains them, ignoring case, so choosing the client again does not repeat them.
        if (!notes.isEmpty() && !now.contains(notes, Qt::CaseInsensitive))
            forms::SetControlText(field, now.isEmpty() ? notes : now + QStringLiteral("\n") + notes);
    }
    if (!d->taxIdsWarning.isEmpty()) ShowMessage(d->taxIdsWarning, windowTitle(), PromptIcon::Information);
    // Another party's notes window closes with the client it belongs to.
    showClientNotes(code, d->documentNotes);
}

// For a type other than C the call is still made, with empty notes, so that the window of a client
// shown before does not stay open.
void frmDoc::ShowNoteCliente(const QString& tipoAnag, const QString& code) {
    showClientNotes(code, tipoAnag.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0
                              ? ClientDocumentNotes(context(), code)
                              : QString());
}

void frmDoc::showClientNotes(const QString& code, const QString& notes) {
    ShowNotesWindow(notes_, window(), QStringLiteral("Note cliente ") + code, notes);
}

// A blank destination becomes 0, the main address. Without a recipient the address panel is
// emptied and no address is looked up.
void frmDoc::showRecipient() {
    QWidget* number = control(QStringLiteral("txt(27)"));
    if (text(QStringLiteral("txt(27)")).isEmpty()) forms::SetControlText(number, QStringLiteral("0"));
    const QString recipient = text(QStringLiteral("txt(9)"));
    const QString address = recipient.isEmpty() ? QString()
                                                : PartyAddressLine(context(), text(QStringLiteral("pnl(6)")), recipient,
                                                                   text(QStringLiteral("txt(27)")).toLongLong());
    forms::SetControlText(control(QStringLiteral("pnl(3)")), address);
}

// Without defaults for the party everything stays as shown. A zero rate is shown as blank, and the
// withholding box is changed only when the defaults carry a value for it.
void frmDoc::showPartyVat() {
    const std::optional<PartyVatDefaults> d =
        ReadPartyVatDefaults(context(), text(QStringLiteral("pnl(6)")), text(QStringLiteral("txt(8)")));
    if (!d) return;
    forms::SetControlText(control(QStringLiteral("pnl(30)")), d->vatCode);
    forms::SetControlText(control(QStringLiteral("pnl(31)")), d->vatRate.isZero() ? QString() : d->vatRate.toItalian(2, false));
    if (auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkNoRit"))); box && d->noWithholding)
        box->setChecked(*d->noWithholding);
}

// Applies what the causal implies for the counterpart type, the visible columns, the VAT and
// discount boxes and the price list. A code not found in the table changes nothing.
void frmDoc::applyCausal() {
    const db::Recordset causal = context().connection.query(
        QStringLiteral("SELECT TipoControparte, ValoreProp, Visualizza, CodLis FROM TabCauMagaz WHERE Codice = ?"),
        {Value(text(QStringLiteral("txt(6)")))});
    if (causal.isEmpty()) return;
    const QString partyType = causal.text(QStringLiteral("TipoControparte")).trimmed().toUpper();
    // A blank type or X leaves the choice open. With C shown, a causal of type F changes it to F,
    // while X keeps C; with nothing shown, X falls to the branch below, which takes the type from
    // pnlTipoAnag.
    if (!partyType.isEmpty() && partyType != QLatin1String("X") && partyType != text(QStringLiteral("pnl(6)")).toUpper()) {
        forms::SetControlText(control(QStringLiteral("pnl(6)")), partyType);
        decode(QStringLiteral("pnl(6)"));
    } else if (text(QStringLiteral("pnl(6)")).isEmpty()) {
        // The causal names the kind of counterpart of a new document.
        forms::SetControlText(control(QStringLiteral("pnl(6)")), text(QStringLiteral("pnlTipoAnag")).toUpper());
        decode(QStringLiteral("pnl(6)"));
    }
    const int valoreProp = int(causal.integer(QStringLiteral("ValoreProp")));
    const auto show = [&](const char* key, bool visible) {
        const int c = grid_->ColByName(QString::fromLatin1(key));
        if (c >= 0) grid_->setColVisible(c, visible);
    };
    // Prices from costs show the cost discounts and the net price.
    for (const char* k : {"sc3", "scextra", "scval", "PrzNetto"}) show(k, valoreProp == 8);
    // This value forces VAT-inclusive prices: the box is ticked and then disabled, so that the
    // user cannot untick it.
    if (valoreProp == 10) {
        auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkIVAInc")));
        if (box) {
            box->setChecked(true);
            box->setEnabled(false);
        }
    }
    // 0 shows the quantity, price, discount and taxable columns; 1 hides all of these but the
    // quantity; 2 hides the quantity alone. Any other value leaves the columns as they are.
    switch (causal.integer(QStringLiteral("Visualizza"))) {
    case 0:
        for (const char* k : {"Qta", "prezzo", "sc1", "sc2", "imponibile"}) show(k, true);
        break;
    case 1:
        for (const char* k : {"prezzo", "sc1", "sc2", "imponibile"}) show(k, false);
        break;
    case 2:
        show("Qta", false);
        break;
    default:
        break;
    }
    // The type is read again because the steps above may have just changed it.
    const bool client = text(QStringLiteral("pnl(6)")).compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    if (auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkSconti")))) {
        box->setEnabled(client);
        box->setChecked(client);
    }
    const QString list = causal.text(QStringLiteral("CodLis")).trimmed();
    // The causal's price list is only a proposal for an empty field and does not replace a list
    // already there.
    if (text(QStringLiteral("txt(14)")).isEmpty() && !list.isEmpty()) {
        forms::SetControlText(control(QStringLiteral("txt(14)")), list);
        decode(QStringLiteral("txt(14)"));
    }
}

// Brings the bank field into line with the payment terms, given the party and the bank now shown.
void frmDoc::applyPayment() {
    const DocumentContext ctx = context();
    const QString payment = text(QStringLiteral("txt(15)"));
    const BankField f = BankForPayment(ctx, text(QStringLiteral("pnl(6)")), text(QStringLiteral("txt(8)")), payment,
                                       PaymentType(ctx, payment), text(QStringLiteral("txt(16)")));
    QWidget* bank = control(QStringLiteral("txt(16)"));
    // Clearing must come before the proposal, which enters an empty field only. With a bank shown
    // and clear set, the proposed one takes its place; without clear, the bank shown stays and the
    // proposal is ignored.
    if (f.clear) {
        forms::SetControlText(bank, QString());
        forms::SetControlText(control(QStringLiteral("pnl(19)")), QString());
    }
    if (!f.proposed.isEmpty() && text(QStringLiteral("txt(16)")).isEmpty()) {
        forms::SetControlText(bank, f.proposed);
        if (f.decode) decode(QStringLiteral("txt(16)"));
    }
    bank->setEnabled(f.enabled);
    if (auto* label = qobject_cast<QLabel*>(control(QStringLiteral("lbl(1)")))) label->setText(f.label);
}

}  // namespace velmarp::documents
