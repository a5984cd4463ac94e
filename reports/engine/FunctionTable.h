#pragma once
// The functions of the report language with the number of arguments each takes.

#include <QString>

namespace velmarp::reports {

struct FunctionInfo {
    const char* name;  // lower case
    int minArgs;
    int maxArgs;
};

// nullptr when the language has no function of that name (compared in lower case).
const FunctionInfo* FindFunction(const QString& lowerName);

// Sum, Count, Minimum, Maximum, Average: computed over the rows of a group.
bool IsAggregate(const QString& lowerName);
// PageNumber, TotalPageCount, PageCount: known only once the page is placed.
bool IsPageFunction(const QString& lowerName);

}  // namespace velmarp::reports
