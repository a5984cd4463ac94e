#pragma once
// Computes expressions of the report language over the rows of a report.
// Formula references are evaluated as the parsed trees of those formulas
// (never by pasting their text); a formula that refers to itself, directly
// or not, is an error. Sum, Count, Minimum, Maximum and Average run over the
// rows of a group: the one named by their second argument, else the
// innermost group of the band, else the whole report.

#include <QHash>
#include <QStringList>

#include "engine/Expression.h"
#include "engine/RowSet.h"

namespace velmarp::reports {

// Where an expression is computed: a row of a row set, the groups that are
// open around it (outermost first) and, once pages are known, the page.
struct EvalScope {
    const RowSet* rows = nullptr;
    int row = -1;                   // -1: no current row
    std::vector<RowRange> groups;   // one per open group level
    int pageNumber = 0;
    int pageCount = 0;
};

struct EvalEnvironment {
    QHash<QString, ExprPtr> formulas;  // by exact name
    QStringList groupNames;            // by level
    QDateTime printDate;
    QString title;
};

class Evaluator {
public:
    explicit Evaluator(const EvalEnvironment& env) : env_(env) {}
    // Throws ReportError (kFormulaEvaluation) on an error in the data or the formula.
    Value eval(const ExprPtr& e, const EvalScope& scope) const;
    bool test(const ExprPtr& e, const EvalScope& scope) const;

    const EvalEnvironment& environment() const { return env_; }

private:
    const EvalEnvironment& env_;
    mutable int depth_ = 0;   // formula references being followed
    mutable int levels_ = 0;  // nodes being computed, references included

    Value call(const Expr& e, const EvalScope& scope) const;
    Value aggregate(const Expr& e, const EvalScope& scope) const;
};

// True when the expression (following formula references) needs the page
// number or the page count.
bool DependsOnPage(const ExprPtr& e, const QHash<QString, ExprPtr>& formulas);
// Every field the expression reads, following formula references.
void CollectFields(const ExprPtr& e, const QHash<QString, ExprPtr>& formulas,
                   std::vector<FieldRef>& out);

}  // namespace velmarp::reports
