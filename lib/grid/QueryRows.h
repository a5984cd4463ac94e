#pragma once
// Rows read from a query a page at a time, never all at once: the grid asks
// for the rows it shows and the pages are read on demand. Pages follow each
// other by keyset (the rows after the last one read, in the order of the
// sort column and then the key columns); a page far from any page read is
// found by its position. Sorting and filtering run in the database: a new
// order or condition starts reading again from the first page.
//
// The statement's result must include the key columns, which together tell
// the rows apart.

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "db/FieldInfo.h"
#include "grid/GridRows.h"

namespace velmarp {

namespace db {
class Connection;
class Dialect;
}

class QueryRows : public GridRows {
public:
    static constexpr int PageSize = 200;

    // Reads the fields and counts the rows; throws DbError.
    QueryRows(db::Connection& connection, const QString& select, const QStringList& keyColumns);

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
    // The result column as the conditions and orders name it.
    QString columnExpression(const QString& field) const;
    int pagesRead() const { return int(pages_.size()); }
    const db::Dialect& connectionDialect() const;

private:
    using Row = std::vector<Value>;
    void reload();
    const Row* row(int index);
    void readPage(int page);
    QString orderBy() const;
    QString afterCondition(const Row& last) const;
    void readRows(const QString& sql, std::vector<Row>& into);

    db::Connection& connection_;
    QString select_;
    QStringList keyColumns_;
    std::vector<int> keyIndexes_;
    std::vector<db::FieldInfo> fields_;
    QString condition_;
    int sortIndex_ = -1;
    bool descending_ = false;
    int count_ = 0;
    std::map<int, std::vector<Row>> pages_;
};

}  // namespace velmarp
