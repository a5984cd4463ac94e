#pragma once
// Rows read from the company database through the data layer: one SELECT
// over the template's tables and joins. Conditions of the selection of the
// form {table.field} = "text" (a formula giving a text counts, as the
// workstation's "IDPC" does) and the sub-report links become bound
// parameters of the query; the rest of the selection and the order are left
// to the engine, so both engines select and order alike.

#include "db/Connection.h"
#include "engine/RowSource.h"

namespace velmarp::reports {

class ConnectionRowSource : public RowSource {
public:
    explicit ConnectionRowSource(db::Connection& connection) : connection_(connection) {}

    FetchResult fetch(const DataRequest& request) override;
    bool hasColumn(const QString& table, const QString& column) override;

    // The statement of the last fetch, for tests and messages.
    const QString& lastSql() const { return lastSql_; }

private:
    db::Connection& connection_;
    QString lastSql_;
};

}  // namespace velmarp::reports
