#include "grid/QueryRows.h"

#include <algorithm>
#include <tuple>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/TypedValue.h"

namespace velmarp {

namespace {

// A value the database holds as NULL (an empty text is a value).
bool blank(const Value& v) { return v.isNull() || v.isEmpty(); }

}  // namespace

QueryRows::QueryRows(db::Connection& connection, const QString& select, const QStringList& keyColumns,
                     const QueryRowsOptions& options)
    : connection_(connection),
      select_(select),
      countSelect_(options.countSelect),
      keyColumns_(keyColumns),
      aggregates_(options.aggregates) {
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

bool QueryRows::filled(int field) const {
    return std::find(filledIndexes_.begin(), filledIndexes_.end(), field) != filledIndexes_.end();
}

// Key columns and filled ones run in a plain direction, which lets the
// engine read them from an index; the others place their blanks first
// ascending and last descending, as in memory.
bool QueryRows::plainTerm(const std::vector<int>& order, size_t at) const {
    return at >= order.size() - keyIndexes_.size() || filled(order[at]);
}

QString QueryRows::orderTerm(const std::vector<int>& order, size_t at, bool descending) const {
    const QString e = columnExpression(fields_[size_t(order[at])].name);
    if (!plainTerm(order, at)) return connection_.dialect().orderTerm(e, descending, descending);
    return e + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

// A plain direction leaves the blanks where the engine sorts NULL: a key of
// an imported archive may be blank.
bool QueryRows::blanksAfter(const std::vector<int>& order, size_t at, bool descending) const {
    return descending != (plainTerm(order, at) && connection_.dialect().nullsSortHigh());
}

QString QueryRows::orderBy(bool descending) const {
    QStringList terms;
    const std::vector<int> order = orderIndexes();
    for (size_t i = 0; i < order.size(); ++i) terms << orderTerm(order, i, descending);
    return terms.join(QStringLiteral(", "));
}

// The rows that come after `last` in the order: lexicographic over the order's
// columns and the keys, each column's blanks where its order puts them.
QString QueryRows::afterCondition(const Row& last, bool descending) const {
    const db::Dialect& d = connection_.dialect();
    const std::vector<int> terms = orderIndexes();
    // After a row without blanks, where no blank comes after a value, the
    // rows after it are those whose columns compare beyond its own as a
    // whole: one range the engine reads from an index of those columns. A
    // blank compares as unknown and leaves its row out, as it comes before.
    bool oneRange = true;
    for (size_t i = 0; i < terms.size(); ++i)
        if (blank(last[size_t(terms[i])]) || (blanksAfter(terms, i, descending) && !filled(terms[i]))) oneRange = false;
    if (oneRange) {
        QStringList columns, values;
        for (int at : terms) {
            columns << columnExpression(fields_[size_t(at)].name);
            values << d.literal(last[size_t(at)], fields_[size_t(at)].typeCode);
        }
        return QStringLiteral("(%1) %2 (%3)")
            .arg(columns.join(QStringLiteral(", ")), descending ? QStringLiteral("<") : QStringLiteral(">"),
                 values.join(QStringLiteral(", ")));
    }
    QString tail;
    for (size_t i = terms.size(); i-- > 0;) {
        const db::FieldInfo& f = fields_[size_t(terms[i])];
        const QString e = columnExpression(f.name);
        const Value& v = last[size_t(terms[i])];
        const bool nullsAfter = blanksAfter(terms, i, descending);
        QString after, equal;
        if (blank(v)) {
            after = nullsAfter ? QStringLiteral("1 = 0") : QStringLiteral("%1 IS NOT NULL").arg(e);
            equal = QStringLiteral("%1 IS NULL").arg(e);
        } else {
            const QString lit = d.literal(v, f.typeCode);
            after = QStringLiteral("%1 %2 %3").arg(e, descending ? QStringLiteral("<") : QStringLiteral(">"), lit);
            if (nullsAfter) after = QStringLiteral("(%1 OR %2 IS NULL)").arg(after, e);
            equal = QStringLiteral("%1 = %2").arg(e, lit);
        }
        tail = tail.isEmpty() ? after : QStringLiteral("(%1 OR (%2 AND %3))").arg(after, equal, tail);
    }
    return tail;
}

QString QueryRows::leadRange(const Value& from, const std::optional<Value>& to, bool descending) const {
    const std::vector<int> order = orderIndexes();
    const db::FieldInfo& f = fields_[size_t(order.front())];
    const QString e = columnExpression(f.name);
    const bool nullsAfter = blanksAfter(order, 0, descending);
    const bool toBlank = to && blank(*to);
    // The blanks come first or last: in the range when it starts or ends there.
    const bool nulls = nullsAfter ? blank(from) || !to || toBlank : blank(from);
    const bool values = !(nullsAfter && blank(from)) && !(!nullsAfter && toBlank);
    if (!values) return QStringLiteral("%1 IS NULL").arg(e);
    QStringList bounds;
    const db::Dialect& d = connection_.dialect();
    if (!blank(from))
        bounds << QStringLiteral("%1 %2 %3").arg(e, descending ? QStringLiteral("<=") : QStringLiteral(">="),
                                                 d.literal(from, f.typeCode));
    if (to && !toBlank)
        bounds << QStringLiteral("%1 %2 %3").arg(e, descending ? QStringLiteral(">=") : QStringLiteral("<="),
                                                 d.literal(*to, f.typeCode));
    if (!nulls) return bounds.isEmpty() ? QStringLiteral("%1 IS NOT NULL").arg(e) : bounds.join(QStringLiteral(" AND "));
    return bounds.isEmpty() ? QString() : QStringLiteral("(%1 OR %2 IS NULL)").arg(bounds.join(QStringLiteral(" AND ")), e);
}

QString QueryRows::rangeSelect(int first, int last) const {
    const QString where = condition_.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(condition_);
    return QStringLiteral("SELECT * FROM (SELECT q.*, ROW_NUMBER() OVER (ORDER BY %1) AS row_position FROM (%2) q%3) "
                          "ranged WHERE row_position BETWEEN %4 AND %5")
        .arg(orderBy(descending_), select_, where, connection_.dialect().integerLiteral(first + 1),
             connection_.dialect().integerLiteral(last + 1));
}

Value QueryRows::storedValue(int field, const Value& read) const {
    const bool declared = size_t(field) < declared_.size() && declared_[size_t(field)];
    return declared ? db::ValueAsStored(read, *declared_[size_t(field)]) : read;
}

void QueryRows::readRows(const QString& sql, std::vector<Row>& into) {
    connection_.forEachRow(sql, {}, [&](const db::RowView& r) {
        Row row;
        row.reserve(size_t(r.fieldCount()));
        for (int i = 0; i < r.fieldCount(); ++i) row.push_back(storedValue(i, r.value(i)));
        into.push_back(std::move(row));
        return true;
    });
}

QString QueryRows::pageSelect(const QString& bound, bool reversed, qint64 offset, int limit) const {
    const bool descending = descending_ != reversed;
    QStringList where;
    if (!condition_.isEmpty()) where << QStringLiteral("(%1)").arg(condition_);
    if (!bound.isEmpty()) where << bound;
    QString sql = QStringLiteral("SELECT * FROM (%1) q").arg(select_);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql = connection_.dialect().limit(sql + QStringLiteral(" ORDER BY ") + orderBy(descending), limit);
    return offset > 0 ? sql + QStringLiteral(" OFFSET %1").arg(offset) : sql;
}

// An order led by a key or a filled column is one an index gives: the rows
// before the page are skipped along it. Skipping them in another order would
// sort them all, with every column the statement works out: the rows of each
// value of the order's first column are counted instead, and the page read
// among the values it spans, past the rows of its first value before it.
QString QueryRows::farPageSelect(bool reversed, qint64 offset, int limit) const {
    const bool descending = descending_ != reversed;
    const std::vector<int> order = orderIndexes();
    if (plainTerm(order, 0)) return pageSelect({}, reversed, offset, limit);
    const QString lead = columnExpression(fields_[size_t(order.front())].name);
    QString groups = QStringLiteral("SELECT %1, COUNT(*) FROM (%2) q").arg(lead, select_);
    if (!condition_.isEmpty()) groups += QStringLiteral(" WHERE ") + condition_;
    groups += QStringLiteral(" GROUP BY %1 ORDER BY %2").arg(lead, orderTerm(order, 0, descending));
    qint64 before = 0, upTo = 0;  // the rows before the page's first value, and up to the value read
    std::optional<Value> from, to;
    connection_.forEachRow(groups, {}, [&](const db::RowView& r) {
        upTo += r.value(1).toInt();
        if (!from) {
            if (upTo <= offset) return true;
            from = storedValue(order.front(), r.value(0));
            before = upTo - r.value(1).toInt();
        }
        if (upTo < offset + limit) return true;
        to = storedValue(order.front(), r.value(0));
        return false;
    });
    if (!from) return pageSelect({}, reversed, offset, limit);
    return pageSelect(leadRange(*from, to, descending), reversed, offset - before, limit);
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
        readRows(pageSelect(afterCondition(previous->second.back(), descending_), false, 0, PageSize), rows);
        backwards = false;
    } else if (next != pages_.end() && !next->second.empty()) {
        readRows(pageSelect(afterCondition(next->second.front(), !descending_), true, 0, PageSize), rows);
    } else if (first == 0) {
        readRows(pageSelect({}, false, 0, PageSize), rows);
        backwards = false;
    } else if (first + size > count_ - first) {
        // Nearer the last row than the first: counted from the end.
        readRows(first + size == count_ ? pageSelect({}, true, 0, size) : farPageSelect(true, count_ - first - size, size),
                 rows);
    } else {
        readRows(farPageSelect(false, first, PageSize), rows);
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
