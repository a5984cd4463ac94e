/*
 * Works out which payments of fee notes pay each invoice that bills those notes without
 * instalments of its own. One query links invoices and notes in both directions, a second reads
 * the notes' payments, and what other invoices billed of them is subtracted note by note. Each
 * invoice then gets what is left of the payments of all its notes, set against the sum asked by
 * the invoices sharing those notes.
 */
#include "withholding/RunInvoicePayments.h"

#include <set>
#include <vector>

#include "db/Connection.h"
#include "db/RowView.h"
#include "db/TypedValue.h"

namespace velmarp::collections {

namespace {

using Registration = std::pair<int, long long>;

// An invoice of the run: no instalment of its own, named by no payment,
// billing rows of a note with due dates.
const char* const kRunInvoiceNotes =
    "SELECT DISTINCT m.Esercizio, m.Numero, CAST(m.c_Totale - m.c_TotRit AS BIGINT) AS Asks, b.RifEsercizio, "
    "b.RifNumero FROM MovMagTestata m INNER JOIN TipiDoc d ON d.Codice = m.TipoDoc INNER JOIN MovimentiMagazzino b "
    "ON b.Esercizio = m.Esercizio AND b.Numero = m.Numero WHERE d.Categoria IN ('FA', 'PA') AND b.RifNumero <> 0 "
    "AND NOT EXISTS (SELECT 1 FROM Scadenze o WHERE o.Esercizio = m.Esercizio AND o.NumRegMag = m.Numero) "
    "AND NOT EXISTS (SELECT 1 FROM ScadRighe l WHERE l.Lng1 = m.ID) "
    "AND EXISTS (SELECT 1 FROM Scadenze n WHERE n.Esercizio = b.RifEsercizio AND n.NumRegMag = b.RifNumero)";

// The payments of those notes, in the order they came in, with what the
// invoice a payment names asks beyond all the payments naming it.
const char* const kNotePayments =
    "SELECT s.Esercizio, s.NumRegMag, r.DataPag, r.c_Pagato, r.Lng1, CAST(c.c_Totale - c.c_TotRit AS BIGINT) AS "
    "Asks, (SELECT CAST(SUM(x.c_Pagato) AS BIGINT) FROM ScadRighe x WHERE x.Lng1 = r.Lng1 AND x.c_Pagato <> 0 AND "
    "COALESCE(x.Tipo, '') <> 'AB') AS Named FROM ScadRighe r INNER JOIN Scadenze s ON s.Esercizio = r.Esercizio "
    "AND s.Numero = r.Numero LEFT JOIN MovMagTestata c ON r.Lng1 <> 0 AND c.ID = r.Lng1 WHERE r.c_Pagato <> 0 AND "
    "COALESCE(r.Tipo, '') <> 'AB' AND s.NumRegMag <> 0 AND EXISTS (SELECT 1 FROM MovimentiMagazzino b WHERE "
    "b.RifEsercizio = s.Esercizio AND b.RifNumero = s.NumRegMag) ORDER BY s.Esercizio, s.NumRegMag, r.DataPag, r.IDRec";

struct Payment {
    QDate day;
    Money amount;
};

}  // namespace

std::map<Registration, DatedPayments> RunInvoicePayments(db::Connection& c) {
    std::map<Registration, Money> asks;
    std::map<Registration, std::set<Registration>> notesOf, invoicesOf;
    c.forEachRow(QString::fromLatin1(kRunInvoiceNotes), {}, [&](const db::RowView& v) {
        const Registration invoice{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))};
        const Registration note{int(db::IntegerOf(v.value(3))), db::IntegerOf(v.value(4))};
        asks[invoice] = db::MoneyOf(v.value(2));
        notesOf[invoice].insert(note);
        invoicesOf[note].insert(invoice);
        return true;
    });
    if (asks.empty()) return {};

    // Each note's payments naming no invoice, less the money the invoices
    // made at its collections billed of them.
    std::map<Registration, std::vector<Payment>> unnamed;
    std::map<Registration, Money> carried;
    std::set<long long> carriedCounted;  // an invoice made at a collection of several notes counts once
    c.forEachRow(QString::fromLatin1(kNotePayments), {}, [&](const db::RowView& v) {
        const Registration note{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))};
        // The query selects notes that some document row refers to; those billed by no invoice of
        // the first query are passed over here.
        if (!invoicesOf.count(note)) return true;
        const long long invoice = db::IntegerOf(v.value(4));
        if (invoice == 0) {
            unnamed[note].push_back({db::DateTimeOf(v.value(2)).date(), db::MoneyOf(v.value(3))});
        } else if (carriedCounted.insert(invoice).second) {
            // The excess goes to the first of these notes, in row order, with a payment naming the
            // invoice; repeating it for each payment would subtract the same money more than once.
            const Money beyond = db::MoneyOf(v.value(5)) - db::MoneyOf(v.value(6));
            if (beyond > Money()) carried[note] += beyond;
        }
        return true;
    });
    std::map<Registration, std::vector<Payment>> paidOfNote;
    for (const auto& [note, payments] : unnamed) {
        Money billedElsewhere = carried[note];
        for (const Payment& p : payments) {
            // With payments of 50.00 and 80.00 and 70.00 billed elsewhere, the first is used up
            // and disappears, and the second keeps 60.00 on its own day.
            const Money taken = std::min(p.amount, billedElsewhere);
            billedElsewhere -= taken;
            if (p.amount != taken) paidOfNote[note].push_back({p.day, p.amount - taken});
        }
    }

    std::map<Registration, DatedPayments> out;
    for (const auto& [invoice, notes] : notesOf) {
        // The entry is made even when no payment is left, so the caller can tell an unpaid invoice
        // of this sort from one it knows nothing about.
        DatedPayments& paid = out[invoice];
        std::set<Registration> sharing;
        for (const Registration& note : notes) {
            const auto found = paidOfNote.find(note);
            if (found != paidOfNote.end())
                for (const Payment& p : found->second) paid.movements.emplace_back(p.day, p.amount);
            sharing.insert(invoicesOf[note].begin(), invoicesOf[note].end());
        }
        // Sharing invoices each get the same payments in full, and the division is left to due.
        // Two invoices asking 300.00 and 100.00 over one note paid 200.00 both show 200.00 paid of
        // 400.00, so PaidShare gives half of each one's figures. The set includes the invoice
        // itself and counts an invoice once even if they share several notes.
        for (const Registration& other : sharing) paid.due += asks[other];
    }
    return out;
}

}  // namespace velmarp::collections
