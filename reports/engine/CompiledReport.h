#pragma once
// A template made ready to run: every formula, selection, sort, group and
// item expression parsed once, so a mistake in any of them is reported
// before anything is read or drawn.

#include <QHash>
#include <map>

#include "engine/Evaluator.h"
#include "engine/ReportTemplate.h"

namespace velmarp::reports {

struct CompiledReport {
    const ReportTemplate* tpl = nullptr;
    EvalEnvironment env;
    ExprPtr selection;                                  // null: every row
    std::vector<std::pair<ExprPtr, bool>> order;        // groups first, then sort; bool = descending
    std::vector<ExprPtr> groupKeys;
    std::vector<FieldRef> fields;                       // every field the rows must carry
    std::map<const QString*, ExprPtr> expressions;      // item and band expressions by their text's address
    std::map<const ReportTemplate*, std::shared_ptr<CompiledReport>> subreports;

    // The parsed form of an expression text of the template (null for an empty text).
    ExprPtr expr(const QString& text) const;
};

// Parses everything; throws ReportError (kFormulaSyntax) naming the faulty text.
std::shared_ptr<CompiledReport> CompileReport(const ReportTemplate& t, const QDateTime& printDate,
                                              const QString& title);

}  // namespace velmarp::reports
