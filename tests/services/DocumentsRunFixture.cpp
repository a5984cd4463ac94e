/*
 * Builds the data for documents-run tests and drives the run itself. The constructor adds the
 * procedure, counter and second fiscal year to the billing company; `add` then writes notes
 * straight into the tables and collects their IDs. Those IDs go through `DocumentsRun` into
 * `RunDocuments`, which selects, loads and generates in that order. `RunSnapshot` turns the tables
 * into text, so states can be compared.
 */
#include "services/DocumentsRunFixture.h"

#include "calc/AmountMath.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"

namespace velmarp::test {

DocumentsRunCompany::DocumentsRunCompany(ServicesDatabase& db) : db_(db) {
    AddBillingCompany(db);
    db::Connection& c = db.connection();
    // `DocumentsRun` names this row by its code "2".
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, memo1, flg1) VALUES ('DX', '2', 'PROF|', ?)"),
              {Value(false)});
    c.execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('FATT', 2026, '', 7)"));
    // Notes default to fiscal year 1; a spec with `esercizio` = 2 lands in this one.
    c.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) "
                             "VALUES (2, 2025, ?, ?, 'EUR')"),
              {Value(QDate(2025, 1, 1)), Value(QDate(2025, 12, 31))});
}

long long DocumentsRunCompany::add(const SourceDocSpec& d) {
    db::Connection& c = db_.connection();
    // A reference into the map: a year seen for the first time starts at 0, is raised to 100, and
    // the increment is kept for the next note. Two years can therefore both hold a 100, so a
    // number identifies a note only together with its year.
    long long& next = next_[d.esercizio];
    if (next == 0) next = 100;
    const long long numero = next++;
    // The document day is the number modulo 28 plus 1, so it stays within 1 to 28: note 1 is dated
    // 2 March, note 28 is dated 1 March. A higher number can thus have an earlier date.
    const db::Recordset added = c.query(
        QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, DataReg, "
                       "Causale, Deposito, Stato, TipoControparte, Contropartita, CodDest, NrDest, CodPag, CodVal, "
                       "Cambio, Note, flgIVAIncl) VALUES (?, ?, ?, ?, ?, ?, ?, 'VEN', ?, ?, 'C', ?, ?, ?, ?, 'EUR', ?, ?, ?)") +
            c.dialect().returning({QStringLiteral("ID")}),
        {Value(d.esercizio), Value(numero), Value(d.tipoDoc), Value(d.serie), Value(d.numDoc),
         Value(LocalDateTime(QDate(2026, 3, int(d.numDoc % 28) + 1))), Value(LocalDateTime(QDate(2026, 3, 1))),
         Value(d.deposito), Value(d.stato), Value(d.client), Value(d.codDest), Value(d.nrDest), Value(d.codPag),
         Value(Decimal8::fromInt(1)), Value(d.note), Value(d.vatInclusive)});
    const long long id = added.integer(QStringLiteral("ID"));
    long long riga = 0;
    for (const SourceRowSpec& r : d.rows) {
        const Decimal8 qta = D(r.quantita.toLatin1().constData());
        const Decimal8 prz = D(r.prezzo.toLatin1().constData());
        const bool taxed = r.codIva == QLatin1String("22");
        const Money amount = multiply<4>(qta, prz, Rounding::HalfUp);
        // Only a taxed row with VAT-inclusive prices is split: 122 at 22 % gives 100 taxable.
        // Otherwise the whole amount is taxable.
        const Money imp = d.vatInclusive && taxed ? documents::TaxablePartOf(amount, D("22"), Money::places,
                                                                            documents::AmountRounding::HalfUp)
                                                  : amount;
        // With inclusive prices the VAT is the remainder (122 - 100 = 22), so both parts add up to
        // the amount exactly whatever the rounding. With net prices it is computed: 100 gives 22.
        const Money iva = !taxed ? Money()
                          : d.vatInclusive ? amount - imp
                                           : multiply<4>(imp, D("0.22"), Rounding::HalfUp);
        // Rows hang on the note by year and number, not by ID. The `c_` columns repeat the plain
        // ones because the exchange rate written above is 1.
        c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, Deposito, "
                                 "Causale, Articolo, Descrizione, UM, Quantita, Costounitario, PrzNetto, CodIVA, Aliquota, "
                                 "TotImp, TotIVA, TotRiga, c_Prz, c_TotImp, c_TotIva, c_TotRiga, Qte, Qtp) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'VEN', ?, ?, 'NR', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {Value(d.esercizio), Value(numero), Value(++riga), Value(d.tipoDoc), Value(r.stato),
                   Value(d.deposito), Value(r.articolo), Value(r.descrizione), Value(qta), Value(prz), Value(prz),
                   Value(r.codIva), Value(taxed ? D("22") : Decimal8()), Value(imp),
                   Value(iva), Value(imp + iva), Value(prz), Value(imp), Value(iva), Value(imp + iva),
                   Value(D(r.qte.toLatin1().constData())), Value(D(r.qtp.toLatin1().constData()))});
    }
    ids_.push_back(id);
    return id;
}

long long DocumentsRunCompany::numeroOf(long long id) {
    return db_.connection()
        .query(QStringLiteral("SELECT Numero FROM MovMagTestata WHERE ID = ?"), {Value(id)})
        .integer(QStringLiteral("Numero"));
}

services::ParametriGenerazione DocumentsRun(const std::vector<long long>& ids, bool grouped) {
    services::ParametriGenerazione run;
    run.procedure = QStringLiteral("2");
    run.groupByParty = grouped ? -1 : 0;
    run.generationDate = LocalDateTime(QDate(2026, 6, 30));
    run.ids = ids;
    return run;
}

services::DocumentsRunCollaborators QuietDocumentsRun() {
    services::DocumentsRunCollaborators with;
    with.progress = [](int, const QString&, double) {};
    return with;
}

services::DocumentsRunOutcome RunDocuments(ServicesDatabase& db, services::ParametriGenerazione run,
                                           const std::function<void(services::DocumentsRunInput&)>& adjust,
                                           const services::DocumentsRunCollaborators& with) {
    services::DocumentsRunInput input;
    QString refusal;
    input.sources = services::SelectSourceDocuments(db.context(), run, refusal);
    // A refusal marks the test as failed but doesn't stop the run; gtest's fatal assertions need a
    // function returning void.
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    input.lines = services::LoadSourceRows(db.context(), input.sources);
    input.generationDate = run.generationDate;
    // Comes after the date and lines are set, so a test can change either before generation. The
    // default is an empty function, which would throw if called.
    if (adjust) adjust(input);
    return services::GenerateDocuments(db.context(), input, with);
}

// The sort keys matter: SQL promises no row order without them, and equal tables could give
// different texts.
QString RunSnapshot(db::Connection& c) {
    return RowsAsText(c, {"SELECT * FROM MovMagTestata ORDER BY Esercizio, Numero",
                          "SELECT * FROM MovimentiMagazzino ORDER BY Esercizio, Numero, NumRiga",
                          "SELECT * FROM MovMagExt ORDER BY IDRec, Tipo, Codice",
                          "SELECT * FROM Contatori ORDER BY CTEsercizio, CTQuale",
                          "SELECT * FROM TblNumeri ORDER BY TipoDoc, Anno, Serie",
                          "SELECT * FROM SaldiMagazzino ORDER BY Esercizio, Deposito, CodArt"});
}

}  // namespace velmarp::test
