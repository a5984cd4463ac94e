#pragma once
// Rows read from a query a page at a time, never all at once: the grid asks
// for the rows it shows and the pages are read on demand. Pages follow each
// other by keyset (the rows after the last one read, or before the first
// one, in the order of the sort column and then the key columns); a page far
// from any page read is found by its position, counted from the nearer end
// of the rows (through the rows of each value of the order's first column,
// unless an index of the keys or filled columns gives the order). Sorting and
// filtering run in the database: a new order or condition starts reading
// again from the first page. Without a sort column the rows follow the
// default order's columns, then the keys.
//
// The statement's result must include the key columns, which together tell
// the rows apart; a key may be blank (an imported archive's series), and its
// blanks come where the engine sorts NULL in the key's plain direction.

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "db/FieldInfo.h"
#include "grid/GridRows.h"

namespace velmarp {

namespace db {
class Connection;
class Dialect;
}

// How a query's rows are read beyond the statement and its keys.
struct QueryRowsOptions {
    // Result columns the rows follow, before the keys, while no column sorts them.
    QStringList defaultOrder;
    // Result columns that never hold a blank (a code every row has): ordered
    // in a plain direction, as the keys are, so that an index of them gives
    // the order.
    QStringList filledColumns;
    // Type codes of result columns the engine cannot tell (an amount from an
    // expression comes back as units, a date on SQLite as text): their values
    // are read as that type.
    std::map<QString, int> fieldTypes;
    // Aggregates over the result columns as "q" (such as "SUM(q.totale)"),
    // read in the same pass as the count of the rows the condition keeps.
    QStringList aggregates;
    // A statement of as many rows as the select (its table and conditions
    // without the joins that only add columns), counted in its place while
    // no condition filters the rows and no aggregate is asked: a count that
    // reads no joined table.
    QString countSelect;
    // Result columns the count statement gives too, by the same names and
    // with the same values: a condition that names no other column is
    // counted there as well, and the keys it keeps are read there.
    QStringList countColumns;
    // Result columns the user sets (a tick): a value set in one is held by
    // the row's keys, so that it outlives the pages, a new order and a new
    // condition, and is shown over what the statement reads.
    QStringList keptColumns;
};

class QueryRows : public GridRows {
public:
    static constexpr int PageSize = 200;

    // Reads the fields and counts the rows; throws DbError.
    QueryRows(db::Connection& connection, const QString& select, const QStringList& keyColumns,
              const QueryRowsOptions& options = {});

    int displayCount() override { return count_; }
    int dataIndex(int displayRow) override { return displayRow >= 0 && displayRow < count_ ? displayRow : -1; }
    int dataRowCount() override { return count_; }
    int dataColumnCount() const override { return int(fields_.size()); }
    Value value(int dataRow, int dataColumn) override;
    bool setValue(int dataRow, int dataColumn, const Value& value) override;

    const std::vector<db::FieldInfo>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;

    // Orders by a result column (empty: by the key columns) and reads again.
    void setOrder(const QString& field, bool descending);
    // An SQL condition on the result columns (empty for none), then reads again.
    void setCondition(const QString& condition);
    // The condition the rows shown meet, over the result columns as "q" (empty for none).
    const QString& condition() const { return condition_; }
    // The options' aggregates over the rows the condition keeps, in their order.
    const std::vector<Value>& aggregateValues() const { return aggregateValues_; }
    // The statement the rows come from, to be read as "(select) q".
    const QString& select() const { return select_; }
    // The key columns of every row the condition keeps, in no order, read
    // without the columns' joins where the count statement serves.
    QString keysSelect() const;
    // A statement of the rows shown at positions first..last (from 0), in
    // the order shown, with the result columns: sums over a long selection
    // without reading its pages.
    QString rangeSelect(int first, int last) const;
    // The result column as the conditions and orders name it.
    QString columnExpression(const QString& field) const;
    int pagesRead() const { return int(pages_.size()); }

    // The values set in a kept column, by the text of the row's keys (KeyText).
    const std::map<QString, Value>& keptValues(const QString& field) const;
    // Sets the kept column's value of the row of those keys, read or not.
    void setKeptValue(const QString& field, const std::vector<Value>& keys, const Value& value);
    // The same for the rows of many keys at once, where one whole number is
    // a row's key (select all over thousands of rows).
    void setKeptValues(const QString& field, const std::vector<long long>& keys, const Value& value);
    // The keys' values as one text, in the order of the key columns.
    static QString KeyText(const std::vector<Value>& keys);
    // The texts of the key values one KeyText joins, in the order of the key columns.
    static QStringList KeyTexts(const QString& keyText);
    const db::Dialect& connectionDialect() const;

private:
    using Row = std::vector<Value>;
    void reload();
    const Row* row(int index);
    void readPage(int page);
    // The rows meeting `bound` (all when empty) in the order shown or,
    // reversed, in its opposite, from `offset` on, `limit` of them.
    QString pageSelect(const QString& bound, bool reversed, qint64 offset, int limit) const;
    // The same, `offset` rows from the start, found from the rows of each
    // value of the order's first column.
    QString farPageSelect(bool reversed, qint64 offset, int limit) const;
    QString orderBy(bool descending) const;
    QString afterCondition(const Row& last, bool descending) const;
    // The rows whose first order column holds `from`, `to` or a value
    // between them (any after `from` when `to` is unset).
    QString leadRange(const Value& from, const std::optional<Value>& to, bool descending) const;
    // The result columns the order runs through, the keys last.
    std::vector<int> orderIndexes() const;
    // Of the order's term `at`: whether it runs in a plain direction, its
    // ORDER BY term, and whether its blanks come after its values.
    bool plainTerm(const std::vector<int>& order, size_t at) const;
    QString orderTerm(const std::vector<int>& order, size_t at, bool descending) const;
    bool blanksAfter(const std::vector<int>& order, size_t at, bool descending) const;
    bool filled(int field) const;
    Value storedValue(int field, const Value& read) const;
    void readRows(const QString& sql, std::vector<Row>& into);
    QString rowKeyText(const Row& row) const;
    // The statement the count reads: the count statement while no aggregate
    // needs the columns and the condition names none it lacks, else the select.
    const QString& countedSelect() const;
    int keptIndex(const QString& field) const;

    db::Connection& connection_;
    QString select_;
    QString countSelect_;
    std::vector<int> uncountedIndexes_;  // the result columns the count statement lacks
    QStringList keyColumns_;
    std::vector<int> keyIndexes_;
    std::vector<int> defaultOrderIndexes_;
    std::vector<int> filledIndexes_;
    std::vector<db::FieldInfo> fields_;
    std::vector<std::optional<db::StorageKind>> declared_;  // the types given for expressions
    QString condition_;
    QStringList aggregates_;
    std::vector<Value> aggregateValues_;
    int sortIndex_ = -1;
    bool descending_ = false;
    int count_ = 0;
    std::map<int, std::vector<Row>> pages_;
    std::map<int, std::map<QString, Value>> kept_;  // by kept column, then row keys
};

}  // namespace velmarp
