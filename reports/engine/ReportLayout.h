#pragma once
// Lays a compiled report out on pages. First the bands are computed row by
// row into blocks of fixed height; then the blocks are placed on pages
// (groups kept together, group headers kept with what follows and repeated
// where asked, forced page breaks); last, once the number of pages is known,
// the page header and footer and every item that shows the page number or
// the page count are filled in.

#include "engine/CompiledReport.h"
#include "engine/DrawnReport.h"
#include "engine/RowSource.h"

namespace velmarp::reports {

// Reads the rows of a compiled report: fetch, selection and order.
std::shared_ptr<RowSet> ReadReportRows(const CompiledReport& report, RowSource& source,
                                       const std::vector<std::pair<FieldRef, Value>>& equal = {});

DrawnReport LayOutReport(const CompiledReport& report, RowSource& source);

}  // namespace velmarp::reports
