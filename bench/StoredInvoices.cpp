/*
 * Fills a database with a company, one client and `count` invoices of three rows each, and has the
 * totals of each invoice calculated by the documents engine. It all happens in one transaction on
 * the context's connection, and the calculation is given that same context while the transaction
 * is open.
 */
#include "StoredInvoices.h"

#include <QDate>

#include "calc/StoredDocumentCalc.h"
#include "db/Connection.h"
#include "seeds/ShippedDocumentTypes.h"
#include "seeds/ShippedVatCodes.h"

namespace velmarp::bench {

void FillStoredInvoices(const documents::DocumentContext& context, int count) {
    db::Connection& c = context.connection;
    db::Transaction t = c.transaction();
    schema::AddShippedVatCodes(c, {"22"});
    schema::AddShippedDocumentTypes(c);
    // Some of the company table's column names contain a space or a hyphen, so they have to be
    // quoted, in the way of the engine in use.
    const db::Dialect& d = c.dialect();
    c.execute("INSERT INTO Ditta (DtCodice_Ditta, DtDenominazione, Nazione, " + d.identifier("dtcodice fiscale") + ", " +
              d.identifier("dtpartita iva") + ", " + d.identifier("dte-mail") +
              ", RegimeFiscale, DtIndirizzo, DtCap, DtCitta, Prov) VALUES ('01', 'Studio Bianchi', 'IT', "
              "'01234567897', '01234567897', 'studio@example.it', 'RF01', 'Corso Italia 8', '20122', 'Milano', 'MI')");
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (1, 2026, ?, ?, 'EUR')",
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcap, cmclcitta, cmclcodprov, "
              "cmclcodnaz, cmclpiva, CodUfficioPA, cmclemail) VALUES ('C1', 'Rossi Srl', 'Via Roma 1', '00100', "
              "'Roma', 'RM', 'IT', '09876543217', 'ABC1234', 'rossi@example.it')");
    // n is both the key and the document number, so the invoices run from 1 to `count`; with 0
    // only the company, its tables and the client are written.
    for (int n = 1; n <= count; ++n) {
        c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, DataReg, CodVal, Cambio, "
                  "Causale, TipoControparte, Contropartita) VALUES (1, ?, 'FATT', ?, ?, ?, 'EUR', ?, 'VEN', 'C', 'C1')",
                  {Value(n), Value(n), Value(QDate(2026, 3, 2)), Value(QDate(2026, 3, 2)), Value(Decimal8::fromInt(1))});
        for (int r = 1; r <= 3; ++r) {
            // The remainder varies the amounts from one invoice to the next and repeats every
            // seven: invoice 10 adds 3, so its rows are 103, 203 and 303, together 609.
            const Money taxable = Money::fromInt(100 * r + n % 7);
            // With a quantity of 1 the unit cost equals the taxable amount; going to eight
            // decimals only adds zeros.
            c.execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Descrizione, Quantita, Costounitario, "
                      "CodIVA, Aliquota, TotImp, TotRiga) VALUES (1, ?, ?, 'Consulenza', ?, ?, '22', ?, ?, ?)",
                      {Value(n), Value(r), Value(Decimal8::fromInt(1)), Value(taxable.to<8>(Rounding::HalfUp)),
                       Value(Decimal8::fromInt(22)), Value(taxable), Value(taxable)});
        }
        Money total;
        // Comes after the row loop, so that all three rows are stored when the totals are worked
        // out.
        documents::RecalcDocTotals(context, 1, n, total);
    }
    t.commit();
}

}  // namespace velmarp::bench
