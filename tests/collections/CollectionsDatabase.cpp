/*
 * Builds a small company database for the due-date tests and fills it through plain inserts. The
 * constructor creates the tables and the base data; a test then adds terms, currencies or plan
 * rows, which must be there before a document that uses them is stored or scheduled. Storing a
 * document writes raw rows first and lets the documents core compute their amounts and the totals,
 * so that generation starts from computed figures. Two readers turn the resulting due dates back
 * into text lines and a registration number for comparison.
 */
#include "collections/CollectionsDatabase.h"

#include "Catalogues.h"
#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "lookups/WithholdingCodes.h"
#include "seeds/PaymentSeeds.h"

namespace velmarp::test {

// context_ takes its connection from database_, which the class declares first and so builds
// first. The tables have to be created before the inserts below, and the euro before any document,
// since storing one asks for its currency's format.
CollectionsDatabase::CollectionsDatabase(db::Engine engine)
    : database_(engine), context_{database_.connection(), QStringLiteral("mario"), QStringLiteral("PC1")} {
    db::Connection& c = connection();
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    c.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) "
                             "VALUES (1, 2026, ?, ?, 'EUR')"),
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    c.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta, DtContoClienti) VALUES ('DEMO', '1501')"));
    // Both document types carry FlgScadenze, so invoices and credit notes alike can be given due
    // dates.
    c.execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, Categoria, FlgScadenze) VALUES "
                             "('FATT', 'Fattura', 'FA', ?), ('NC', 'Nota di credito', 'NC', ?)"),
              {Value(true), Value(true)});
    addCurrency(QStringLiteral("EUR"), QStringLiteral("#,##0.00"), "1936.27", "1");
    schema::SeedPaymentTerms(c);
}

// Terms are rows of the general table Tabelle under category 'CP', so the values must follow the
// column list exactly; plan comes last because flg1 does. sng3 is derived: 1 when fixedDate is a
// valid date, otherwise 0.
void CollectionsDatabase::addTerms(const TermsRow& t) {
    connection().execute(
        QStringLiteral(
            "INSERT INTO Tabelle (Cat, Cod, str1, Lng1, Lng2, Lng3, flg2, flg3, dbl1, sng1, sng2, sng3, dt1, "
            "flg1) VALUES ('CP', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {Value(t.code), Value(t.type), Value(t.instalments), Value(t.start), Value(t.apart), Value(t.monthEnd),
         Value(t.vatOnFirst), Value(Decimal8::fromInt(t.postpone)), Value(Decimal8::fromInt(t.august)),
         Value(Decimal8::fromInt(t.december)), Value(Decimal8::fromInt(t.fixedDate.isValid() ? 1 : 0)),
         Value(t.fixedDate), Value(t.plan)});
}

// The code doubles as description. Both rates go through D(), which dereferences the parsed
// result, so the texts must be valid decimals.
void CollectionsDatabase::addCurrency(const QString& code, const QString& format, const char* cambio,
                                      const char* cambioEur) {
    connection().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {Value(code), Value(code), Value(D(cambio)), Value(D(cambioEur)), Value(format)});
}

void CollectionsDatabase::addPlanRow(long long plan, int row, const QDate& date, const char* amount, bool collected) {
    connection().execute(
        QStringLiteral("INSERT INTO PianiPagamento (Numero, Riga, TipoPag, DataScad, Importo, Incassato) "
                       "VALUES (?, ?, 'RB', ?, ?, ?)"),
        {Value(plan), Value(row), Value(date), Value(M(amount)), Value(collected)});
}

// Rows must be stored before they are recalculated, and recalculated before the totals are taken.
// The document always lands in fiscal year 1, with its number also as NumDoc and its date also as
// registration date.
void CollectionsDatabase::storeDocument(const StoredDoc& doc) {
    db::Connection& c = connection();
    c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, DataReg, CodPag, "
                             "PianoPag, CodVal, Cambio, TipoControparte, Contropartita, CodBanca, CauCont) "
                             "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'FV')"),
              {Value(doc.numero), Value(doc.tipoDoc), Value(doc.numero), Value(doc.date), Value(doc.date),
               Value(doc.codPag), Value(doc.plan), Value(doc.currency), Value(D(doc.cambio)), Value(doc.partyType),
               Value(doc.party), Value(doc.bank)});
    long long n = 0;
    // Rows are numbered from 1 in list order. The VAT rate text serves as both code and rate, "22"
    // and 22, and the withholding code RA is set only when that rate is not zero.
    for (const DocRow& r : doc.rows)
        c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Quantita, Costounitario, "
                                 "CodIVA, Aliquota, CodRit, AliqRit) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {Value(doc.numero), Value(++n), Value(D(r.qta)), Value(D(r.prezzo)), Value(r.vatRate),
                   Value(D(r.vatRate)), Value(D(r.withholdingRate).isZero() ? "" : "RA"), Value(D(r.withholdingRate))});
    const int decimals = documents::GetCurrencyFormat(context_, QString::fromLatin1(doc.currency)).decimals;
    db::Recordset rows =
        c.openForEdit(QStringLiteral("MovimentiMagazzino"), QStringLiteral("Numero = ?"), {Value(doc.numero)});
    documents::WithholdingCodes codes(c);
    // RecalcDocRiga works on the current record, and update() stores it before the cursor moves on
    // to the next row.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        documents::RecalcDocRiga(rows, D(doc.cambio), decimals, codes);
        rows.update();
    }
    Money total;
    // ADD_FAILURE marks the test as failed but lets it run on; the computed total itself is not
    // needed here.
    if (documents::RecalcDocTotals(context_, 1, doc.numero, total) != 0) ADD_FAILURE() << "document totals failed";
}

std::vector<std::string> CollectionsDatabase::instalments(long long numRegMag, int esercizio) {
    // A split instalment has several rows with the same NRata, so IDRec settles their order and
    // the list can be compared directly.
    db::Recordset rs = connection().query(
        QStringLiteral("SELECT r.NRata, r.Tipo, r.DataScad, r.Importo, r.c_Importo, r.Pagato, r.c_Pagato, r.flg1 "
                       "FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
                       "WHERE s.Esercizio = ? AND s.NumRegMag = ? ORDER BY r.NRata, r.IDRec"),
        {Value(esercizio), Value(numRegMag)});
    std::vector<std::string> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        std::string line = std::to_string(rs.integer("NRata")) + ' ' + rs.text("Tipo").toStdString() + ' ' +
                           rs.dateTime("DataScad").date().toString(Qt::ISODate).toStdString() + ' ' +
                           rs.money("Importo").toString() + ' ' + rs.money("c_Importo").toString();
        // A payment in either currency is enough to add the paid part, and both sums are then
        // shown.
        if (!rs.money("Pagato").isZero() || !rs.money("c_Pagato").isZero())
            line += " paid " + rs.money("Pagato").toString() + '/' + rs.money("c_Pagato").toString();
        if (rs.boolean("flg1")) line += " settled";
        out.push_back(line);
    }
    return out;
}

long long CollectionsDatabase::registration(long long numRegMag, int esercizio) {
    // With several registrations for one document the lowest number is returned.
    db::Recordset rs = connection().query(
        QStringLiteral("SELECT Numero FROM Scadenze WHERE Esercizio = ? AND NumRegMag = ? ORDER BY Numero"),
        {Value(esercizio), Value(numRegMag)});
    return rs.isEmpty() ? 0 : rs.integer("Numero");
}

}  // namespace velmarp::test
