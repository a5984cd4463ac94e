#pragma once
// Where a report reads its rows from. The engine asks for the fields the
// template uses, from the template's tables and joins, with its selection
// and order; a source applies what it can (a database translates most of the
// selection to SQL) and says what is left, which the engine then applies.

#include <QHash>

#include "engine/ReportTemplate.h"
#include "engine/RowSet.h"

namespace velmarp::reports {

struct OrderKey {
    FieldRef field;
    bool descending = false;
};

struct DataRequest {
    std::vector<DataTable> tables;            // the first is the main table
    std::vector<FieldRef> fields;             // the columns of the result, in this order
    ExprPtr filter;                           // the selection; may be null
    const QHash<QString, ExprPtr>* formulas = nullptr;   // for {@name} inside the filter
    std::vector<OrderKey> order;              // plain fields only; empty: no order asked
    std::vector<std::pair<FieldRef, Value>> equal;        // sub-report links: field = value
};

struct FetchResult {
    RowSet rows;
    ExprPtr remainingFilter;   // the part of the filter the source did not apply
    bool ordered = false;      // the rows come in the order asked
};

class RowSource {
public:
    virtual ~RowSource() = default;
    // Throws ReportError (kDataSource) when the data cannot be read.
    virtual FetchResult fetch(const DataRequest& request) = 0;
    // Whether a table of the data has a column (names compared without regard to case).
    virtual bool hasColumn(const QString& table, const QString& column) = 0;
};

}  // namespace velmarp::reports
