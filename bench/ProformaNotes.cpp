/*
 * Seeds a made-up company whose size follows the given shape, and reads table rows back into
 * memory. Seeding goes from the year, document types, VAT code, service and clients to the notes
 * that use them, then sets the counter and commits. Amounts, dates and codes follow from the loop
 * counters and fixed values, so the same shape gives the same notes on either engine.
 */
#include "ProformaNotes.h"

#include <QDate>

#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "seeds/ShippedDocumentTypes.h"

namespace velmarp::bench {

// Pads to five digits but does not cut: 7 gives C00007 and 123456 gives C123456.
QString NotesClientCode(int n) { return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')); }

void SeedProformaNotes(db::Connection& c, const ProformaNotesShape& shape) {
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (1, 2026, ?, ?, 'EUR')",
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    schema::AddShippedDocumentTypes(c);
    // With no condition this reaches every document type in the table, so it has to come after the
    // shipped ones are added.
    c.execute("UPDATE TipiDoc SET FlgScadenze = ?", {Value(false)});
    c.execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('22', 'Iva 22%', ?)",
              {Value(Decimal8::fromInt(22))});
    c.execute("INSERT INTO Tabelle (Cat, Cod, memo1, flg1) VALUES ('DX', '2', 'PROF|', ?)", {Value(false)});
    c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, NoMag) VALUES ('ONO', 'Onorari', 0, ?)",
              {Value(true)});
    // Each insert must give its values in the order of the columns named here; the same goes for
    // the two inserters below.
    db::TableInserter clients(c, "TbClient", {"cmclcodcli", "cmclragsoc", "cmclcoivdf", "cmclcocopa"});
    for (int n = 1; n <= shape.clients; ++n)
        clients.insert({Value(NotesClientCode(n)), Value(QStringLiteral("Cliente %1").arg(n)), Value("22"),
                        Value("RD")});
    db::TableInserter headers(c, "MovMagTestata",
                              {"Esercizio", "Numero", "TipoDoc", "SerieDoc", "NumDoc", "DataDoc", "DataReg", "Causale",
                               "Deposito", "Stato", "TipoControparte", "Contropartita", "CodPag", "CodVal", "Cambio"});
    db::TableInserter rows(c, "MovimentiMagazzino",
                           {"Esercizio", "Numero", "NumRiga", "TipoDoc", "Stato", "Deposito", "Causale", "Articolo",
                            "Descrizione", "UM", "Quantita", "Costounitario", "PrzNetto", "CodIVA", "Aliquota", "TotImp",
                            "TotIVA", "TotRiga", "c_Prz", "c_TotImp", "c_TotIva", "c_TotRiga"});
    // Runs on across clients and serves as both the key and the document number: with three notes
    // each, the second client has notes 4 to 6.
    long long numero = 0;
    for (int n = 1; n <= shape.clients; ++n)
        for (int d = 0; d < shape.notesEach; ++d) {
            ++numero;
            // The month is 1 + d, so a client can have at most twelve notes before the date
            // becomes invalid. The day stays within 1 to 28, which every month has: client 30 gets
            // day 3, in January for the first note and in February for the second.
            headers.insert({Value(1), Value(numero), Value("PROF"), Value(""), Value(numero),
                            Value(LocalDateTime(QDate(2026, 1 + d, 1 + n % 28))), Value(LocalDateTime(QDate(2026, 1, 1))),
                            Value("VEN"), Value("000"), Value(0), Value("C"), Value(NotesClientCode(n)), Value("RD"),
                            Value("EUR"), Value(Decimal8::fromInt(1))});
            for (int r = 1; r <= shape.rowsEach; ++r) {
                // With a rowPrice of 50, row 3 has a price of 150, VAT of 33 and a total of 183.
                // The quantity is 1, so the price is also the taxable amount.
                const Decimal8 price = Decimal8::fromInt(shape.rowPrice * r);
                const Money imp = price.to<4>(Rounding::HalfUp);
                // The factor is the rate as a fraction and has to agree with the 22 written to the
                // row and to the VAT table.
                const Money iva = multiply<4>(imp, *Decimal8::parse("0.22"), Rounding::HalfUp);
                rows.insert({Value(1), Value(numero), Value(r), Value("PROF"), Value(0), Value("000"), Value("VEN"),
                             Value("ONO"), Value("Consulenza"), Value("NR"), Value(Decimal8::fromInt(1)), Value(price),
                             Value(price), Value("22"), Value(Decimal8::fromInt(22)), Value(imp), Value(iva),
                             Value(imp + iva), Value(price), Value(imp), Value(iva), Value(imp + iva)});
            }
        }
    // numero now holds the last note's number: two clients with three notes each leave it at 6 and
    // the counter gets 7. With no notes the counter gets 1.
    c.execute("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (1, 'MVMG', ?)", {Value(numero + 1)});
    t.commit();
}

// The condition enters the statement as SQL text after WHERE, so it cannot be empty, and column
// names in it must already be written as the engine expects them.
TableRows ReadTableRows(db::Connection& c, const QString& table, const QString& condition, const QString& yearColumn,
                        int intoYear) {
    TableRows t{table, {}, {}};
    // The table has to be in the catalogue, as the answer is dereferenced straight away.
    const db::TableDef& def = *c.catalogue()->table(table);
    // Without the counter column, rows inserted again are numbered by the database and do not
    // collide with the originals.
    for (const db::ColumnDef& col : def.columns)
        if (!col.autoIncrement) t.columns << col.name;
    // In key order, so that a share of the rows holds whole documents with their rows.
    QStringList key;
    // A table without a primary key leaves this empty; the ORDER BY is then dropped and the order
    // is up to the engine.
    for (const db::IndexDef& index : def.indexes)
        if (index.primary) key = index.columns;
    // The position is -1 when no year column is given or the table lacks it, and the rows then
    // keep their values. Otherwise it is also the position in each row read, because the SELECT
    // lists the same columns in the same order.
    const int year = int(t.columns.indexOf(yearColumn));
    // This form of arg() fills all four places in one pass, so a percent sign in the condition is
    // not mistaken for a place marker.
    c.forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                     .arg(c.dialect().identifiers(t.columns), c.dialect().identifier(table), condition,
                          key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + c.dialect().identifiers(key)),
                 {}, [&](const db::RowView& r) {
                     std::vector<Value> row;
                     for (int i = 0; i < r.fieldCount(); ++i) row.push_back(r.value(i));
                     if (year >= 0) row[size_t(year)] = Value(intoYear);
                     t.rows.push_back(std::move(row));
                     return true;
                 });
    return t;
}

}  // namespace velmarp::bench
