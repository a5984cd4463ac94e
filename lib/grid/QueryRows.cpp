#include "grid/QueryRows.h"

#include "db/Connection.h"
#include "db/DbError.h"

namespace velmarp {

QueryRows::QueryRows(db::Connection& connection, const QString& select, const QStringList& keyColumns)
    : connection_(connection), select_(select), keyColumns_(keyColumns) {
    const db::Recordset shape = connection_.query(connection_.dialect().limit(select_, 0));
    for (int i = 0; i < shape.fieldCount(); ++i) fields_.push_back(shape.field(i));
    for (const QString& key : keyColumns_) {
        const int index = fieldIndex(key);
        if (index < 0)
            throw db::DbError(3265, QStringLiteral("Colonna chiave assente dal risultato: %1").arg(key));
        keyIndexes_.push_back(index);
    }
    reload();
}

const db::Dialect& QueryRows::connectionDialect() const { return connection_.dialect(); }

int QueryRows::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString QueryRows::columnExpression(const QString& field) const {
    return QStringLiteral("q.") + connection_.dialect().identifier(field);
}

void QueryRows::setOrder(const QString& field, bool descending) {
    sortIndex_ = field.isEmpty() ? -1 : fieldIndex(field);
    descending_ = descending;
    pages_.clear();
}

void QueryRows::setCondition(const QString& condition) {
    condition_ = condition;
    reload();
}

void QueryRows::reload() {
    pages_.clear();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM (%1) q").arg(select_);
    if (!condition_.isEmpty()) sql += QStringLiteral(" WHERE ") + condition_;
    count_ = 0;
    connection_.forEachRow(sql, {}, [this](const db::RowView& r) {
        count_ = int(r.value(0).toInt());
        return false;
    });
}

QString QueryRows::orderBy() const {
    const db::Dialect& d = connection_.dialect();
    QStringList terms;
    // Blank values sort first ascending and last descending, as in memory.
    if (sortIndex_ >= 0) terms << d.orderTerm(columnExpression(fields_[size_t(sortIndex_)].name), descending_, descending_);
    // Key columns hold no NULLs: a plain direction lets the engine read them from the key's index.
    for (int k : keyIndexes_)
        terms << columnExpression(fields_[size_t(k)].name) + (descending_ ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return terms.join(QStringLiteral(", "));
}

// The rows that come after `last` in the order: lexicographic over the sort
// column and the keys, NULL counted below every value.
QString QueryRows::afterCondition(const Row& last) const {
    const db::Dialect& d = connection_.dialect();
    std::vector<int> terms;
    if (sortIndex_ >= 0) terms.push_back(sortIndex_);
    terms.insert(terms.end(), keyIndexes_.begin(), keyIndexes_.end());
    QString tail;
    for (auto it = terms.rbegin(); it != terms.rend(); ++it) {
        const db::FieldInfo& f = fields_[size_t(*it)];
        const QString e = columnExpression(f.name);
        const Value& v = last[size_t(*it)];
        QString after, equal;
        if (v.isNull() || v.isEmpty()) {
            after = descending_ ? QStringLiteral("1 = 0") : QStringLiteral("%1 IS NOT NULL").arg(e);
            equal = QStringLiteral("%1 IS NULL").arg(e);
        } else {
            const QString lit = d.literal(v, f.typeCode);
            after = descending_ ? QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(e, lit) : QStringLiteral("%1 > %2").arg(e, lit);
            equal = QStringLiteral("%1 = %2").arg(e, lit);
        }
        tail = tail.isEmpty() ? after : QStringLiteral("(%1 OR (%2 AND %3))").arg(after, equal, tail);
    }
    return tail;
}

void QueryRows::readRows(const QString& sql, std::vector<Row>& into) {
    connection_.forEachRow(sql, {}, [&](const db::RowView& r) {
        Row row;
        row.reserve(size_t(r.fieldCount()));
        for (int i = 0; i < r.fieldCount(); ++i) row.push_back(r.value(i));
        into.push_back(std::move(row));
        return true;
    });
}

void QueryRows::readPage(int page) {
    QStringList where;
    if (!condition_.isEmpty()) where << QStringLiteral("(%1)").arg(condition_);
    QString offset;
    if (page > 0) {
        const auto previous = pages_.find(page - 1);
        if (previous != pages_.end() && !previous->second.empty())
            where << afterCondition(previous->second.back());
        else
            offset = QStringLiteral(" OFFSET %1").arg(qint64(page) * PageSize);
    }
    QString sql = QStringLiteral("SELECT * FROM (%1) q").arg(select_);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql = connection_.dialect().limit(sql + QStringLiteral(" ORDER BY ") + orderBy(), PageSize) + offset;
    std::vector<Row> rows;
    rows.reserve(PageSize);
    readRows(sql, rows);
    pages_[page] = std::move(rows);
}

const QueryRows::Row* QueryRows::row(int index) {
    if (index < 0 || index >= count_) return nullptr;
    const int page = index / PageSize;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        readPage(page);
        it = pages_.find(page);
    }
    const size_t at = size_t(index % PageSize);
    return at < it->second.size() ? &it->second[at] : nullptr;
}

Value QueryRows::value(int dataRow, int dataColumn) {
    const Row* r = row(dataRow);
    if (!r || dataColumn < 0 || dataColumn >= int(r->size())) return {};
    return (*r)[size_t(dataColumn)];
}

bool QueryRows::setValue(int dataRow, int dataColumn, const Value& value) {
    const Row* r = row(dataRow);
    if (!r || dataColumn < 0 || dataColumn >= int(r->size())) return false;
    const_cast<Row*>(r)->at(size_t(dataColumn)) = value;
    return true;
}

}  // namespace velmarp
