#pragma once
// Errors of the report engine. Each carries a number of its own, shown in the
// print error box next to the description.

#include "core/AppError.h"

namespace velmarp::reports {

enum ReportErrorNumber : long {
    kTemplateUnreadable = 20500,  // missing, unreadable or not a valid template
    kFormulaSyntax = 20515,       // a formula, selection or sort text that does not parse
    kFormulaEvaluation = 20516,   // a formula that parses but cannot be computed
    kFormulaAssignment = 20520,   // a formula assignment without "="
    kSortFieldName = 20525,       // a sort field name without "."
    kDataSource = 20530,          // the data could not be read
    kOutput = 20540,              // the PDF file or the printer could not be written
};

class ReportError : public AppError {
public:
    using AppError::AppError;
};

}  // namespace velmarp::reports
