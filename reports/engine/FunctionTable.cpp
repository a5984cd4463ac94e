/*
 * Keeps names and argument limits in one constant table that FindFunction scans from the top. The
 * two predicates compare names directly and do not consult the table, so a new aggregate or page
 * function has to be added in both places.
 */
#include "engine/FunctionTable.h"

#include <cstring>
#include <iterator>

namespace velmarp::reports {
namespace {

// Names must be lower case here, as the lookup compares them exactly. {"mid", 2, 3} stands for two
// or three arguments.
const FunctionInfo kFunctions[] = {
    {"trim", 1, 1}, {"ltrim", 1, 1}, {"rtrim", 1, 1},
    {"uppercase", 1, 1}, {"ucase", 1, 1}, {"lowercase", 1, 1}, {"lcase", 1, 1},
    {"left", 2, 2}, {"right", 2, 2}, {"mid", 2, 3}, {"len", 1, 1}, {"length", 1, 1},
    {"instr", 2, 2}, {"replace", 3, 3}, {"space", 1, 1}, {"chr", 1, 1},
    {"totext", 1, 2}, {"format", 2, 2}, {"tonumber", 1, 1},
    {"round", 1, 2}, {"truncate", 1, 2}, {"abs", 1, 1},
    {"year", 1, 1}, {"month", 1, 1}, {"day", 1, 1}, {"date", 3, 3},
    {"dateadd", 3, 3}, {"datediff", 3, 3},
    {"isnull", 1, 1}, {"iif", 3, 3},
    {"sum", 1, 2}, {"count", 1, 2}, {"minimum", 1, 2}, {"maximum", 1, 2}, {"average", 1, 2},
    {"pagenumber", 0, 0}, {"totalpagecount", 0, 0}, {"pagecount", 0, 0},
    {"printdate", 0, 0}, {"currentdate", 0, 0}, {"reporttitle", 0, 0},
};

}  // namespace

// The caller lowers the name first: "Trim" finds nothing. The result points into the constant
// table and must not be freed.
const FunctionInfo* FindFunction(const QString& lowerName) {
    const QByteArray n = lowerName.toLatin1();
    for (const auto& f : kFunctions)
        if (std::strcmp(f.name, n.constData()) == 0) return &f;
    return nullptr;
}

bool IsAggregate(const QString& n) {
    return n == QLatin1String("sum") || n == QLatin1String("count") ||
           n == QLatin1String("minimum") || n == QLatin1String("maximum") ||
           n == QLatin1String("average");
}

bool IsPageFunction(const QString& n) {
    return n == QLatin1String("pagenumber") || n == QLatin1String("totalpagecount") ||
           n == QLatin1String("pagecount");
}

}  // namespace velmarp::reports
