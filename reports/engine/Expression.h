#pragma once
// The parsed form of a formula of the report language (see
// docs/report-templates.md): literals, field and formula references,
// operators, if-then-else and function calls. Trees are immutable and shared.

#include <QString>
#include <memory>
#include <vector>

#include "core/Value.h"

namespace velmarp::reports {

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
