#include "print/DocPrintTables.h"

#include <QRegularExpression>

#include "calc/Currencies.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SchemaModel.h"
#include "db/WorkTables.h"
#include "db/schema/SchemaTools.h"

namespace velmarp::documents {

namespace {

DocPrintSource source(db::Connection& c, const QString& customCode, const char* standard, const char* workTable) {
    const QString name = QString::fromLatin1(standard);
    QString used = name;
    if (IsCustomCode(customCode)) {
        const QString custom = customCode + name.mid(4);  // without "_sp_"
        if (db::QueryExists(c, custom)) used = custom;
    }
    return {c.dialect().identifier(used), QString::fromLatin1(workTable)};
}

// The work table's columns (IDPC aside) that the source also has, in the
// work table's order.
QStringList sharedColumns(db::Connection& c, const DocPrintSource& s) {
    db::Recordset probe = c.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(s.query));
    const db::TableDef* table = c.catalogue() ? c.catalogue()->table(s.workTable) : nullptr;
    if (!table) throw db::DbError(3078, QStringLiteral("Tabella %1 non trovata.").arg(s.workTable));
    QStringList columns;
    for (const db::ColumnDef& column : table->columns) {
        if (column.name.compare(QStringLiteral("IDPC"), Qt::CaseInsensitive) == 0) continue;
        if (probe.hasField(column.name)) columns << column.name;
    }
    return columns;
}

void fill(db::Connection& c, const DocPrintSource& s, const QString& idpc, int esercizio, long long numero) {
    const db::Dialect& d = c.dialect();
    const QStringList columns = sharedColumns(c, s);
    c.execute(QStringLiteral("INSERT INTO %1 (IDPC, %2) SELECT %3, %2 FROM %4 WHERE Esercizio = ? AND Numero = ?")
                  .arg(s.workTable, d.identifiers(columns), d.textLiteral(idpc), s.query),
              {Value(esercizio), Value(numero)});
}

// The header keeps the withholding in the company's currency only: the
// print states it, and the net to pay, in the document's currency as the
// rest of its figures.
void fillWithholding(db::Connection& c, const QString& idpc, int esercizio, long long numero) {
    const db::Recordset h = c.query(QStringLiteral("SELECT CodVal, Cambio, Totale, c_TotImpRit, c_TotRit FROM "
                                                   "MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                                    {Value(esercizio), Value(numero)});
    if (h.isEmpty()) return;
    const DocumentContext context{c};
    const QString codVal = h.text(QStringLiteral("CodVal"));
    const Decimal8 rate = h.decimal(QStringLiteral("Cambio"));
    auto inDocumentCurrency = [&](const char* column) {
        const Money amount = h.money(QString::fromLatin1(column));
        return rate.isZero() ? amount : AmountInDocumentCurrency(context, amount, codVal, rate);
    };
    const Money withholding = inDocumentCurrency("c_TotRit");
    c.execute(QStringLiteral("UPDATE zTEMP_DocPrtHead SET TotImpRit = ?, TotRit = ?, NettoPagare = ? WHERE IDPC = ? "
                             "AND Esercizio = ? AND Numero = ?"),
              {Value(inDocumentCurrency("c_TotImpRit")), Value(withholding),
               Value(h.money(QStringLiteral("Totale")) - withholding), Value(idpc), Value(esercizio), Value(numero)});
}

}  // namespace

bool IsCustomCode(const QString& code) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]+$"));
    return safe.match(code).hasMatch();
}

DocPrintSources DocPrintQueries(db::Connection& connection, const QString& customCode) {
    const QString code = customCode.trimmed();
    return {source(connection, code, kDocHeadsView, "zTEMP_DocPrtHead"),
            source(connection, code, kDocRowsView, "zTEMP_DocPrtRows"),
            source(connection, code, kDocInstalmentsView, "zTEMP_DocPrtScad")};
}

void FillDocPrintTables(db::Connection& connection, const DocPrintSources& sources, const QString& idpc,
                        int esercizio, long long numero) {
    db::Transaction t = connection.transaction();
    for (const DocPrintSource* s : {&sources.heads, &sources.rows, &sources.instalments})
        db::ClearWorkRows(connection, s->workTable, idpc);
    for (const DocPrintSource* s : {&sources.heads, &sources.rows, &sources.instalments})
        fill(connection, *s, idpc, esercizio, numero);
    fillWithholding(connection, idpc, esercizio, numero);
    t.commit();
}

}  // namespace velmarp::documents
