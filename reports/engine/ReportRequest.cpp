/*
 * Turns a template and one caller's wishes into drawn pages. ApplyRequest rewrites the template in
 * place, so it has to run before RenderReport, which compiles the template as it then stands and
 * hands the result to the layout with the same row source.
 */
#include "engine/ReportRequest.h"

#include "core/Clock.h"
#include "engine/CompiledReport.h"
#include "engine/ReportError.h"
#include "engine/ReportLayout.h"

namespace velmarp::reports {

void ApplyRequest(ReportTemplate& tpl, const ReportRequest& request, RowSource& source) {
    if (request.formulas) {
        std::vector<std::pair<QString, QString>> assignments;
        for (const QString& element : *request.formulas) {
            if (element.isEmpty()) continue;
            // Splits at the first "=" only, so the text may hold more of them: "Tot=a=b" gives the
            // name "Tot" and the text "a=b".
            const int eq = element.indexOf(QLatin1Char('='));
            if (eq < 0)
                throw ReportError(kFormulaAssignment,
                                  QStringLiteral("Assegnazione di formula senza \"=\": %1").arg(element));
            assignments.push_back({element.left(eq), element.mid(eq + 1)});
        }
        for (auto& f : tpl.formulas) {
            for (const auto& [name, text] : assignments) {
                if (name == f.name) {
                    f.text = text;
                    break;
                }
            }
        }
    }
    if (!request.selection.isEmpty()) tpl.selection = request.selection;
    // A list that is present but empty still clears the template's sort; an absent one keeps it.
    if (request.sortFields) {
        tpl.sort.clear();
        for (const QString& element : *request.sortFields) {
            QString name = element;
            name.replace(QLatin1Char('{'), QLatin1Char(' ')).replace(QLatin1Char('}'), QLatin1Char(' '));
            name = name.trimmed();
            const int dot = name.indexOf(QLatin1Char('.'));
            if (dot < 0)
                throw ReportError(kSortFieldName, QStringLiteral("Campo di ordinamento senza tabella: %1").arg(element));
            const DataTable* table = tpl.table(name.left(dot));
            // The column is looked up under the table's own name, while the sort field keeps the
            // alias the caller wrote.
            if (!table || !source.hasColumn(table->name, name.mid(dot + 1))) continue;
            tpl.sort.push_back({QLatin1Char('{') + name + QLatin1Char('}'), false});
        }
    }
    if (!request.title.isEmpty()) tpl.title = request.title;
}

DrawnReport RenderReport(const ReportTemplate& tpl, RowSource& source) {
    const auto compiled = CompileReport(tpl, Now(), tpl.title);
    return LayOutReport(*compiled, source);
}

}  // namespace velmarp::reports
