/*
 * Writes all the filters of a grid as one text, either as SQL or in a formula language with names
 * in braces. FiltersText walks the filters, finds the grid column of each and asks a Writer for
 * the column name and the condition. The condition calls back into ValueText where a value has to
 * follow the column's type, and ValueText returns to the Writer for the spelling. The type rules
 * are therefore shared, and SqlWriter and FormulaWriter differ in syntax only.
 */
#include "grid/GridFilterText.h"

#include <functional>

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/LookupConnection.h"
#include "db/SchemaModel.h"
#include "grid/DataGrid.h"
#include "grid/QueryRows.h"

namespace velmarp {

namespace {

// Writes values and column references in one of the two languages.
struct Writer {
    virtual ~Writer() = default;
    // The column of a filter: its grid column when the grid has one.
    virtual QString column(const GridColumn* col, const QString& key) const = 0;
    // A number `n` read from `v`, compared with a column whose data type code is `fieldType` (0: unknown).
    virtual QString number(const Value& v, const Decimal8& n, int fieldType) const = 0;
    virtual QString boolean(bool b) const = 0;
    virtual QString date(const QDateTime& dt) const = 0;
    virtual QString text(const QString& t) const = 0;
    virtual QString null() const = 0;
    // `op` comes separately because FilterOperatorOf may read it from the filter's name, so
    // implementations must go by it and not by f.op. `value` writes a value according to the
    // column's type.
    virtual QString condition(const GridFilter& f, int op, const QString& column,
                              const std::function<QString(const Value&)>& value) const = 0;
};

// The items of an in-list filter, a leading and a trailing comma dropped.
QStringList ListItems(const GridFilter& f) {
    QStringList items;
    for (const QString& item : f.list) items << item.trimmed();
    // One blank is dropped at each end, and blanks in between stay: the list "", "A", "", "B", ""
    // becomes "A", "", "B".
    if (!items.isEmpty() && items.front().isEmpty()) items.removeFirst();
    if (!items.isEmpty() && items.back().isEmpty()) items.removeLast();
    return items;
}

QString ValueText(const Writer& w, const Value& v, int valueType, int fieldType) {
    // In number, boolean and date columns a blank value becomes the writer's null, as does a
    // number or date that does not read. A blank in any other column becomes an empty text
    // instead.
    if (IsGridNumberType(valueType)) {
        const auto d = v.isBlank() ? std::nullopt : v.tryDecimal();
        return d ? w.number(v, *d, fieldType) : w.null();
    }
    if (valueType == GridType::Boolean) return v.isBlank() ? w.null() : w.boolean(v.toBool());
    if (valueType == GridType::Date) {
        const auto dt = v.isBlank() ? std::nullopt : v.tryDateTime();
        return dt && dt->isValid() ? w.date(*dt) : w.null();
    }
    return w.text(v.isBlank() ? QString() : v.toText());
}

struct SqlWriter : Writer {
    explicit SqlWriter(const db::Dialect& d) : dialect(d) {}
    // Held by reference, so the dialect must outlive the writer. The callers below build the
    // writer as a temporary that lasts just for the FiltersText call.
    const db::Dialect& dialect;

    QString column(const GridColumn* col, const QString& key) const override {
        // The data field name is preferred; the key, passed in lower case, serves when the grid
        // has no such column or the column names no field.
        return dialect.identifier(col && !col->dbField.isEmpty() ? col->dbField : key);
    }
    // Compared as the column stores it: amounts in ten-thousandths, other
    // non-whole numbers in units of 1e-8, whole numbers as they are. Without
    // the column's type, the value's own kind tells.
    QString number(const Value& v, const Decimal8& n, int fieldType) const override {
        std::optional<db::StorageKind> storage = fieldType != 0 ? db::StorageOf(fieldType) : std::nullopt;
        // An empty optional is unequal to all three kinds, so an unknown type code enters this
        // branch too, along with storage kinds that are not numeric.
        if (storage != db::StorageKind::Integer && storage != db::StorageKind::Money &&
            storage != db::StorageKind::Decimal8)
            storage = v.kind() == Value::Kind::Money ? db::StorageKind::Money
                      : v.kind() == Value::Kind::Int ? db::StorageKind::Integer
                                                     : db::StorageKind::Decimal8;
        switch (*storage) {
        case db::StorageKind::Money: {
            // A number that cannot be turned into an amount is written as NULL.
            const auto m = Value(n).tryMoney();
            return m ? dialect.moneyLiteral(*m) : null();
        }
        case db::StorageKind::Integer:
            // units() counts in steps of 1/scale, so a zero remainder means a whole number. At
            // 1e-8 a unit, 3 is 300000000 units and is written as the integer 3, while 2.5 leaves
            // 50000000 and is written in decimal form, keeping its fraction in the comparison.
            if (n.units() % Decimal8::scale == 0) return dialect.integerLiteral(n.units() / Decimal8::scale);
            return QString::fromStdString(n.toString());
        default: return dialect.decimalLiteral(n);
        }
    }
    QString boolean(bool b) const override { return dialect.boolLiteral(b); }
    QString date(const QDateTime& dt) const override {
        // A time of exactly midnight is taken as a date without a time.
        return dt.time() == QTime(0, 0) ? dialect.dateLiteral(dt.date()) : dialect.dateTimeLiteral(dt);
    }
    QString text(const QString& t) const override { return dialect.textLiteral(t); }
    QString null() const override { return QStringLiteral("NULL"); }

    QString condition(const GridFilter& f, int op, const QString& col,
                      const std::function<QString(const Value&)>& value) const override {
        // FilterOperatorText reads the operator from the filter itself, so it gets a copy holding
        // the operator in force. The copy also carries include, which decides between IN and NOT
        // IN.
        GridFilter shown = f;
        shown.op = op;
        const QString opText = FilterOperatorText(shown);
        switch (op) {
        case FilterOp::Between: return col + QLatin1Char(' ') + opText + value(f.first) + QStringLiteral(" AND ") + value(f.second);
        case FilterOp::Contains:
        case FilterOp::NotContains: {
            // The typed text matches itself: its own % and _ are escaped.
            const QString like =
                dialect.like(col, f.first.isBlank() ? QString() : f.first.toText(), db::LikeMatch::Contains);
            return op == FilterOp::Contains ? like : QStringLiteral("NOT ") + like;
        }
        case FilterOp::InList: {
            QStringList items;
            for (const QString& item : ListItems(f)) items << value(Value(item));
            return col + QLatin1Char(' ') + opText + items.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        default: return col + QLatin1Char(' ') + opText + value(f.first);
        }
    }
};

struct FormulaWriter : Writer {
    explicit FormulaWriter(QString t) : table(std::move(t)) {}
    QString table;

    QString column(const GridColumn*, const QString& key) const override {
        // With table "orders" and key "total" this gives {orders.total}, and without a table
        // {total}. The grid column is not consulted, so a differing dbField has no effect here.
        return QLatin1Char('{') + (table.isEmpty() ? key : table + QLatin1Char('.') + key) + QLatin1Char('}');
    }
    QString number(const Value&, const Decimal8& n, int) const override {
        const QString t = QString::fromStdString(n.toString());
        // A negative number goes in parentheses, as in "= (-5)", which keeps its sign apart from
        // the operator before it.
        return n.isNegative() ? QLatin1Char('(') + t + QLatin1Char(')') : t;
    }
    QString boolean(bool b) const override { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
    QString date(const QDateTime& dt) const override {
        const QString format = dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        return QLatin1Char('#') + dt.toString(format) + QLatin1Char('#');
    }
    QString text(const QString& t) const override { return FormulaQuoted(t); }
    QString null() const override { return QStringLiteral("\"\""); }

    QString condition(const GridFilter& f, int op, const QString& col,
                      const std::function<QString(const Value&)>& value) const override {
        switch (op) {
        case FilterOp::Less: return col + QStringLiteral(" < ") + value(f.first);
        case FilterOp::LessEqual: return col + QStringLiteral(" <= ") + value(f.first);
        case FilterOp::Greater: return col + QStringLiteral(" > ") + value(f.first);
        case FilterOp::GreaterEqual: return col + QStringLiteral(" >= ") + value(f.first);
        case FilterOp::NotEqual: return col + QStringLiteral(" <> ") + value(f.first);
        case FilterOp::Between:
            // The range is spelled as two comparisons, both bounds included, so the column name
            // appears twice.
            return col + QStringLiteral(" >= ") + value(f.first) + QStringLiteral(" and ") + col + QStringLiteral(" <= ") +
                   value(f.second);
        case FilterOp::Contains:
        case FilterOp::NotContains:
            // InStr gives the position of the match and 0 for none, hence "> 0" for contains and
            // "= 0" for its negation. Upper-casing both sides makes the search ignore case. The
            // search text goes through text() and not value(), so it stays a quoted string even on
            // a number or date column.
            return QStringLiteral("InStr(UpperCase(ToText(%1)), UpperCase(%2)) %3 0")
                .arg(col, text(f.first.isBlank() ? QString() : f.first.toText()),
                     op == FilterOp::Contains ? QStringLiteral(">") : QStringLiteral("="));
        case FilterOp::InList: {
            QStringList items;
            for (const QString& item : ListItems(f)) items << col + QStringLiteral(" = ") + value(Value(item));
            // The list becomes a chain of equalities joined by "or". An empty one becomes FALSE,
            // so an including filter matches nothing and "not (FALSE)" matches everything. The
            // parentheses make "not" cover the whole chain.
            const QString any = items.isEmpty() ? QStringLiteral("FALSE") : items.join(QStringLiteral(" or "));
            return f.include ? any : QStringLiteral("not (") + any + QLatin1Char(')');
        }
        default: return col + QStringLiteral(" = ") + value(f.first);
        }
    }
};

QString FiltersText(DataGrid& grid, const Writer& w, const QString& joiner) {
    QString out;
    for (const GridFilter& f : grid.filters()) {
        const GridColumn* col = grid.column(f.columnKey);
        // A filter whose column is not in the grid is still written, with its values as text and
        // its key as the column name.
        const int valueType = col ? col->valueType : GridType::Text;
        const int fieldType = col ? col->fieldType : 0;
        auto value = [&](const Value& v) { return ValueText(w, v, valueType, fieldType); };
        if (!out.isEmpty()) out += joiner;
        // The parentheses keep an "or" inside one condition from mixing with the joiner: two
        // filters give "(...) AND (...)". A grid without filters gives an empty text, which
        // callers must allow for before putting it after a WHERE.
        out += QLatin1Char('(') + w.condition(f, FilterOperatorOf(f), w.column(col, f.columnKey.toLower()), value) +
               QLatin1Char(')');
    }
    return out;
}

}  // namespace

// A whole number after the first "#" in the filter's name overrides its operator: "price#8" gives
// 8, Contains. Where there is no "#", or what follows is not a number, as in "price#x", the
// filter's own op applies.
int FilterOperatorOf(const GridFilter& filter) {
    const int hash = filter.name.indexOf(QLatin1Char('#'));
    if (hash < 0) return filter.op;
    bool ok = false;
    const int op = filter.name.mid(hash + 1).trimmed().toInt(&ok);
    return ok ? op : filter.op;
}

QString GridFilterSql(DataGrid& grid) {
    // The dialect of the grid's own query comes first, then that of the lookup connection, and
    // SQLite when there is neither.
    if (const QueryRows* query = grid.queryRows()) return GridFilterSql(grid, query->connectionDialect());
    const db::Connection* lookup = db::LookupConnection();
    return GridFilterSql(grid, lookup ? lookup->dialect() : db::Dialect::of(db::Engine::SQLite));
}

QString GridFilterSql(DataGrid& grid, const db::Dialect& dialect) {
    return FiltersText(grid, SqlWriter(dialect), QStringLiteral(" AND "));
}

QString GridFilterFormula(DataGrid& grid, const QString& table) {
    return FiltersText(grid, FormulaWriter(table), QStringLiteral(" and "));
}

QString FormulaQuoted(const QString& text) {
    QString out = text;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too: say "hi" becomes "say ""hi""".
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace velmarp
