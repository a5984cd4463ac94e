#pragma once
// What a caller asks of one print: the title, formula assignments ("Name="
// and a formula text), a selection and sort fields that replace the
// template's, and runs it to the drawn pages.

#include <QStringList>
#include <optional>

#include "engine/DrawnReport.h"
#include "engine/ReportTemplate.h"
#include "engine/RowSource.h"

namespace velmarp::reports {

struct ReportRequest {
    QString title;                             // empty: the template's title
    std::optional<QStringList> formulas;       // each "Name=text"; empty elements are skipped
    QString selection;                         // not empty: replaces the template's selection
    std::optional<QStringList> sortFields;     // each "{table.field}"; replaces the template's sort
};

// Applies a request to a template:
// - each formula of the template takes the text of the first assignment whose
//   name equals its name exactly (case included); other assignments change
//   nothing; an element without "=" is an error (kFormulaAssignment);
// - a selection replaces the template's;
// - sort fields replace the template's sort: fields whose table is not one of
//   the template's or whose column the data lacks are skipped; a name without
//   "." is an error (kSortFieldName);
// - the title, when given, becomes the report's title.
// Formula texts are parsed later, each as one expression.
void ApplyRequest(ReportTemplate& tpl, const ReportRequest& request, RowSource& source);

// Runs a template over the source: rows, layout and pages. The print date is
// today's (Clock.h). Throws ReportError.
DrawnReport RenderReport(const ReportTemplate& tpl, RowSource& source);

}  // namespace velmarp::reports
