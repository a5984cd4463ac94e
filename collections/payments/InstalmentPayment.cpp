/*
 * Stores a payment on one instalment: it reads the stored row, settles with the user what a
 * payment in another currency or below the amount due means, then updates the row and, if so
 * decided, adds an instalment for the balance. The questions come before the write, so a cancelled
 * call leaves the database as it was. The caller's record carries the decisions from one step to
 * the next, and changes made to it stay even when the call is cancelled.
 */
#include "payments/InstalmentPayment.h"

#include "calc/Currencies.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "duedates/InstalmentSchedule.h"
#include "errors/ErrorReporter.h"
#include "records/OperationResult.h"
#include "text/ValueFormat.h"

namespace velmarp::collections {

namespace {

const QString kTitle = QStringLiteral("Aggiornamento rata scadenza");

QString Amount(Money amount, const documents::CurrencyFormat& format, const QString& codVal) {
    return FormatAsText(Value(amount), format.format) + QLatin1Char(' ') + codVal;
}

PromptAnswer Ask(const QString& text, PromptButtons buttons) {
    PromptRequest request;
    request.title = kTitle;
    request.text = text;
    request.icon = PromptIcon::Question;
    request.buttons = buttons;
    return CurrentPrompter().ask(request);
}


// Updates the row by its key and, when `balance` holds an amount, adds an instalment for it.
// `found` tells the caller whether exactly one row was updated; if not, no balance is inserted.
// The company-currency amounts are worked out from rata.Cambio, so the caller has to see to a rate
// that is not zero first.
void Write(const documents::DocumentContext& context, long long idRec, const RataScadenza& rata,
           const std::optional<Money>& balance, bool& found) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    const QString user = d.identifier(QStringLiteral("User")), time = d.identifier(QStringLiteral("Time"));
    found =
        c.execute(QStringLiteral("UPDATE ScadRighe SET Tipo = ?, DataScad = ?, CodVal = ?, Cambio = ?, Importo = ?, "
                                 "Pagato = ?, c_Importo = ?, c_Pagato = ?, C_Residuo = ?, DataPag = ?, Sollecito = ?, "
                                 "flg1 = ?, Flg2 = ?, flg3 = ?, Flg4 = ?, Note = ?, Insoluta = ?, %1 = ?, %2 = ?, "
                                 "Mode = ? WHERE IDRec = ?")
                      .arg(user, time),
                  {Value(rata.Tipo), Value(rata.DataScad), Value(rata.CodVal), Value(rata.Cambio), Value(rata.Importo),
                   Value(rata.Pagato), Value(InCompanyCurrency(rata.Importo, rata.Cambio)),
                   Value(InCompanyCurrency(rata.Pagato, rata.Cambio)),
                   Value(InCompanyCurrency(rata.Residuo, rata.Cambio)), Value(rata.DataPag), Value(rata.Sollecito),
                   Value(rata.flg1), Value(true), Value(rata.flg3), Value(rata.Flg4), Value(rata.Note),
                   Value(rata.Insoluta), Value(context.userName.left(20)), Value(Now()),
                   Value(rata.Mode != 0 ? rata.Mode : 1), Value(idRec)}) == 1;
    if (!found || !balance) return;
    // The balance goes after the last instalment of the registration and the others keep their
    // numbers: when instalment 2 of 3 is paid short, its balance becomes number 4. Split in
    // PaymentSpreading.cpp instead puts its rest directly after the instalment it cuts.
    db::Recordset last =
        c.query(QStringLiteral("SELECT MAX(NRata) AS Ultima FROM ScadRighe WHERE Esercizio = ? AND Numero = ?"),
                {Value(rata.Esercizio), Value(rata.Numero)});
    c.execute(
        QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, CodVal, Cambio, Importo, "
                       "c_Importo, c_Pagato, Flg5, %1, %2, Mode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2)")
            .arg(user, time),
        {Value(rata.Esercizio), Value(rata.Numero), Value(last.value("Ultima").toInt() + 1), Value(rata.Tipo),
         Value(rata.DataScad), Value(rata.CodVal), Value(rata.Cambio), Value(*balance),
         Value(InCompanyCurrency(*balance, rata.Cambio)), Value(Money()), Value(true), Value(context.userName.left(20)),
         Value(Now())});
}

}  // namespace

int SaldaRata(const documents::DocumentContext& context, RataScadenza& rata) {
    db::Connection& c = context.connection;
    long long idRec = 0;
    Money storedImporto;
    try {
        // Should several rows share the instalment number, the one with the lowest IDRec is taken,
        // and the later update by IDRec touches that row alone.
        db::Recordset stored =
            c.query(c.dialect().limit(
                        QStringLiteral("SELECT IDRec, Importo, flg1, RifNumReg FROM ScadRighe WHERE Esercizio = ? "
                                       "AND Numero = ? AND NRata = ? ORDER BY IDRec"),
                        1),
                    {Value(rata.Esercizio), Value(rata.Numero), Value(rata.NRata)});
        if (stored.isEmpty()) return InstalmentNotFound;
        idRec = stored.integer("IDRec");
        storedImporto = stored.money("Importo");
        // With a registration linked to a settled instalment, the update goes on only if the
        // record both sets Insoluta and clears flg1; Insoluta alone is not enough.
        if (stored.boolean("flg1") && stored.integer("RifNumReg") != 0 && !(rata.Insoluta && !rata.flg1)) {
            ShowMessage(QStringLiteral("Attenzione! La scadenza è stata saldata con una registrazione contabile. "
                                       "Impossibile aggiornare!"),
                        kTitle, PromptIcon::Warning);
            return 0;
        }
    } catch (const AppError& e) {
        MngError(e, kTitle);
        return int(e.number());
    }

    const documents::CurrencyFormat format = documents::GetCurrencyFormat(context, rata.CodVal);
    // Stays empty unless the user asks for a balance instalment; Write inserts one only when it is
    // set.
    std::optional<Money> balance;
    if (!rata.Pagato.isZero()) {
        // Without a valid payment date, or with Flg4 already set, nothing is compared or asked:
        // the payment is stored as given and still settles the instalment below.
        if (rata.DataPag.isValid() && !rata.Flg4) {
            bool settled = false;
            // Here Pagato is in the currency of the payment and is turned into the instalment's by
            // dividing by the payment's rate: 100.00 at a rate of 1.25 becomes 80.00 with two
            // decimals. Importo goes back to the stored amount, so that the question and the
            // comparison below use that one.
            if (!rata.CambioPagamento.isZero()) {
                rata.Importo = storedImporto;
                rata.Pagato =
                    RoundToDecimals(divide<4>(rata.Pagato, rata.CambioPagamento, Rounding::HalfUp), format.decimals);
                settled =
                    Ask(QStringLiteral("Attenzione: il pagamento risulta effettuato con una valuta diversa da quella "
                                       "originaria della scadenza.\nL'importo in scadenza originario è di ") +
                            Amount(storedImporto, format, rata.CodVal) +
                            QStringLiteral("\nIl valore del pagamento è di ") +
                            Amount(rata.Pagato, format, rata.CodVal) +
                            QStringLiteral("\nLa scadenza risulta saldata ?"),
                        PromptButtons::YesNo) == PromptAnswer::Yes;
            }
            // A Yes above accepts the converted payment as it is and skips the check for a short
            // one; a No goes through it.
            if (!settled) {
                // Absolute values let the same test serve negative instalments. A payment above
                // the amount due also leaves no residue.
                if (rata.Pagato.abs() >= rata.Importo.abs()) {
                    rata.Residuo = Money();
                } else {
                    // For 100.00 due and 60.00 paid, Yes sets up a new instalment of 40.00 and
                    // marks this one with Flg4; No keeps the 40.00 only in Residuo, with no new
                    // instalment; any other answer leaves before anything is written.
                    switch (
                        Ask(QStringLiteral("L'importo pagato è inferiore alla importo previsto per la rata! Si vuole "
                                           "considerare la rata come acconto e generare una rata di saldo scadenza ?"),
                            PromptButtons::YesNoCancel)) {
                        case PromptAnswer::Yes:
                            balance = rata.Importo - rata.Pagato;
                            rata.Flg4 = true;
                            rata.Residuo = Money();
                            break;
                        case PromptAnswer::No:
                            rata.Residuo = RoundToDecimals(rata.Importo - rata.Pagato, format.decimals);
                            rata.Flg4 = false;
                            break;
                        default: return InstalmentCancelled;
                    }
                }
            }
        }
        // Any payment other than zero settles the instalment, a short one too.
        // DocumentInstalment::open() then gives zero for it, so a residue kept after a No no
        // longer counts in the document's residual.
        rata.flg1 = true;
    } else if (!rata.CambioPagamento.isZero()) {
        // With a payment rate but no payment, the stored amount replaces the record's Importo.
        rata.Importo = storedImporto;
    }
    // A missing rate is looked up by currency before the write, because a zero rate cannot give
    // the company-currency amounts.
    if (rata.Cambio.isZero()) {
        documents::GetCambio(context, rata.CodVal, rata.Cambio);
        if (rata.Cambio.isZero()) {
            ShowMessage(QStringLiteral("Errore durante il recupero delle informazioni sulla valuta"), kTitle,
                        PromptIcon::Warning);
            return InstalmentCurrencyUnknown;
        }
    }

    bool found = true;
    // A database failure comes first in the answer; `found` matters only when the operation ended
    // well, and is false if the row disappeared after it was read above.
    const int failure =
        documents::RunOperationForResult(c, kTitle, [&] { Write(context, idRec, rata, balance, found); });
    if (failure != 0) return failure;
    return found ? 0 : InstalmentNotFound;
}

}  // namespace velmarp::collections
