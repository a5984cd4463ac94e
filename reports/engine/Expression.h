#pragma once
// The parsed form of a formula of the report language (see
// docs/report-templates.md): literals, field and formula references,
// operators, if-then-else and function calls. Trees are immutable and shared.

#include <QString>
#include <memory>
#include <vector>

#include "core/Value.h"

namespace velmarp::reports {

// The deepest nesting the engine accepts: brackets, operators, conditions
// and calls within one formula, formula references followed while
// computing, and sub-reports within sub-reports. Deeper ones are refused
// with the formula's or the template's error, never left to exhaust the stack.
inline constexpr int kMaxNesting = 64;
// The deepest tree one formula may make: a chain of operators ("a or b or
// ...") is as deep as it is long, and every level costs stack when the
// formula is computed or freed.
inline constexpr int kMaxFormulaDepth = 1000;

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

enum class ExprKind { Literal, Field, FormulaRef, Unary, Binary, IfThenElse, Call };

enum class Operator {
    Negate, Not,                                   // unary
    Add, Subtract, Multiply, Divide, Modulo,       // arithmetic
    Concat,                                        // "&"
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    And, Or,
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    Value literal;                 // Literal
    QString table;                 // Field: table (or alias) as written
    QString name;                  // Field: field; FormulaRef: formula; Call: function, lower case
    Operator op = Operator::Add;   // Unary, Binary
    std::vector<ExprPtr> args;     // operands, condition/then/else, call arguments
    int depth = 1;                 // levels of the tree from this node down
};

// A reference to a column of the report's data: "table.field" as written.
struct FieldRef {
    QString table;
    QString field;
    // "table.field" folded to lower case: the key rows are looked up by.
    QString key() const { return (table + QLatin1Char('.') + field).toLower(); }
    bool operator==(const FieldRef& o) const { return key() == o.key(); }
};

}  // namespace velmarp::reports
