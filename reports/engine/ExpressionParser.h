#pragma once
// Parses one expression of the report language. Anything left after the
// expression, an unknown token or an unbalanced bracket is an error
// (ReportError kFormulaSyntax) naming what was parsed and where it failed.

#include "engine/Expression.h"

namespace velmarp::reports {

// `what` names the text in the error message ("formula @Totale", "selezione").
ExprPtr ParseExpression(const QString& text, const QString& what);

// Visits every node of a tree (formula references are not followed).
template <class F>
void VisitExpr(const ExprPtr& e, F&& f) {
    if (!e) return;
    f(*e);
    for (const auto& a : e->args) VisitExpr(a, f);
}

}  // namespace velmarp::reports
