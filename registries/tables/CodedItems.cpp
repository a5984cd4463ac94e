/*
 * Builds the statements that read, list, save and delete one item of a coded category, whichever
 * of the two table layouts holds it. The helpers condition and keyOf hide the difference: one
 * gives the WHERE text, the other its parameters. Opening, saving and deleting normalise the code
 * first, so " ab " and "AB" reach the same row. Both forms of SaveCodedItem end in the one taking
 * a fill callback, which finds or adds the row, lets the caller write its columns and then sets
 * the ones that must not be left to the caller.
 */
#include "tables/CodedItems.h"

#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/RecordPrimitives.h"
#include "engine/FormulaLiteral.h"

namespace velmarp::registries {

namespace {

// The placeholders here must match the values of keyOf in number and order: one for a dedicated
// table, category then code for Tabelle.
QString condition(db::Connection& c, const CodedCategory& category) {
    const db::Dialect& d = c.dialect();
    if (category.dedicated()) return d.identifier(category.keyColumn) + QStringLiteral(" = ?");
    return QStringLiteral("Cat = ? AND Cod = ?");
}

std::vector<Value> keyOf(const CodedCategory& category, const QString& code) {
    if (category.dedicated()) return {Value(code)};
    return {Value(category.code.toUpper()), Value(code)};
}

QString normalised(const QString& code) { return code.trimmed().toUpper(); }

}  // namespace

db::Recordset OpenCodedItem(db::Connection& c, const CodedCategory& category, const QString& code) {
    return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2")
                       .arg(c.dialect().identifier(category.table), condition(c, category)),
                   keyOf(category, normalised(code)));
}

std::optional<ItemValues> ReadCodedItem(db::Connection& c, const CodedCategory& category, const QString& code) {
    const db::Recordset rs = OpenCodedItem(c, category, code);
    if (rs.isEmpty()) return std::nullopt;
    ItemValues values;
    // ItemValues lowers the column names, so callers may look them up in whatever case they like.
    for (int i = 0; i < rs.fieldCount(); ++i) values.insert(rs.field(i).name, rs.value(i));
    return values;
}

QStringList CodedItemCodes(db::Connection& c, const CodedCategory& category) {
    const db::Dialect& d = c.dialect();
    const QString key = d.identifier(category.keyColumn);
    // Tabelle mixes the items of several categories, so its list is filtered by Cat; a dedicated
    // table holds one category and needs no parameter.
    const QString sql = category.dedicated()
                            ? QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, d.identifier(category.table))
                            : QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = ? ORDER BY Cod");
    QStringList codes;
    c.forEachRow(sql, category.dedicated() ? std::vector<Value>{} : std::vector<Value>{Value(category.code)},
                 [&](const db::RowView& row) {
                     codes << row.value(0).toText();
                     return true;
                 });
    return codes;
}

bool SaveCodedItem(db::Connection& c, const CodedCategory& category, const QString& code, const QString& description,
                   const ItemValues& values, const QString& userName) {
    return SaveCodedItem(
        c, category, code, description,
        [&](db::Recordset& row) {
            // The key column is left out because the other overload sets it itself, in normalised
            // form; a key read earlier and passed back in `values` therefore cannot rename the
            // row. The comparison ignores case since these names are lower-case.
            for (auto it = values.columns().cbegin(); it != values.columns().cend(); ++it)
                if (it.key().compare(category.keyColumn, Qt::CaseInsensitive) != 0) row.setValue(it.key(), it.value());
        },
        userName);
}

bool SaveCodedItem(db::Connection& c, const CodedCategory& category, const QString& code, const QString& description,
                   const ItemFill& fill, const QString& userName) {
    const QString key = normalised(code);
    return db::RunOperation(c, QStringLiteral("Salvataggio tabella"), [&] {
        // The same condition finds the row to change or shows that there is none, so an existing
        // code is updated and not added twice. The key columns are written only for a new row.
        db::Recordset row = c.openForEdit(category.table, condition(c, category), keyOf(category, key));
        if (row.isEmpty()) {
            row.addNew();
            if (!category.dedicated()) row.setValue(QStringLiteral("Cat"), Value(category.code.toUpper()));
            row.setValue(category.keyColumn, Value(key));
        } else {
            row.moveFirst();
            row.edit();
        }
        // Runs after the keys are set and before the description, so a description written by
        // `fill` is replaced by the parameter. An empty callback is allowed.
        if (fill) fill(row);
        row.setValue(category.descColumn, Value(description));
        // Must follow `fill`, which may just have changed Decimali: 2 stored there gives
        // "#,##0.00", and a value that is no integer counts as 0 and gives "#,##0".
        if (category.code.compare(QLatin1String("VA"), Qt::CaseInsensitive) == 0)
            row.setValue(QStringLiteral("Formato"),
                         Value(CurrencyFormat(int(row.value(QStringLiteral("Decimali")).tryInt().value_or(0)))));
        if (!category.dedicated()) db::StampRecord(row, userName);
        row.update();
    });
}

bool DeleteCodedItem(db::Connection& c, const CodedCategory& category, const QString& code) {
    // Deleting a code that does not exist matches no row. The protection of certain currencies is
    // not applied here, so the caller has to ask MayDeleteCodedItem first.
    return db::RunOperation(c, QStringLiteral("Eliminazione tabella"), [&] {
        c.execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                      .arg(c.dialect().identifier(category.table), condition(c, category)),
                  keyOf(category, normalised(code)));
    });
}

QStringList CodedTablePrintFormulas(const QString& userName, const QString& companyName) {
    return {reports::FormulaAssignment(QStringLiteral("IDUser"), Value(userName)),
            reports::FormulaAssignment(QStringLiteral("AZI_RagSoc"), Value(companyName)),
            reports::FormulaAssignment(QStringLiteral("AZI_Indirizzo1"), Value(QString())),
            reports::FormulaAssignment(QStringLiteral("AZI_Indirizzo2"), Value(QString()))};
}

}  // namespace velmarp::registries
