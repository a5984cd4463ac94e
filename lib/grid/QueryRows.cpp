#include "grid/QueryRows.h"

#include <algorithm>
#include <tuple>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/TypedValue.h"

namespace velmarp {

QueryRows::QueryRows(db::Connection& connection, const QString& select, const QStringList& keyColumns,
                     const QueryRowsOptions& options)
    : connection_(connection),
      select_(select),
      countSelect_(options.countSelect),
      keyColumns_(keyColumns),
      aggregates_(options.aggregates),
      completeRow_(options.completeRow) {
    const db::Recordset shape = connection_.query(connection_.dialect().limit(select_, 0));
    for (int i = 0; i < shape.fieldCount(); ++i) fields_.push_back(shape.field(i));
    declared_.resize(fields_.size());
    for (const auto& [name, typeCode] : options.fieldTypes) {
        const int index = fieldIndex(name);
        if (index < 0) continue;
        fields_[size_t(index)].typeCode = typeCode;
        fields_[size_t(index)].storage = db::StorageOf(typeCode);
        declared_[size_t(index)] = db::StorageOf(typeCode);
    }
    const auto indexOf = [this](const QString& name) {
        const int index = fieldIndex(name);
        if (index < 0) throw db::DbError(3265, QStringLiteral("Colonna assente dal risultato: %1").arg(name));
        return index;
    };
    for (const QString& key : keyColumns_) keyIndexes_.push_back(indexOf(key));
    for (const QString& name : options.defaultOrder) defaultOrderIndexes_.push_back(indexOf(name));
    for (const QString& name : options.keptColumns) kept_[indexOf(name)];
    for (const QString& name : options.filledColumns) filledIndexes_.push_back(indexOf(name));
    for (size_t i = 0; i < fields_.size(); ++i)
        if (!options.countColumns.contains(fields_[i].name, Qt::CaseInsensitive)) uncountedIndexes_.push_back(int(i));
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

const QString& QueryRows::countedSelect() const {
    if (countSelect_.isEmpty() || !aggregates_.isEmpty()) return select_;
    // A column is named by its expression, followed by no character of a name.
    for (int at : uncountedIndexes_) {
        const QString e = columnExpression(fields_[size_t(at)].name);
        for (qsizetype from = condition_.indexOf(e, 0, Qt::CaseInsensitive); from >= 0;
             from = condition_.indexOf(e, from + 1, Qt::CaseInsensitive)) {
            const qsizetype after = from + e.size();
            if (after == condition_.size() || !(condition_[after].isLetterOrNumber() || condition_[after] == u'_'))
                return select_;
        }
    }
    return countSelect_;
}

QString QueryRows::keysSelect() const {
    QStringList keys;
    bool counted = true;
    for (int at : keyIndexes_) {
        keys << columnExpression(fields_[size_t(at)].name);
        counted = counted && std::find(uncountedIndexes_.begin(), uncountedIndexes_.end(), at) == uncountedIndexes_.end();
    }
    QString sql = QStringLiteral("SELECT %1 FROM (%2) q")
                      .arg(keys.join(QStringLiteral(", ")), counted ? countedSelect() : select_);
    return condition_.isEmpty() ? sql : sql + QStringLiteral(" WHERE ") + condition_;
}

void QueryRows::reload() {
    pages_.clear();
    QString sql = QStringLiteral("SELECT %1 FROM (%2) q")
                      .arg((QStringList{QStringLiteral("COUNT(*)")} + aggregates_).join(QStringLiteral(", ")),
                           countedSelect());
    if (!condition_.isEmpty()) sql += QStringLiteral(" WHERE ") + condition_;
    count_ = 0;
    aggregateValues_.clear();
    connection_.forEachRow(sql, {}, [this](const db::RowView& r) {
        count_ = int(r.value(0).toInt());
        for (int i = 1; i < r.fieldCount(); ++i) aggregateValues_.push_back(r.value(i));
        return false;
    });
}

std::vector<int> QueryRows::orderIndexes() const {
    std::vector<int> terms;
    if (sortIndex_ >= 0) terms.push_back(sortIndex_);
    else terms = defaultOrderIndexes_;
    terms.insert(terms.end(), keyIndexes_.begin(), keyIndexes_.end());
    return terms;
}

QString QueryRows::orderBy(bool descending) const {
    const db::Dialect& d = connection_.dialect();
    QStringList terms;
    const std::vector<int> order = orderIndexes();
    const size_t keysFrom = order.size() - keyIndexes_.size();
    for (size_t i = 0; i < order.size(); ++i) {
        const QString e = columnExpression(fields_[size_t(order[i])].name);
        // Blank values sort first ascending and last descending, as in memory;
        // key columns and filled ones hold no NULLs, and a plain direction lets
        // the engine read them from an index.
        const bool filled = i >= keysFrom || std::find(filledIndexes_.begin(), filledIndexes_.end(), order[i]) !=
                                                 filledIndexes_.end();
        terms << (filled ? e + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
                         : d.orderTerm(e, descending, descending));
    }
    return terms.join(QStringLiteral(", "));
}

// The rows that come after `last` in the order: lexicographic over the order's
// columns and the keys, NULL counted below every value.
QString QueryRows::afterCondition(const Row& last, bool descending) const {
    const db::Dialect& d = connection_.dialect();
    const std::vector<int> terms = orderIndexes();
    // Ascending after a row without blanks, the rows after it are those whose
    // columns compare above its own as a whole: one range the engine reads
    // from an index of those columns. A blank column compares as unknown and
    // leaves its row out, as it sorts before every value.
    const bool blankFree = std::none_of(terms.begin(), terms.end(), [&](int at) {
        return last[size_t(at)].isNull() || last[size_t(at)].isEmpty();
    });
    if (!descending && blankFree) {
        QStringList columns, values;
        for (int at : terms) {
            columns << columnExpression(fields_[size_t(at)].name);
            values << d.literal(last[size_t(at)], fields_[size_t(at)].typeCode);
        }
        return QStringLiteral("(%1) > (%2)").arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    QString tail;
    for (auto it = terms.rbegin(); it != terms.rend(); ++it) {
        const db::FieldInfo& f = fields_[size_t(*it)];
        const QString e = columnExpression(f.name);
        const Value& v = last[size_t(*it)];
        QString after, equal;
        if (v.isNull() || v.isEmpty()) {
            after = descending ? QStringLiteral("1 = 0") : QStringLiteral("%1 IS NOT NULL").arg(e);
            equal = QStringLiteral("%1 IS NULL").arg(e);
        } else {
            const QString lit = d.literal(v, f.typeCode);
            after = descending ? QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(e, lit) : QStringLiteral("%1 > %2").arg(e, lit);
            equal = QStringLiteral("%1 = %2").arg(e, lit);
        }
        tail = tail.isEmpty() ? after : QStringLiteral("(%1 OR (%2 AND %3))").arg(after, equal, tail);
    }
    return tail;
}

QString QueryRows::rangeSelect(int first, int last) const {
    const QString where = condition_.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(condition_);
    return QStringLiteral("SELECT * FROM (SELECT q.*, ROW_NUMBER() OVER (ORDER BY %1) AS row_position FROM (%2) q%3) "
                          "ranged WHERE row_position BETWEEN %4 AND %5")
        .arg(orderBy(descending_), select_, where, connection_.dialect().integerLiteral(first + 1),
             connection_.dialect().integerLiteral(last + 1));
}

void QueryRows::readRows(const QString& sql, std::vector<Row>& into) {
    connection_.forEachRow(sql, {}, [&](const db::RowView& r) {
        Row row;
        row.reserve(size_t(r.fieldCount()));
        for (int i = 0; i < r.fieldCount(); ++i) {
            const bool declared = size_t(i) < declared_.size() && declared_[size_t(i)];
            row.push_back(declared ? db::ValueAsStored(r.value(i), *declared_[size_t(i)]) : r.value(i));
        }
        if (completeRow_) completeRow_(row);
        into.push_back(std::move(row));
        return true;
    });
}

QString QueryRows::pageSelect(const Row* from, bool reversed, qint64 offset, int limit) const {
    const bool descending = descending_ != reversed;
    QStringList where;
    if (!condition_.isEmpty()) where << QStringLiteral("(%1)").arg(condition_);
    if (from) where << afterCondition(*from, descending);
    QString sql = QStringLiteral("SELECT * FROM (%1) q").arg(select_);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql = connection_.dialect().limit(sql + QStringLiteral(" ORDER BY ") + orderBy(descending), limit);
    return offset > 0 ? sql + QStringLiteral(" OFFSET %1").arg(offset) : sql;
}

void QueryRows::readPage(int page) {
    const qint64 first = qint64(page) * PageSize;
    const int size = int(std::min<qint64>(PageSize, count_ - first));
    const auto previous = pages_.find(page - 1);
    const auto next = pages_.find(page + 1);
    std::vector<Row> rows;
    rows.reserve(PageSize);
    bool backwards = true;
    if (previous != pages_.end() && !previous->second.empty()) {
        readRows(pageSelect(&previous->second.back(), false, 0, PageSize), rows);
        backwards = false;
    } else if (next != pages_.end() && !next->second.empty()) {
        readRows(pageSelect(&next->second.front(), true, 0, PageSize), rows);
    } else if (first + size > count_ - first) {
        // Nearer the last row than the first: counted from the end.
        readRows(pageSelect(nullptr, true, count_ - first - size, size), rows);
    } else {
        readRows(pageSelect(nullptr, false, first, PageSize), rows);
        backwards = false;
    }
    if (backwards) std::reverse(rows.begin(), rows.end());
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
    const auto kept = kept_.find(dataColumn);
    if (kept != kept_.end()) {
        const auto set = kept->second.find(rowKeyText(*r));
        if (set != kept->second.end()) return set->second;
    }
    return (*r)[size_t(dataColumn)];
}

bool QueryRows::setValue(int dataRow, int dataColumn, const Value& value) {
    const Row* r = row(dataRow);
    if (!r || dataColumn < 0 || dataColumn >= int(r->size())) return false;
    const auto kept = kept_.find(dataColumn);
    if (kept != kept_.end()) kept->second[rowKeyText(*r)] = value;
    const_cast<Row*>(r)->at(size_t(dataColumn)) = value;
    return true;
}

QString QueryRows::KeyText(const std::vector<Value>& keys) {
    QStringList texts;
    for (const Value& key : keys) texts << key.toText();
    return texts.join(QChar(0x1f));
}

QStringList QueryRows::KeyTexts(const QString& keyText) { return keyText.split(QChar(0x1f)); }

QString QueryRows::rowKeyText(const Row& row) const {
    std::vector<Value> keys;
    for (int at : keyIndexes_) keys.push_back(row[size_t(at)]);
    return KeyText(keys);
}

int QueryRows::keptIndex(const QString& field) const {
    const int index = fieldIndex(field);
    if (kept_.find(index) == kept_.end())
        throw db::DbError(3265, QStringLiteral("Colonna non tenuta dalle righe: %1").arg(field));
    return index;
}

const std::map<QString, Value>& QueryRows::keptValues(const QString& field) const {
    return kept_.at(keptIndex(field));
}

void QueryRows::setKeptValue(const QString& field, const std::vector<Value>& keys, const Value& value) {
    // A row already read shows it too: the kept value comes before the one read.
    kept_[keptIndex(field)][KeyText(keys)] = value;
}

void QueryRows::setKeptValues(const QString& field, const std::vector<long long>& keys, const Value& value) {
    std::map<QString, Value>& kept = kept_[keptIndex(field)];
    // Set in the order of their texts, each key goes in beside the one before
    // it, without a search of the map. The text of a number at or above 0
    // orders as its digits moved to the left of 19 places, then its length
    // (a text before a longer one it begins); negative numbers ('-') come first.
    struct Ordered {
        bool negative;
        unsigned long long digitsLeft;
        int length;
        long long key;
        bool operator<(const Ordered& o) const {
            return negative != o.negative ? negative
                                          : std::tie(digitsLeft, length, key) < std::tie(o.digitsLeft, o.length, o.key);
        }
    };
    std::vector<Ordered> ordered;
    ordered.reserve(keys.size());
    for (long long key : keys) {
        Ordered o{key < 0, 0, 0, key};
        if (!o.negative) {
            o.digitsLeft = static_cast<unsigned long long>(key);
            for (unsigned long long rest = o.digitsLeft; rest > 0 || o.length == 0; rest /= 10) ++o.length;
            for (int i = o.length; i < 19; ++i) o.digitsLeft *= 10;
        }
        ordered.push_back(o);
    }
    std::sort(ordered.begin(), ordered.end());
    auto next = kept.end();
    for (const Ordered& o : ordered) next = std::next(kept.insert_or_assign(next, QString::number(o.key), value));
}

}  // namespace velmarp
