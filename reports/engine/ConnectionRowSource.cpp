/*
 * Builds one SELECT from a data request, runs it and returns the rows together with the part of
 * the filter that SQL did not take over. Only comparisons of a field with a plain text move into
 * the WHERE clause; values travel as parameters and names pass through the dialect. The rest comes
 * back as remainingFilter, which the caller still has to apply to the rows.
 */
#include "engine/ConnectionRowSource.h"

#include "db/DbError.h"
#include "db/RowView.h"
#include "engine/ReportError.h"

namespace velmarp::reports {
namespace {

// The text a formula or literal stands for, when it is a plain text literal.
std::optional<QString> textLiteral(const ExprPtr& e, const QHash<QString, ExprPtr>* formulas, int depth = 0) {
    // The depth limit ends the search when formulas refer to each other in a circle. A formula
    // that leads through a second one to "X" gives X at depth 2.
    if (!e || depth > 16) return std::nullopt;
    if (e->kind == ExprKind::Literal && e->literal.kind() == Value::Kind::Text) return e->literal.toText();
    if (e->kind == ExprKind::FormulaRef && formulas) {
        const auto it = formulas->constFind(e->name);
        if (it != formulas->constEnd()) return textLiteral(it.value(), formulas, depth + 1);
    }
    return std::nullopt;
}

// Splits the selection at its top-level "and"s.
void conjuncts(const ExprPtr& e, std::vector<ExprPtr>& out) {
    // "(a and b) and c" gives a, b, c in that order. An "or" stays whole as one part, since
    // neither side has to hold alone.
    if (e->kind == ExprKind::Binary && e->op == Operator::And) {
        conjuncts(e->args[0], out);
        conjuncts(e->args[1], out);
    } else {
        out.push_back(e);
    }
}

// Joins the parts again from the left: a, b, c become "(a and b) and c". An empty list gives null,
// meaning that nothing is left to test.
ExprPtr andOf(const std::vector<ExprPtr>& parts) {
    ExprPtr out;
    for (const auto& p : parts) {
        if (!out) { out = p; continue; }
        Expr e;
        e.kind = ExprKind::Binary;
        e.op = Operator::And;
        e.args = {out, p};
        out = std::make_shared<const Expr>(std::move(e));
    }
    return out;
}

}  // namespace

bool ConnectionRowSource::hasColumn(const QString& table, const QString& column) {
    try {
        // When the catalogue knows the table its answer is final; otherwise the connection is
        // asked for the columns. A database error counts as "no such column".
        if (const auto* cat = connection_.catalogue(); cat && cat->table(table))
            return cat->column(table, column) != nullptr;
        for (const auto& c : connection_.columns(table))
            if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    } catch (const db::DbError&) {
    }
    return false;
}

FetchResult ConnectionRowSource::fetch(const DataRequest& request) {
    if (request.tables.empty()) throw ReportError(kDataSource, QStringLiteral("Il modello non indica tabelle"));
    const db::Dialect& d = connection_.dialect();
    // Turns a table and field into a qualified name. Tables are matched by refName, ignoring case,
    // and a name outside the request stops the fetch.
    auto ref = [&](const QString& table, const QString& field) {
        const DataTable* t = nullptr;
        for (const auto& dt : request.tables)
            if (dt.refName().compare(table, Qt::CaseInsensitive) == 0) t = &dt;
        if (!t) throw ReportError(kDataSource, QStringLiteral("Tabella sconosciuta %1").arg(table));
        return d.identifier(t->refName()) + QLatin1Char('.') + d.identifier(field);
    };

    QStringList columns;
    // Columns are named by position, c0, c1 and so on, so that equal field names from two tables
    // do not clash.
    for (size_t i = 0; i < request.fields.size(); ++i)
        columns << ref(request.fields[i].table, request.fields[i].field) + QStringLiteral(" AS c%1").arg(i);
    // With no fields requested, SELECT 1 still brings one empty entry per row, so the number of
    // rows is kept.
    QString sql = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("1") : columns.join(QStringLiteral(", ")));
    const DataTable& main = request.tables[0];
    sql += QStringLiteral(" FROM ") + d.identifier(main.name) + QLatin1Char(' ') + d.identifier(main.refName());
    for (size_t j = 1; j < request.tables.size(); ++j) {
        const DataTable& t = request.tables[j];
        sql += (t.join == JoinKind::Left ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" INNER JOIN ")) +
               d.identifier(t.name) + QLatin1Char(' ') + d.identifier(t.refName()) + QStringLiteral(" ON ");
        QStringList on;
        for (const auto& c : t.on) on << ref(t.refName(), c.field) + QStringLiteral(" = ") + ref(c.otherTable, c.otherField);
        // A join without conditions pairs every row with every row.
        sql += on.isEmpty() ? QStringLiteral("1 = 1") : on.join(QStringLiteral(" AND "));
    }

    QStringList where;
    std::vector<Value> params;
    for (const auto& [field, value] : request.equal) {
        // In SQL "= NULL" is never true, so a null or empty value has to become IS NULL and adds
        // no parameter.
        if (value.isNull() || value.isEmpty()) {
            where << ref(field.table, field.field) + QStringLiteral(" IS NULL");
        } else {
            where << ref(field.table, field.field) + QStringLiteral(" = ?");
            // Parameters must be added in the order of their question marks: first these values,
            // then the texts from the filter below.
            params.push_back(value);
        }
    }
    std::vector<ExprPtr> rest;
    if (request.filter) {
        std::vector<ExprPtr> parts;
        conjuncts(request.filter, parts);
        for (const auto& p : parts) {
            // The field must stand on the left. From {C.City} = "Roma" and {C.Total} > 5, the
            // first part becomes a condition with the parameter Roma, and the second goes to rest.
            if (p->kind == ExprKind::Binary && p->op == Operator::Equal && p->args[0]->kind == ExprKind::Field) {
                if (auto text = textLiteral(p->args[1], request.formulas)) {
                    where << ref(p->args[0]->table, p->args[0]->name) + QStringLiteral(" = ?");
                    params.push_back(Value(*text));
                    continue;
                }
            }
            rest.push_back(p);
        }
    }
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // A stated order, the main table's key last, so that equal rows always come alike;
    // the engine orders again with its own comparison.
    QStringList order;
    for (const auto& k : request.order)
        order << ref(k.field.table, k.field.field) + (k.descending ? QStringLiteral(" DESC") : QString());
    try {
        // If the key cannot be read the print goes on, only without this tie-breaker.
        for (const QString& key : connection_.primaryKey(main.name)) order << ref(main.refName(), key);
    } catch (const db::DbError&) {
    }
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    // Stored before the statement runs, so it is there after a failure too.
    lastSql_ = sql;

    FetchResult out;
    out.rows = RowSet(request.fields);
    const int n = int(request.fields.size());
    try {
        connection_.forEachRow(sql, params, [&](const db::RowView& row) {
            std::vector<Value> values;
            values.reserve(size_t(n));
            // Column i of the row belongs to request.fields[i], the same order RowSet was given.
            for (int i = 0; i < n; ++i) values.push_back(row.isNull(i) ? Value::null() : row.value(i));
            out.rows.rows().push_back(std::move(values));
            return true;
        });
    } catch (const db::DbError& e) {
        throw ReportError(kDataSource, QStringLiteral("Lettura dei dati della stampa non riuscita: %1").arg(e.description()));
    }
    out.remainingFilter = andOf(rest);
    return out;
}

}  // namespace velmarp::reports
