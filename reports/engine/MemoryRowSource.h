#pragma once
// Rows held in memory, table by table: for reports built from data that is
// already at hand and for tests. Joins are made here; the selection and the
// order are left to the engine.

#include <QStringList>

#include "engine/RowSource.h"

namespace velmarp::reports {

class MemoryRowSource : public RowSource {
public:
    void addTable(const QString& name, const QStringList& columns,
                  std::vector<std::vector<Value>> rows);

    FetchResult fetch(const DataRequest& request) override;
    bool hasColumn(const QString& table, const QString& column) override;

private:
    struct Table {
        QString name;
        QStringList columns;
        std::vector<std::vector<Value>> rows;
        int column(const QString& name) const;
    };
    std::vector<Table> tables_;
    const Table& table(const QString& name) const;
};

}  // namespace velmarp::reports
