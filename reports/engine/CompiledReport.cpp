/*
 * Turns a template into parsed expressions and the list of fields its rows must carry. Formulas
 * are parsed first, because CollectFields follows references into them; selection, groups and sort
 * come next, and Compiler then walks the bands and compiles subreports recursively. Results are
 * keyed by the address of the template's own strings, so the template must outlive the compiled
 * report and must not be copied or changed in between.
 */
#include "engine/CompiledReport.h"

#include "engine/ExpressionParser.h"

namespace velmarp::reports {
namespace {

class Compiler {
public:
    explicit Compiler(CompiledReport& c) : c_(c) {}

    void add(const QString& text, const QString& what) {
        if (text.trimmed().isEmpty()) return;
        ExprPtr e = ParseExpression(text, what);
        // Two items with the same text get an entry each, as the key is the address and not the
        // content.
        c_.expressions[&text] = e;
        CollectFields(e, c_.env.formulas, c_.fields);
    }

    void band(const Band& b, const QString& where) {
        // An absent band is not parsed, so mistakes in its expressions go unreported.
        if (!b.present) return;
        add(b.suppressIf, QStringLiteral("condizione della sezione %1").arg(where));
        for (const auto& it : b.items) {
            add(it.suppressIf, QStringLiteral("condizione di un elemento della sezione %1").arg(where));
            if (it.kind == ItemKind::Field)
                add(it.text, QStringLiteral("campo della sezione %1").arg(where));
            if (it.kind == ItemKind::SubReport) {
                for (const auto& link : it.links) {
                    add(link.mainExpression, QStringLiteral("collegamento del sottoreport"));
                    // Parsed only to report a mistake early. The result is dropped and its field
                    // is not collected here, because it belongs to the subreport's rows.
                    ParseExpression(link.subField, QStringLiteral("collegamento del sottoreport"));
                }
                if (it.subreport)
                    c_.subreports[it.subreport.get()] =
                        CompileReport(*it.subreport, c_.env.printDate, c_.env.title);
            }
        }
    }

private:
    CompiledReport& c_;
};

}  // namespace

// Pass the template's own string: an equal copy has another address and gives null.
ExprPtr CompiledReport::expr(const QString& text) const {
    const auto it = expressions.find(&text);
    return it == expressions.end() ? nullptr : it->second;
}

std::shared_ptr<CompiledReport> CompileReport(const ReportTemplate& t, const QDateTime& printDate,
                                              const QString& title) {
    auto c = std::make_shared<CompiledReport>();
    c->tpl = &t;
    c->env.printDate = printDate;
    c->env.title = title;
    for (const auto& f : t.formulas)
        c->env.formulas.insert(f.name, ParseExpression(f.text.trimmed().isEmpty() ? QStringLiteral("\"\"") : f.text,
                                                       QStringLiteral("formula @%1").arg(f.name)));
    // Fields read by formulas count even when no item shows them (a selection may use them).
    for (auto it = c->env.formulas.cbegin(); it != c->env.formulas.cend(); ++it)
        CollectFields(it.value(), c->env.formulas, c->fields);

    Compiler comp(*c);
    if (!t.selection.trimmed().isEmpty()) {
        c->selection = ParseExpression(t.selection, QStringLiteral("formula di selezione"));
        CollectFields(c->selection, c->env.formulas, c->fields);
    }
    // Group keys enter the order before the sort fields, which keeps the rows of a group together:
    // a group on City with a sort on Name orders by City, then Name. groupKeys and groupNames keep
    // the same index as t.groups.
    for (const auto& g : t.groups) {
        ExprPtr key = ParseExpression(g.expression, QStringLiteral("espressione del gruppo %1").arg(g.name));
        CollectFields(key, c->env.formulas, c->fields);
        c->groupKeys.push_back(key);
        c->order.push_back({key, g.descending});
        c->env.groupNames << g.name;
    }
    for (const auto& s : t.sort) {
        ExprPtr key = ParseExpression(s.expression, QStringLiteral("campo di ordinamento"));
        CollectFields(key, c->env.formulas, c->fields);
        c->order.push_back({key, s.descending});
    }
    comp.band(t.reportHeader, QStringLiteral("intestazione del report"));
    comp.band(t.pageHeader, QStringLiteral("intestazione di pagina"));
    for (const auto& g : t.groups) {
        comp.band(g.header, QStringLiteral("intestazione del gruppo %1").arg(g.name));
        comp.band(g.footer, QStringLiteral("piede del gruppo %1").arg(g.name));
    }
    comp.band(t.detail, QStringLiteral("dettaglio"));
    comp.band(t.pageFooter, QStringLiteral("piè di pagina"));
    comp.band(t.reportFooter, QStringLiteral("piede del report"));
    return c;
}

}  // namespace velmarp::reports
