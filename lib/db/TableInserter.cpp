/*
 * Turns rows of values into INSERT statements for one table. The constructor fixes the statement's
 * head and one group of marks, and convert() passes values through StorableValue with the field
 * descriptions built there. insert() executes one row at once, while add() appends converted
 * values to a flat list that flush() cuts into statements of many rows. Nothing is written on
 * destruction, so a run of add() calls needs a closing flush().
 */
#include "db/TableInserter.h"

#include <algorithm>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/TypedValue.h"

namespace velmarp::db {

namespace {

// Parameters one statement binds at the most (well inside both engines' limits).
constexpr size_t kParametersPerStatement = 2000;

}  // namespace

TableInserter::TableInserter(Connection& connection, const QString& table, const QStringList& columns)
    : connection_(connection) {
    const Dialect& d = connection.dialect();
    const TableDef* def = connection.catalogue() ? connection.catalogue()->table(table) : nullptr;
    size_t next = 0;  // columns usually come in the catalogue's order: that one is tried first
    QStringList marks;
    for (const QString& name : columns) {
        FieldInfo field;
        field.name = name;
        field.table = table;
        field.column = name;
        if (def) {
            const bool inOrder = next < def->columns.size() &&
                                 def->columns[next].name.compare(name, Qt::CaseInsensitive) == 0;
            // A column out of order is searched by name, and the in-order guess then resumes after
            // the one found. A column the catalogue lacks keeps only its names and leaves the
            // guess where it was.
            if (const ColumnDef* column = inOrder ? &def->columns[next] : def->column(name)) {
                field.apply(*column);
                next = size_t(column - def->columns.data()) + 1;
            }
        }
        fields_.push_back(field);
        marks << QStringLiteral("?");
    }
    head_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(d.identifier(table), d.identifiers(columns));
    marks_ = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void TableInserter::convert(const std::vector<Value>& values, std::vector<Value>& into) {
    if (values.size() != fields_.size())
        throw DbError(ErrEngine, QStringLiteral("Numero di valori diverso dal numero di campi (%1 invece di %2).")
                                     .arg(values.size())
                                     .arg(fields_.size()));
    for (size_t i = 0; i < values.size(); ++i) into.push_back(StorableValue(values[i], fields_[i]));
}

const QString& TableInserter::statementFor(size_t rows) {
    // Texts are kept by row count; adding to a std::map leaves the references returned earlier
    // valid.
    auto it = statements_.find(rows);
    if (it != statements_.end()) return it->second;
    QString sql = head_;
    for (size_t i = 0; i < rows; ++i) {
        if (i > 0) sql += QStringLiteral(", ");
        sql += marks_;
    }
    return statements_.emplace(rows, std::move(sql)).first->second;
}

void TableInserter::insert(const std::vector<Value>& values) {
    converted_.clear();
    convert(values, converted_);
    connection_.execute(statementFor(1), converted_);
}

void TableInserter::add(const std::vector<Value>& values) { convert(values, pending_); }

void TableInserter::flush() {
    const size_t width = fields_.size();
    // With 7 columns, 2000 / 7 gives 285 rows and 1995 parameters. A table wider than the limit
    // still gets one row per statement.
    const size_t perStatement = std::max<size_t>(1, kParametersPerStatement / width);
    const std::vector<Value> kept = std::move(pending_);
    pending_.clear();  // written now or, when a statement fails, never
    const size_t rows = kept.size() / width;
    for (size_t first = 0; first < rows; first += perStatement) {
        // The last statement takes what is left: 600 rows of 7 columns go as 285, 285 and 30,
        // which needs two texts.
        const size_t count = std::min(perStatement, rows - first);
        converted_.assign(kept.begin() + std::ptrdiff_t(first * width),
                          kept.begin() + std::ptrdiff_t((first + count) * width));
        connection_.executeDeferred(statementFor(count), converted_);
    }
}

}  // namespace velmarp::db
