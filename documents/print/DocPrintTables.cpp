/*
 * Copies one document into the work tables under a workstation's IDPC, then corrects the copies
 * where the stored data is not what the print needs. DocPrintQueries picks the three source views,
 * and its result is handed to FillDocPrintTables, which clears, copies and corrects inside one
 * transaction. The correcting steps update or add to rows of the work tables, so they run after
 * the copy. The payees come last because they must also reach the instalments added from the fee
 * notes.
 */
#include "print/DocPrintTables.h"

#include <QRegularExpression>

#include "ProgramHost.h"
#include "calc/Currencies.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SchemaModel.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "db/schema/SchemaTools.h"
#include "records/NoteInstalmentsOwed.h"

namespace velmarp::documents {

namespace {

// The custom view is used only when the code is well formed and the view exists; otherwise the
// standard one stands. With code "C01_", "_sp_brDocRows" loses its first four characters and
// becomes "C01_brDocRows".
DocPrintSource source(db::Connection& c, const QString& customCode, const char* standard, const char* workTable) {
    const QString name = QString::fromLatin1(standard);
    QString used = name;
    if (IsCustomCode(customCode)) {
        const QString custom = customCode + name.mid(4);  // without "_sp_"
        if (db::QueryExists(c, custom)) used = custom;
    }
    // The view name is quoted here because it goes straight into SQL. The work table's name stays
    // plain, since the catalogue is also searched by it.
    return {c.dialect().identifier(used), QString::fromLatin1(workTable)};
}

// The work table's columns (IDPC aside) that the source also has, in the
// work table's order.
QStringList sharedColumns(db::Connection& c, const DocPrintSource& s) {
    // The condition is false for every row, so the query brings back the view's field names
    // without reading the document.
    db::Recordset probe = c.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(s.query));
    const db::TableDef* table = c.catalogue() ? c.catalogue()->table(s.workTable) : nullptr;
    // A connection without a catalogue ends here too, exactly as if the table were missing from
    // it.
    if (!table) throw db::DbError(3078, QStringLiteral("Tabella %1 non trovata.").arg(s.workTable));
    QStringList columns;
    for (const db::ColumnDef& column : table->columns) {
        // The insert supplies IDPC itself, so taking it from the source as well would name the
        // column twice.
        if (column.name.compare(QStringLiteral("IDPC"), Qt::CaseInsensitive) == 0) continue;
        // A work column the source lacks is left out of the insert and keeps its default; a source
        // field with no work column is ignored. This lets a customised view have more or fewer
        // fields than the standard one.
        if (probe.hasField(column.name)) columns << column.name;
    }
    return columns;
}

void fill(db::Connection& c, const DocPrintSource& s, const QString& idpc, int esercizio, long long numero) {
    const db::Dialect& d = c.dialect();
    const QStringList columns = sharedColumns(c, s);
    // The same column list stands on both sides, so values are matched by name whatever the view's
    // own order. All four pieces are put in by one arg call, so a percent sign inside one of them
    // is not taken for a placeholder.
    c.execute(QStringLiteral("INSERT INTO %1 (IDPC, %2) SELECT %3, %2 FROM %4 WHERE Esercizio = ? AND Numero = ?")
                  .arg(s.workTable, d.identifiers(columns), d.textLiteral(idpc), s.query),
              {Value(esercizio), Value(numero)});
}

// The header keeps the withholding in the company's currency only: the
// print states it, and the net to pay, in the document's currency as the
// rest of its figures.
void fillWithholding(db::Connection& c, const QString& idpc, int esercizio, long long numero) {
    // The figures come from the stored header, not from the work table, so they do not depend on
    // which fields the view in use offers.
    const db::Recordset h = c.query(QStringLiteral("SELECT CodVal, Cambio, Totale, c_TotImpRit, c_TotRit FROM "
                                                   "MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                                    {Value(esercizio), Value(numero)});
    if (h.isEmpty()) return;
    const DocumentContext context{c};
    const QString codVal = h.text(QStringLiteral("CodVal"));
    const Decimal8 rate = h.decimal(QStringLiteral("Cambio"));
    auto inDocumentCurrency = [&](const char* column) {
        const Money amount = h.money(QString::fromLatin1(column));
        // A zero rate gives nothing to convert with, so the amount goes through as stored.
        return rate.isZero() ? amount : AmountInDocumentCurrency(context, amount, codVal, rate);
    };
    // Converted once and used twice, so the withholding printed and the net to pay agree to the
    // last digit. With Totale 1220.00 and a converted withholding of 200.00, NettoPagare is
    // 1020.00.
    const Money withholding = inDocumentCurrency("c_TotRit");
    c.execute(QStringLiteral("UPDATE zTEMP_DocPrtHead SET TotImpRit = ?, TotRit = ?, NettoPagare = ? WHERE IDPC = ? "
                             "AND Esercizio = ? AND Numero = ?"),
              {Value(inDocumentCurrency("c_TotImpRit")), Value(withholding),
               Value(h.money(QStringLiteral("Totale")) - withholding), Value(idpc), Value(esercizio), Value(numero)});
}

// A header that keeps no description of its terms prints that of the terms it names.
void fillTermsDescription(db::Connection& c, const QString& idpc, int esercizio, long long numero) {
    // The join and the empty-description test both sit in the query: a header that has its own
    // DesPag, or whose CodPag is not in the table, returns no row and is left alone. The column
    // name is quoted because DESC is an SQL keyword.
    const db::Recordset terms = c.query(
        QStringLiteral("SELECT p.%1 FROM MovMagTestata h JOIN Tabelle p ON p.Cat = 'CP' AND p.Cod = h.CodPag WHERE "
                       "h.Esercizio = ? AND h.Numero = ? AND COALESCE(h.DesPag, '') = ''")
            .arg(c.dialect().identifier(QStringLiteral("Desc"))),
        {Value(esercizio), Value(numero)});
    if (terms.isEmpty()) return;
    c.execute(QStringLiteral("UPDATE zTEMP_DocPrtHead SET DesPag = ? WHERE IDPC = ? AND Esercizio = ? AND Numero = ?"),
              {Value(db::TextOf(terms.value(0)).left(60)), Value(idpc), Value(esercizio), Value(numero)});
}

// A document whose money the due dates of the fee notes it bills ask keeps
// no instalments of its own: it prints the notes' instalments it is still
// owed, with what it is owed of each.
void fillOwedThroughNotes(db::Connection& c, const QString& idpc, int esercizio, long long numero) {
    const DocumentContext context{c};
    const std::optional<std::vector<OwedInstalment>> owed = InstalmentsOwedThroughNotes(context, esercizio, numero);
    // No value means the case does not apply and the copied instalments stand; an empty list means
    // it applies but nothing is owed, and no row is added.
    if (!owed) return;
    // The added instalments are numbered 1, 2, 3 in the order of the list, and fillPayees later
    // finds each one by this number.
    int rata = 0;
    for (const OwedInstalment& i : *owed)
        c.execute(QStringLiteral("INSERT INTO zTEMP_DocPrtScad (IDPC, Esercizio, Numero, NRata, DataScad, Importo, "
                                 "TipoPag, IDRata) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {Value(idpc), Value(esercizio), Value(numero), Value(++rata), Value(i.dataScad), Value(i.amount),
                   Value(i.tipo), Value(i.idRata)});
}

// Each instalment printed names the account it is paid into, as the e-invoice names it.
void fillPayees(db::Connection& c, const QString& idpc, int esercizio, long long numero) {
    // The pairs are gathered first and updated afterwards, so the table is not changed while it is
    // still being read. Instalments with IDRata 0 have no stored instalment to ask about and keep
    // the Appoggio they were copied with.
    std::vector<std::pair<long long, long long>> instalments;  // NRata, IDRata
    c.forEachRow(QStringLiteral("SELECT NRata, IDRata FROM zTEMP_DocPrtScad WHERE IDPC = ? AND Esercizio = ? AND "
                                "Numero = ? AND IDRata <> 0 ORDER BY NRata"),
                 {Value(idpc), Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     instalments.emplace_back(db::IntegerOf(v.value(0)), db::IntegerOf(v.value(1)));
                     return true;
                 });
    for (const auto& [rata, idRata] : instalments)
        c.execute(QStringLiteral("UPDATE zTEMP_DocPrtScad SET Appoggio = ? WHERE IDPC = ? AND Esercizio = ? AND "
                                 "Numero = ? AND NRata = ?"),
                  {Value(host::Host().InstalmentPayee(idRata).left(80)), Value(idpc), Value(esercizio), Value(numero),
                   Value(rata)});
}

}  // namespace

bool IsCustomCode(const QString& code) {
    // Both anchors and the plus sign matter: the whole code must match, so "C-01" is refused, and
    // so is an empty code, which means the standard views.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]+$"));
    return safe.match(code).hasMatch();
}

DocPrintSources DocPrintQueries(db::Connection& connection, const QString& customCode) {
    // Spaces around the code are dropped first; left in, they would fail the test and silently
    // bring back the standard views.
    const QString code = customCode.trimmed();
    // Each view is decided separately, so a company that customised only its rows still gets the
    // standard header and instalments.
    return {source(connection, code, kDocHeadsView, "zTEMP_DocPrtHead"),
            source(connection, code, kDocRowsView, "zTEMP_DocPrtRows"),
            source(connection, code, kDocInstalmentsView, "zTEMP_DocPrtScad")};
}

void FillDocPrintTables(db::Connection& connection, const DocPrintSources& sources, const QString& idpc,
                        int esercizio, long long numero) {
    db::Transaction t = connection.transaction();
    // Clearing goes by IDPC alone, so whatever document the workstation printed before is removed,
    // not just an earlier copy of this one.
    for (const DocPrintSource* s : {&sources.heads, &sources.rows, &sources.instalments})
        db::ClearWorkRows(connection, s->workTable, idpc);
    for (const DocPrintSource* s : {&sources.heads, &sources.rows, &sources.instalments})
        fill(connection, *s, idpc, esercizio, numero);
    fillWithholding(connection, idpc, esercizio, numero);
    fillTermsDescription(connection, idpc, esercizio, numero);
    fillOwedThroughNotes(connection, idpc, esercizio, numero);
    fillPayees(connection, idpc, esercizio, numero);
    // An exception in any step above leaves before this line, so a half-filled set of tables is
    // never committed.
    t.commit();
}

}  // namespace velmarp::documents
