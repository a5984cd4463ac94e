#pragma once
// Named filters of a list grid: a column, an operator and one or two values.
// On rows held in memory a filter hides the rows that fail; on rows read
// from a query it becomes part of the query's condition.

#include <QString>
#include <vector>

#include "core/Value.h"

namespace velmarp {

namespace db {
class Dialect;
}

namespace FilterOp {
inline constexpr int Less = 2;
inline constexpr int LessEqual = 3;
inline constexpr int Greater = 4;
inline constexpr int GreaterEqual = 5;
inline constexpr int Equal = 6;
inline constexpr int Between = 7;
inline constexpr int Contains = 8;
inline constexpr int InList = 10;
inline constexpr int NotEqual = 16390;
inline constexpr int NotContains = 16392;  // "does not contain", the negation of 8 as 16390 is of 6
}  // namespace FilterOp

struct GridFilter {
    QString name;
    QString columnKey;
    int op = FilterOp::Equal;
    Value first;
    Value second;             // the upper bound of Between
    bool include = true;      // InList: true keeps the listed values, false the others
    QStringList list;         // InList values
};

// The operator as written in a filter text: "< ", "<= ", "> ", ">= ", "= ",
// "<> ", "BETWEEN ", "LIKE ", "NOT LIKE ", "IN (" / "NOT IN (".
QString FilterOperatorText(const GridFilter& filter);

// Whether a cell value passes the filter; text compares without regard to case,
// numbers and dates by value. A blank cell passes only "<>" and "does not contain".
bool FilterAccepts(const GridFilter& filter, const Value& cell, int valueType);

// The filter as an SQL condition on `expression` for a column of the given
// data type code; values enter through the dialect's literal builders.
QString FilterCondition(const db::Dialect& dialect, const GridFilter& filter, const QString& expression,
                        int fieldType);

// A value typed by the user for a column of that value type: numbers in
// Italian or machine form, dates dd/MM/yyyy; nothing when it does not read.
std::optional<Value> FilterValueFromText(const QString& text, int valueType);

}  // namespace velmarp
