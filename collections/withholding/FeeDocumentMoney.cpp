/*
 * Builds, up to a last day, the dated payments of each fee document and the set of credit notes
 * already charged to invoices. ReadFeeDocumentMoney fills one map from three sources in order of
 * precedence: recorded payments, then RunInvoicePayments, then documents without instalments, so a
 * later source does not replace an entry made by an earlier one. Credit notes come last, because
 * takeBack needs the finished payments of an invoice to tell how much of a credit falls on money
 * already received.
 */
#include "withholding/FeeDocumentMoney.h"

#include <algorithm>
#include <vector>

#include "db/Connection.h"
#include "db/RowView.h"
#include "db/StoredForms.h"
#include "db/TypedValue.h"
#include "withholding/RunInvoicePayments.h"

namespace velmarp::collections {

namespace {

// Payments recorded on instalments, those of grouped receipts and those naming an invoice made at a collection.
const char* const kRecordedPayments =
    "SELECT Esercizio, Numero, DataPag, Pagato, Dovuto FROM qry_CertificazioniIncassi WHERE DataPag <= ? "
    "ORDER BY Esercizio, Numero, DataPag";

// Fee documents with no due dates of their own.
const char* const kWithoutInstalments =
    "SELECT m.Esercizio, m.Numero, m.DataDoc, CAST(m.c_Totale - m.c_TotRit AS BIGINT) FROM MovMagTestata m "
    "INNER JOIN TipiDoc d ON d.Codice = m.TipoDoc WHERE d.Categoria IN ('FA', 'PA') AND m.DataDoc <= ? "
    "AND NOT EXISTS (SELECT 1 FROM Scadenze o WHERE o.Esercizio = m.Esercizio AND o.NumRegMag = m.Numero) "
    "ORDER BY m.Esercizio, m.Numero";

// Each credit note with each fee document its rows name, and the fees of those rows.
const char* const kCreditNotes =
    "SELECT n.Esercizio, n.Numero, n.DataDoc, CAST(n.c_Totale - n.c_TotRit AS BIGINT) AS Asks, r.RifEsercizio, "
    "r.RifNumero, CAST(SUM(r.c_TotImp) AS BIGINT) AS Fee FROM MovMagTestata n INNER JOIN TipiDoc t ON t.Codice = "
    "n.TipoDoc INNER JOIN MovimentiMagazzino r ON r.Esercizio = n.Esercizio AND r.Numero = n.Numero "
    "INNER JOIN MovMagTestata f ON f.Esercizio = r.RifEsercizio AND f.Numero = r.RifNumero "
    "INNER JOIN TipiDoc ft ON ft.Codice = f.TipoDoc WHERE t.Categoria = 'NC' AND ft.Categoria IN ('FA', 'PA') "
    "AND r.RifNumero <> 0 AND n.DataDoc <= ? GROUP BY n.Esercizio, n.Numero, n.DataDoc, n.c_Totale, n.c_TotRit, "
    "r.RifEsercizio, r.RifNumero ORDER BY n.DataDoc, n.Esercizio, n.Numero, r.RifEsercizio, r.RifNumero";

struct Credit {
    QDate day;
    Money amount;  // what the credit note asks back of the invoice
};

struct NamedInvoice {
    Registration invoice;
    Money fee;
};

struct CreditNote {
    Registration note;
    QDate day;
    Money asks;
    std::vector<NamedInvoice> invoices;
};

// The credit note's amount shared among the invoices it names by the fees of
// its rows naming each, the last taking what the cents leave.
std::vector<std::pair<Registration, Money>> shared(const CreditNote& n) {
    Money fees;
    for (const NamedInvoice& i : n.invoices) fees += i.fee;
    std::vector<std::pair<Registration, Money>> out;
    Money given;
    for (size_t k = 0; k < n.invoices.size(); ++k) {
        // The last invoice keeps this remainder, so the parts add up to asks: 100.00 over three
        // equal fees gives 33.33, 33.33 and 33.34. When the fees sum to zero there is no ratio to
        // divide by, and the last invoice gets the whole amount.
        Money part = n.asks - given;
        if (k + 1 < n.invoices.size())
            part = fees.isZero() ? Money()
                                 : Money::fromUnits(fixed_detail::divideRounded(
                                                        __int128(n.asks.units()) * n.invoices[k].fee.units(),
                                                        __int128(fees.units()) * 100, Rounding::HalfUp) *
                                                    100);
        given += part;
        out.emplace_back(n.invoices[k].invoice, part);
    }
    return out;
}

// What the invoice's credit notes take back of the money paid of it, each on its day.
void takeBack(DatedPayments& paid, const std::vector<Credit>& credits) {
    // Copied because the loop appends to paid.movements: reading paid itself would see earlier
    // take-backs as lower payments, and so as more still unpaid.
    const DatedPayments received = paid;  // the payments alone
    Money credited, taken;
    for (const Credit& c : credits) {
        const Money paidThen = received.upTo(c.day);
        const Money unpaid = paid.due - paidThen;
        // With 100.00 due, 60.00 paid and a credit of 70.00, 40.00 was unpaid, so 30.00 lies
        // beyond it; a further credit of 20.00 lies beyond it whole. The upper bound is kept from
        // going below zero, as std::clamp needs its limits in order.
        const Money beyond = std::clamp(credited + c.amount - unpaid, Money(), std::max(c.amount, Money()));
        credited += c.amount;
        // A running total that does not fall and that a credit cannot push past the money paid by
        // that day; the movement added is its increase, written negative.
        const Money upTo = std::max(taken, std::min(taken + beyond, paidThen));
        if (upTo != taken) paid.movements.emplace_back(c.day, taken - upTo);
        taken = upTo;
    }
}

}  // namespace

FeeDocumentMoney ReadFeeDocumentMoney(db::Connection& c, const QDate& last) {
    FeeDocumentMoney out;
    std::map<Registration, DatedPayments>& documents = out.documents;
    const Value lastMoment(db::LastMomentOfDay(last));
    c.forEachRow(QString::fromLatin1(kRecordedPayments), {lastMoment}, [&](const db::RowView& v) {
        DatedPayments& paid = documents[{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))}];
        paid.movements.emplace_back(db::DateTimeOf(v.value(2)).date(), db::MoneyOf(v.value(3)));
        // The amount asked comes with each payment row, so the largest is kept instead of a sum.
        paid.due = std::max(paid.due, db::MoneyOf(v.value(4)));
        return true;
    });
    for (auto& [invoice, paid] : RunInvoicePayments(c)) {
        // RunInvoicePayments takes no end date, so later payments are cut here. The invoice is
        // entered even when none is left: its presence stops the next query from treating it as
        // paid whole on its own date.
        std::erase_if(paid.movements, [&](const auto& m) { return m.first > last; });
        documents.emplace(invoice, std::move(paid));
    }
    c.forEachRow(QString::fromLatin1(kWithoutInstalments), {lastMoment}, [&](const db::RowView& v) {
        const Registration document{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))};
        const Money asks = db::MoneyOf(v.value(3));
        if (documents.count(document) || asks <= Money()) return true;
        documents[document] = DatedPayments{asks, {{db::DateTimeOf(v.value(2)).date(), asks}}};
        return true;
    });

    std::vector<CreditNote> notes;
    c.forEachRow(QString::fromLatin1(kCreditNotes), {lastMoment}, [&](const db::RowView& v) {
        const Registration note{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))};
        // The ORDER BY keeps the rows of one credit note together, so comparing with the last note
        // is enough to group its invoices.
        if (notes.empty() || notes.back().note != note)
            notes.push_back({note, db::DateTimeOf(v.value(2)).date(), db::MoneyOf(v.value(3)), {}});
        notes.back().invoices.push_back(
            {{int(db::IntegerOf(v.value(4))), db::IntegerOf(v.value(5))}, db::MoneyOf(v.value(6))});
        return true;
    });
    std::map<Registration, std::vector<Credit>> creditsOf;  // in the order of the credit notes' days
    for (const CreditNote& n : notes) {
        out.creditNotesOfInvoices.insert(n.note);
        for (const auto& [invoice, amount] : shared(n)) creditsOf[invoice].push_back({n.day, amount});
    }
    for (const auto& [invoice, credits] : creditsOf)
        if (const auto found = documents.find(invoice); found != documents.end()) takeBack(found->second, credits);
    return out;
}

}  // namespace velmarp::collections
