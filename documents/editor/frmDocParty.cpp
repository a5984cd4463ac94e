// The editor's follow-ups of the counterpart and of the payment terms: the
// client's defaults, notes and bank, through the display-free PartyDefaults.
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "editor/PartyDefaults.h"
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
    ask.escapeAnswer = PromptAnswer::No;
    return CurrentPrompter().ask(ask) == PromptAnswer::Yes;
}

}  // namespace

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
        return true;
    }
    if (fillMode_ != forms::FillEditing) return true;
    QString limit;
    const QDate today = Today();
    if (Host().ControlloFido(type, code, QDate(today.year(), 1, 1), today, limit) == 0) return true;
    const QString text = QStringLiteral("Attenzione: \n%1\nProseguire ugualmente?").arg(limit);
    if (askGoOn(text)) return true;
    message = text;
    return false;
}

void frmDoc::applyClient() {
    const QString type = text(QStringLiteral("pnl(6)")).toUpper();
    const QString code = text(QStringLiteral("txt(8)"));
    if (type != QLatin1String("C") || code.isEmpty() ||
        code.compare(partyLoaded_, Qt::CaseInsensitive) == 0)
        return;
    const DocumentContext ctx = context();
    const std::optional<ClientDefaults> d = ReadClientDefaults(ctx, code);
    if (!d) return;
    partyLoaded_ = code;
    auto put = [&](const char* key, const QString& value, bool decodeIt) {
        forms::SetControlText(control(QString::fromLatin1(key)), value);
        if (decodeIt && !value.isEmpty()) decode(QString::fromLatin1(key));
    };
    auto number = [](const Decimal8& v) { return v.isZero() ? QString() : v.toItalian(2, false); };
    if (!d->currency.isEmpty()) put("txt(10)", d->currency, true);
    put("txt(15)", d->payment, true);
    put("txt(14)", d->priceList, true);
    put("txt(12)", d->agent, true);
    put("txt(34)", d->contract, true);
    put("txt(29)", number(d->discount1), false);
    put("txt(30)", number(d->discount2), false);
    put("txt(35)", number(d->amountDiscount1), false);
    put("txt(36)", number(d->amountDiscount2), false);
    put("pnl(30)", d->vatCode, false);
    put("pnl(31)", number(d->vatRate), false);
    if (auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkNoRit")))) box->setChecked(d->noWithholding);
    // The client's notes for this type, once.
    const QString notes = RecuperoNoteCliente(ctx, type, code, TipoDoc);
    QWidget* field = control(QStringLiteral("txt(11)"));
    const QString now = forms::DisplayText(forms::ControlValue(field));
    if (!notes.isEmpty() && !now.contains(notes, Qt::CaseInsensitive))
        forms::SetControlText(field, now.isEmpty() ? notes : now + QStringLiteral("\n") + notes);
    applyPayment();
}

void frmDoc::applyPayment() {
    const DocumentContext ctx = context();
    const QString payment = text(QStringLiteral("txt(15)"));
    const BankField f = BankForPayment(ctx, text(QStringLiteral("pnl(6)")), text(QStringLiteral("txt(8)")), payment,
                                       PaymentType(ctx, payment), text(QStringLiteral("txt(16)")));
    QWidget* bank = control(QStringLiteral("txt(16)"));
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
