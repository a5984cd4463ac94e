/*
 * Splits an amount into dated instalments, following either the document's payment plan or its
 * payment terms. CalcolaRate reads the terms first, uses the plan when one is named and has rows,
 * and otherwise hands over to TermsSchedule, adding a warning where a plan was expected. Both ways
 * pass their dates through Postponed and append to the same vector. Nothing is stored here: the
 * caller gets instalments, warnings and a code, 0 for success.
 */
#include "duedates/InstalmentSchedule.h"

#include "calc/Currencies.h"
#include "db/Connection.h"
#include "duedates/PaymentTerms.h"
#include "text/ValueFormat.h"

namespace velmarp::collections {

namespace {

// Keeps the exponent passed to pow10 in DivideRounded between 0 and Money::places.
int ClampDecimals(int decimals) { return decimals < 0 ? 0 : decimals > Money::places ? Money::places : decimals; }

// value / n rounded half up to `decimals` places, with no intermediate rounding.
Money DivideRounded(Money value, int n, int decimals) {
    // Dividing by step * n rounds once, directly to the wanted decimals. With four places in Money
    // and 2 decimals, step is 100: 100.00 over 3 is 1000000 / 300 = 3333 steps, that is 33.33.
    const int64_t step = fixed_detail::pow10(Money::places - ClampDecimals(decimals));
    const int64_t q = fixed_detail::divideRounded(value.units(), __int128(step) * n, Rounding::HalfUp);
    return Money::fromUnits(q * step);
}

// Only a date falling exactly on 31 August or 31 December moves: with ggPostAgosto 10, 31 August
// becomes 10 September, while 30 August stays.
QDate Postponed(QDate date, const TerminiPagamento& terms) {
    if (date.month() == 8 && date.day() == 31 && terms.ggPostAgosto != 0) date = date.addDays(terms.ggPostAgosto);
    if (date.month() == 12 && date.day() == 31 && terms.ggPostDicembre != 0) date = date.addDays(terms.ggPostDicembre);
    return date;
}

QString CompanyAmount(const documents::DocumentContext& context, Money amount) {
    QString format = documents::ReadCurrencyFormat(context, context.defaultCurrency).format;
    if (format.isEmpty() || format.compare(QStringLiteral("currency"), Qt::CaseInsensitive) == 0)
        format = QStringLiteral("#,0.00");
    return FormatAsText(Value(amount), format);
}

void TermsSchedule(const TerminiPagamento& terms, const QDate& dataIni, Money imponibile, Money imposta, Money spese,
                   const QString& codVal, int decimals, std::vector<RataScadenza>& rate) {
    const int n = terms.NRate;
    const Money total = imponibile + imposta;
    // A fixed first date replaces both dataIni and the initial term.
    QDate running = terms.DataFissaPrimaRata ? terms.DataFissa : MoveByTermDays(dataIni, terms.Inizio);
    Money placed, placedExpenses;
    for (int i = 1; i <= n; ++i) {
        // Counts from the previous date as already adjusted, not from dataIni, so earlier shifts
        // carry forward.
        if (i > 1) running = MoveByTermDays(running, terms.Distanza);
        // A fixed first date is not pushed to the end of its month; the instalments after it are.
        if (terms.FineMese && !(i == 1 && terms.DataFissaPrimaRata))
            running = QDate(running.year(), running.month(), running.daysInMonth());
        if (terms.ggPosticipo != 0) running = running.addDays(terms.ggPosticipo);
        running = Postponed(running, terms);

        Money amount, vat, expenses;
        // The last instalment takes what is left, so the rounding difference lands there and the
        // sum stays exact: 100.00 in three gives 33.33, 33.33 and 33.34.
        if (i == n && n > 1) {
            amount = total - placed;
            expenses = spese - placedExpenses;
        } else if (!terms.IvaPrimaRata) {
            amount = DivideRounded(total, n, decimals);
            expenses = DivideRounded(spese, n, decimals);
        } else {
            // Here the tax is asked whole with the first instalment. For 100 plus 22 in three:
            // 55.33, 33.33 and a remainder of 33.34.
            amount = DivideRounded(imponibile, n, decimals);
            if (i == 1) vat = imposta;
        }
        placed += amount + vat;
        placedExpenses += expenses;

        RataScadenza r;
        r.NRata = i;
        r.Tipo = terms.Tipo;
        r.DataScad = running;
        r.Importo = amount + vat + expenses;
        r.CodVal = codVal;
        rate.push_back(r);
    }
}

}  // namespace

// A multiple of 30 means whole calendar months: 60 days from 15 January give 15 March, while 45
// days are counted one by one. addMonths stops at the last day of a shorter month.
QDate MoveByTermDays(const QDate& date, int days) {
    return days % 30 == 0 ? date.addMonths(days / 30) : date.addDays(days);
}

Money RoundToDecimals(Money value, int decimals) { return value.rounded(ClampDecimals(decimals), Rounding::HalfUp); }

int CalcolaRate(const documents::DocumentContext& context, const QString& codPag, const QDate& dataIni,
                Money imponibile, Money imposta, Money totale, Money spese, const QString& codVal,
                std::vector<RataScadenza>& rate, long long pianoPag, QStringList& warnings) {
    rate.clear();
    // With no taxable amount the whole total is split, and the tax is cleared so that it is not
    // counted twice.
    if (imponibile.isZero()) {
        imponibile = totale;
        imposta = Money();
    }
    const int decimals = documents::ReadCurrencyFormat(context, codVal).decimals;
    // Needed even when a plan exists, because the plan's dates are postponed by the terms'
    // settings.
    const std::optional<TerminiPagamento> terms = LeggiTerminiPagamento(context, codPag);
    if (!terms) return ScheduleUnknownTerms;

    const QString byTerms =
        QStringLiteral(" Le scadenze verrano generate secondo i parametri previsti per il pagamento ") + codPag +
        QLatin1Char('.');
    if (pianoPag != 0) {
        const std::vector<RigaPianoPagamento> plan = LeggiPianoPagamento(context, pianoPag);
        if (!plan.empty()) {
            Money planTotal;
            for (const RigaPianoPagamento& row : plan) {
                RataScadenza r;
                r.NRata = int(rate.size()) + 1;
                r.CodPag = codPag;
                r.Tipo = row.TipoPag;
                r.DataScad = Postponed(row.DataScad, *terms);
                r.Importo = row.Importo;
                r.CodVal = codVal;
                rate.push_back(r);
                planTotal += row.Importo;
            }
            // Both totals are rounded to 2 places first, so a plan adding up to 100.004 matches a
            // document of 100.00.
            const Money documentTotal = RoundToDecimals(imponibile + imposta + spese, 2);
            if (RoundToDecimals(planTotal, 2) == documentTotal) return 0;
            warnings << QStringLiteral("ATTENZIONE! Il totale scadenze come da piano di pagamento previsto [") +
                            CompanyAmount(context, RoundToDecimals(planTotal, 2)) +
                            QStringLiteral("] non coincide con il totale documento [") +
                            CompanyAmount(context, documentTotal) +
                            QStringLiteral("].\nVerificare il piano di pagamento per il documento!");
            // `rate` still holds the plan's rows at this point, so callers must look at the code
            // before using them.
            return SchedulePlanMismatch;
        }
        warnings << QStringLiteral("ATTENZIONE: Il piano di pagamento n. ") + QString::number(pianoPag) +
                        QStringLiteral(" per la generazione delle scadenze non esiste o è stato eliminato.") + byTerms;
    }
    if (terms->PianoPagamento)
        warnings << QStringLiteral("ATTENZIONE: Il codice pagamento ") + codPag +
                        QStringLiteral(
                            " prevede la generazione di scadenze secondo un piano di pagamento, ma questo "
                            "non è stato definito per il documento corrente.") +
                        byTerms;
    // Leaves `rate` empty with a success code, which Generate takes as a reason to remove the
    // document's due dates. A plan with rows has already returned above and does not reach this
    // test.
    if (terms->Tipo == PaymentTypeAlreadyPaid) return 0;
    TermsSchedule(*terms, dataIni, imponibile, imposta, spese, codVal, decimals, rate);
    return 0;
}

}  // namespace velmarp::collections
