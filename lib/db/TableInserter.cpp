#include "db/TableInserter.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/TypedValue.h"

namespace velmarp::db {

TableInserter::TableInserter(Connection& connection, const QString& table, const QStringList& columns)
    : connection_(connection) {
    const Dialect& d = connection.dialect();
    QStringList marks;
    for (const QString& name : columns) {
        FieldInfo field;
        field.name = name;
        field.table = table;
        field.column = name;
        connection.applyCatalogue(field);
        fields_.push_back(field);
        marks << QStringLiteral("?");
    }
    sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(d.identifier(table), d.identifiers(columns), marks.join(QStringLiteral(", ")));
}

void TableInserter::insert(const std::vector<Value>& values) {
    if (values.size() != fields_.size())
        throw DbError(ErrEngine, QStringLiteral("Numero di valori diverso dal numero di campi (%1 invece di %2).")
                                     .arg(values.size())
                                     .arg(fields_.size()));
    converted_.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) converted_[i] = StorableValue(values[i], fields_[i]);
    connection_.execute(sql_, converted_);
}

}  // namespace velmarp::db
