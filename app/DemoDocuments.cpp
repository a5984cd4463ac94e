/*
 * Fills the demonstration company with a small history by passing a fixed table of documents
 * through the same engines that real documents use. Each entry takes its numbers from the
 * counters, gets a header and rows, and is then recalculated before its due dates are made.
 * Afterwards an entry may have its first instalment paid or its instalments suspended. Dates are
 * relative to today, so the history keeps its age whenever the company is created. All documents
 * share one transaction, committed after the last of them.
 */
#include "DemoDocuments.h"

#include <QDate>
#include <algorithm>
#include <vector>

#include "Catalogues.h"
#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "duedates/DueDateGeneration.h"
#include "lookups/WithholdingCodes.h"
#include "payments/PaymentSpreading.h"
#include "records/ProformaCollections.h"

namespace velmarp {

namespace {

// Quantity and price are held as text and parsed to exact decimals, so no binary rounding enters
// the amounts. The description is read as UTF-8 and may hold accents; the article code is read as
// Latin-1.
struct DemoRow {
    const char* article;
    const char* description;
    const char* quantity;
    const char* price;
};

struct DemoDocument {
    const char* type;
    const char* client;
    int daysAfterStart;  // from the start of the demonstration's history
    const char* terms;
    std::vector<DemoRow> fees;
    enum Extra { None, FirstInstalmentPaid, Suspended } extra = None;
};

// With a start 90 days back, the offsets 0, 10, 20 and 80 put the documents 90, 80, 70 and 10 days
// before today.
const DemoDocument kDocuments[] = {
    {"PROF", "000001", 0, "RD", {{"CONS", "Consulenza fiscale", "2", "80"}}},
    {"PROF", "000002", 10, "BO3060", {{"DICH", "Dichiarazione dei redditi", "1", "400"}},
     DemoDocument::FirstInstalmentPaid},
    {"NOTA", "000001", 20, "RD", {{"CONT", "Tenuta contabilità", "1", "150"}}, DemoDocument::Suspended},
    {"FATT", "000003", 80, "BB", {{"CONS", "Consulenza", "3", "80"}}},
};

// The parse result is dereferenced unchecked, so this is only for literals known to be numbers,
// like those in the table above.
Decimal8 dec(const char* text) { return *Decimal8::parse(text); }

// Kind 0 marks a fee, which carries withholding code R20 at 20 %; another kind gets an empty code
// and a rate of 0. VAT is 22 % for both. The calculated amounts are not set here: they are filled
// by the recalculation once all rows are in.
void insertRow(db::Connection& c, long long numero, long long riga, const char* type, const QString& causal,
               const QString& article, const QString& description, Decimal8 quantity, Decimal8 price, int kind) {
    const bool fee = kind == 0;
    c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, Deposito, "
                             "Causale, Articolo, Descrizione, UM, Quantita, Costounitario, CodIVA, Aliquota, CodRit, "
                             "AliqRit, TipoZaru) VALUES (1, ?, ?, ?, 0, '000', ?, ?, ?, 'NR', ?, ?, '22', ?, ?, ?, ?)"),
              {Value(numero), Value(riga), Value(QString::fromLatin1(type)), Value(causal), Value(article),
               Value(description), Value(quantity), Value(price), Value(Decimal8::fromInt(22)),
               fee ? Value(QStringLiteral("R20")) : Value(QString()), Value(Decimal8::fromInt(fee ? 20 : 0)),
               Value(kind)});
}

// Writes one document and returns its registration number, by which the caller finds its
// instalments. The order matters: the rows must be stored before they can be reopened for
// recalculation, and the totals and due dates come after the rows have their amounts.
long long writeDocument(const documents::DocumentContext& ctx, const DemoDocument& d, const QDate& date) {
    db::Connection& c = ctx.connection;
    const QString type = QString::fromLatin1(d.type);
    const long long numero =
        documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take, 1, documents::CounterRegistration);
    const long long numDoc = documents::RecuperoNuovoNumeroDocumento(ctx, documents::CounterMode::Take, 1, type, QString());
    // A negative answer means the counter gave no number; stopping here keeps a header with an
    // invalid number from being written.
    if (numero < 0 || numDoc < 0) throw AppError(-1, QStringLiteral("Numerazione dei documenti dimostrativi non disponibile"));
    const QString causal =
        c.query(QStringLiteral("SELECT CodCauMag FROM TipiDoc WHERE Codice = ?"), {Value(type)}).text(QStringLiteral("CodCauMag"));
    c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, DataReg, "
                             "Causale, Deposito, Stato, TipoControparte, Contropartita, CodPag, CodVal, Cambio) "
                             "VALUES (1, ?, ?, '', ?, ?, ?, ?, '000', 0, 'C', ?, ?, 'EUR', ?)"),
              {Value(numero), Value(type), Value(numDoc), Value(LocalDateTime(date)), Value(LocalDateTime(date)),
               Value(causal), Value(QString::fromLatin1(d.client)), Value(QString::fromLatin1(d.terms)),
               Value(Decimal8::fromInt(1))});
    // Incremented before use, so rows are numbered from 1 and the contribution takes the number
    // after the last fee.
    long long riga = 0;
    Decimal8 fees;
    for (const DemoRow& r : d.fees) {
        insertRow(c, numero, ++riga, d.type, causal, QString::fromLatin1(r.article), QString::fromUtf8(r.description),
                  dec(r.quantity), dec(r.price), 0);
        // Sums the fees for the contribution that follows: 2 hours at 80 give 160, and 4 % of that
        // is a contribution of 6.40.
        fees += multiply<8>(dec(r.quantity), dec(r.price), Rounding::HalfUp);
    }
    // The social-security contribution, 4 % of the fees.
    insertRow(c, numero, ++riga, d.type, causal, QStringLiteral("CPA"), QStringLiteral("Contributo previdenziale C.P.A. 4%"),
              Decimal8::fromInt(1), divide<8>(fees.timesInt(4), Decimal8::fromInt(100), Rounding::HalfUp), 2);
    const int decimals = documents::GetCurrencyFormat(ctx, QStringLiteral("EUR")).decimals;
    db::Recordset rows = c.openForEdit(QStringLiteral("MovimentiMagazzino"), QStringLiteral("Esercizio = 1 AND Numero = ?"),
                                       {Value(numero)});
    // One lookup object serves all rows of the document.
    documents::WithholdingCodes codes(c);
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        // The rate of 1 matches the EUR header written above; the decimals are those of EUR too.
        documents::RecalcDocRiga(rows, Decimal8::fromInt(1), decimals, codes);
        rows.update();
    }
    Money total;
    documents::RecalcDocTotals(ctx, 1, numero, total);
    collections::CreaScadenze(ctx, 1, 0, numero, 1);
    return numero;
}

}  // namespace

// The code is compared without regard to case, so "demo_p" is seeded as well; any other code
// returns before anything is touched.
void SeedDemoDocuments(db::Connection& company, const QString& companyCode) {
    if (companyCode.compare(QLatin1String("DEMO_P"), Qt::CaseInsensitive) != 0) return;
    // The engines read amounts by the columns' types.
    if (!company.catalogue()) company.setCatalogue(&schema::CompanyCatalogue());
    // Currency EUR and fiscal year 1 must agree with the values written literally in the SQL of
    // this file.
    const documents::DocumentContext ctx{company, QStringLiteral("admin"), QString(), QStringLiteral("EUR"), 1};
    // The history starts 90 days back, inside the fiscal year: the first notes are long overdue.
    const QDate today = Today();
    // The later of the two dates wins. On 1 July, 90 days back is 2 April and is used; on 1
    // February it would fall in the previous year, so 1 January is used.
    const QDate start = std::max(QDate(today.year(), 1, 1), today.addDays(-90));
    db::Transaction t = company.transaction();
    for (const DemoDocument& d : kDocuments) {
        // Capped at today, since a start moved to 1 January can push an offset into the future: on
        // 1 February the invoice at offset 80 would otherwise be dated in March.
        const long long numero = writeDocument(ctx, d, std::min(today, start.addDays(d.daysAfterStart)));
        if (d.extra == DemoDocument::FirstInstalmentPaid) {
            // Ordering by instalment number makes the first row the first instalment. Its amount
            // is read back from the generated due dates, so the payment matches it to the cent
            // whatever the terms make of the total.
            const Money first = company
                                    .query(QStringLiteral("SELECT r.c_Importo FROM Scadenze s JOIN ScadRighe r ON "
                                                          "r.Esercizio = s.Esercizio AND r.Numero = s.Numero WHERE "
                                                          "s.Esercizio = 1 AND s.NumRegMag = ? ORDER BY r.NRata"),
                                           {Value(numero)})
                                    .money(QStringLiteral("c_Importo"));
            // The payment is dated 30 days after the document's offset: for the entry at offset
            // 10, that is 40 days after the start.
            collections::RipartisciPagamento(ctx, 1, numero, first, start.addDays(d.daysAfterStart + 30), 0, 0,
                                             QStringLiteral("Acconto"));
            // Comes after the payment has been spread, so that the document's state takes it into
            // account.
            documents::RipristinaStatoDocDaIncassi(ctx, 1, numero);
        } else if (d.extra == DemoDocument::Suspended) {
            // The instalments hold the due date's number, not the document's, so they are reached
            // through Scadenze by NumRegMag. All instalments of the document are flagged.
            company.execute(QStringLiteral("UPDATE ScadRighe SET flg3 = ? WHERE Esercizio = 1 AND Numero IN "
                                           "(SELECT Numero FROM Scadenze WHERE Esercizio = 1 AND NumRegMag = ?)"),
                            {Value(true), Value(numero)});
        }
    }
    // Reached only when every document has been written; an exception from any of them leaves
    // before it.
    t.commit();
}

}  // namespace velmarp
