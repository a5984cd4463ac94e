/*
 * Reads the rows of a report and turns them into drawn pages. ReadReportRows fetches, filters and
 * sorts; Flow then computes the bands into one flat list of blocks that knows nothing of pages,
 * calling itself for sub-reports; LayOutReport puts the blocks on pages following the break, keep
 * and repeat marks they carry. Texts that need the page number or count get their box in the first
 * pass and their content once all pages exist. Until then they point to evaluators and row sets,
 * so Flow and the main rows must live to the end.
 */
#include "engine/ReportLayout.h"

#include <QDir>
#include <deque>

#include "engine/ExpressionParser.h"
#include "engine/ReportError.h"
#include "engine/TextMeasure.h"
#include "engine/ValueFormat.h"
#include "engine/ValueOps.h"

namespace velmarp::reports {
namespace {

// A text whose value needs the page number or count: filled in last.
struct Pending {
    size_t item;               // index in the block's (later the page's) items
    ExprPtr expr;
    // Points into the item of the template, which has to outlive the layout.
    const QString* format;
    const Evaluator* evaluator;
    // A copy, but its rows pointer still leads to a RowSet that LayOutReport or Flow::subRows_
    // keeps alive.
    EvalScope scope;
};

// A band as computed for one row: a strip of fixed height.
struct Block {
    double height = 0;
    std::vector<DrawItem> items;    // x from the left margin, y from the block's top
    std::vector<Pending> pending;
    int row = -1;                   // row of the main report, -1 for a sub-report's block
    bool breakBefore = false;
    bool breakAfter = false;
    bool keepWithNext = false;
    std::vector<int> repeatHeaders; // header blocks to repeat on top of a new page
};

// Block indexes of a group to be kept on one page, both ends included.
struct KeepRange {
    int first;
    int last;
};

// Bold and italic can only be added to the template's font, not taken away, while underline comes
// from the item alone. A size of 0 keeps that of the template.
FontSpec fontFor(const ReportTemplate& t, const ReportItem& it) {
    FontSpec f = it.font == QLatin1String("compressed") ? t.compressedFont : t.normalFont;
    if (it.fontSize > 0) f.sizePt = it.fontSize;
    f.bold = f.bold || it.bold;
    f.italic = f.italic || it.italic;
    f.underline = it.underline;
    return f;
}

// Appends blocks in print order and owns what they refer to. Blocks name each other by index,
// since the vector moves them as it grows; nothing may be inserted or removed in the middle while
// those indexes are in use.
class Flow {
public:
    Flow(RowSource& source, const RowSet* mainRows) : source_(source), mainRows_(mainRows) {}

    std::vector<Block> blocks;
    std::vector<KeepRange> keeps;
    TextMeasure measure;

    // One evaluator per compiled report, made at first use. It lives as long as the Flow, so a
    // Pending can keep its address.
    const Evaluator& evaluator(const CompiledReport& c) {
        auto& e = evaluators_[&c];
        if (!e) e = std::make_unique<Evaluator>(c.env);
        return *e;
    }

    // Asked again for each row, so the answer is cached by the address of the node. The
    // expressions must outlive the Flow, or a reused address would bring back the answer of
    // another one.
    bool dependsOnPage(const CompiledReport& c, const ExprPtr& e) {
        const auto it = pageDependent_.find(e.get());
        if (it != pageDependent_.end()) return it->second;
        const bool d = DependsOnPage(e, c.env.formulas);
        pageDependent_[e.get()] = d;
        return d;
    }

    // Report header, groups with their headers and footers, details, report footer.
    // `outer`: the headers repeated over the band that holds these rows as a
    // sub-report; they come back over its rows as over the band itself.
    void emitRows(const CompiledReport& c, const RowSet& rows, double x, const std::vector<int>& outer = {}) {
        const ReportTemplate& t = *c.tpl;
        const Evaluator& ev = evaluator(c);
        const int n = rows.size();
        const int levels = int(c.groupKeys.size());
        EvalScope scope;
        scope.rows = &rows;
        // Without rows the report header and footer are still computed, on row -1; groups and
        // details are skipped.
        scope.row = n > 0 ? 0 : -1;
        emitBand(c, t.reportHeader, scope, x, false, outer);

        // All group keys are computed beforehand, because the end of a group is found by looking
        // ahead.
        std::vector<std::vector<Value>> keys(static_cast<size_t>(n), std::vector<Value>(static_cast<size_t>(levels)));
        for (int r = 0; r < n; ++r) {
            EvalScope s{&rows, r, {}, 0, 0};
            for (int l = 0; l < levels; ++l) keys[size_t(r)][size_t(l)] = ev.eval(c.groupKeys[size_t(l)], s);
        }
        // A change at an outer level also breaks the inner ones: from (A, 1) to (B, 1) level 1
        // starts anew although its own key is equal. Needs r of at least 1.
        auto breaksAt = [&](int r, int level) {  // row r starts a new group at `level`
            for (int l = 0; l <= level; ++l)
                if (!ValuesEqual(keys[size_t(r)][size_t(l)], keys[size_t(r - 1)][size_t(l)])) return true;
            return false;
        };

        // State of each level, outermost first: the rows of its open group (end excluded), the
        // first block of that group, and the header block to repeat, -1 for none.
        std::vector<RowRange> open(static_cast<size_t>(levels));
        std::vector<int> keepStart(static_cast<size_t>(levels), -1);
        std::vector<int> repeatHeader(static_cast<size_t>(levels), -1);
        auto repeatsTo = [&](int level) {  // the headers repeated over a band of this level
            std::vector<int> all = outer;
            const std::vector<int> own = activeRepeats(repeatHeader, level);
            all.insert(all.end(), own.begin(), own.end());
            return all;
        };
        auto groupsTo = [&](int level) { return std::vector<RowRange>(open.begin(), open.begin() + level + 1); };
        auto closeGroup = [&](int level, bool moreRows) {
            const Group& g = t.groups[size_t(level)];
            // The footer is computed on the last row of its group; the end is excluded, hence the
            // -1.
            EvalScope s{&rows, open[size_t(level)].end - 1, groupsTo(level), 0, 0};
            emitBand(c, g.footer, s, x, false, repeatsTo(level + 1));  // its own header too
            // The range runs from the group's first block to the last one of its footer. A group
            // that produced no blocks has keepStart equal to the size and is left out.
            if (g.keepTogether && !blocks.empty() && keepStart[size_t(level)] < int(blocks.size()))
                keeps.push_back({keepStart[size_t(level)], int(blocks.size()) - 1});
            // moreRows is false for the groups closed after the last row, so the report footer is
            // not pushed onto a page of its own.
            if (g.newPageAfter && moreRows && !blocks.empty()) blocks.back().breakAfter = true;
            // Cleared only after the footer is computed, as a footer that moves to a new page
            // still gets its own header above it.
            repeatHeader[size_t(level)] = -1;
        };

        for (int r = 0; r < n; ++r) {
            // The outermost level that changes; `levels` means none. Groups close from the inside
            // out and open from the outside in. With keys (A, 1), (A, 2), (B, 2), row 1 gives 1
            // and reopens only the inner group, row 2 gives 0 and reopens both.
            int changed = r == 0 ? 0 : levels;
            for (int l = 0; r > 0 && l < levels; ++l)
                if (breaksAt(r, l)) { changed = l; break; }
            if (r > 0)
                for (int l = levels - 1; l >= changed; --l) closeGroup(l, true);
            for (int l = changed; l < levels; ++l) {
                // The end is known before the header is computed, so the header's scope already
                // covers the whole group.
                int end = r + 1;
                while (end < n && !breaksAt(end, l)) ++end;
                open[size_t(l)] = {r, end};
                keepStart[size_t(l)] = int(blocks.size());
                const Group& g = t.groups[size_t(l)];
                EvalScope s{&rows, r, groupsTo(l), 0, 0};
                const size_t before = blocks.size();
                emitBand(c, g.header, s, x, false, repeatsTo(l));
                // A suppressed header adds no blocks, and then there is nothing to keep or repeat.
                // Of a header made of several blocks, the last is tied to what follows and the
                // first is the one repeated.
                if (blocks.size() > before) {
                    blocks.back().keepWithNext = true;
                    if (g.repeatHeader) repeatHeader[size_t(l)] = int(before);
                }
            }
            EvalScope s{&rows, r, open, 0, 0};
            emitBand(c, t.detail, s, x, false, repeatsTo(levels));
        }
        for (int l = levels - 1; l >= 0 && n > 0; --l) closeGroup(l, false);

        EvalScope last{&rows, n - 1, {}, 0, 0};
        emitBand(c, t.reportFooter, last, x, false, outer);
    }

    // Computes one band for a scope into blocks (several when it holds a sub-report).
    // With `resolvePages` the page number and count in `scope` are used at once.
    void emitBand(const CompiledReport& c, const Band& band, const EvalScope& scope, double x,
                  bool resolvePages, const std::vector<int>& repeats = {}) {
        if (!band.present) return;
        const Evaluator& ev = evaluator(c);
        if (ExprPtr s = c.expr(band.suppressIf); s && ev.test(s, scope)) return;

        // The first sub-report that is not suppressed cuts the band in two, and its rows go
        // between the parts. In a band 100 high with the sub-report from 30 to 50, the upper block
        // is 30 high and the lower 50; an item at 60 lands at 10 in the lower one.
        const ReportItem* sub = nullptr;
        for (const auto& it : band.items)
            if (it.kind == ItemKind::SubReport && !suppressed(c, it, scope)) { sub = &it; break; }
        const double splitY = sub ? sub->rect.top() : band.height;
        const double afterY = sub ? sub->rect.bottom() : band.height;

        Block top;
        top.height = splitY;
        Block bottom;
        bottom.height = std::max(0.0, band.height - afterY);
        for (const auto& it : band.items) {
            if (it.kind == ItemKind::SubReport || suppressed(c, it, scope)) continue;
            const bool above = !sub || it.rect.top() < splitY;
            addItem(c, it, scope, x, above ? 0 : -afterY, above ? top : bottom, resolvePages);
        }
        // Row numbers of a sub-report count in another RowSet. They must not reach the page bands,
        // which are computed on rows of the main report.
        const int mainRow = scope.rows == mainRows_ ? scope.row : -1;
        top.row = bottom.row = mainRow;
        top.breakBefore = band.newPageBefore;
        top.repeatHeaders = repeats;
        bottom.repeatHeaders = repeats;
        const size_t first = blocks.size();
        // An empty strip above a sub-report is dropped. A band without one gives a block even at
        // height 0, so its page breaks have a block to sit on.
        if (top.height > 0 || !top.items.empty() || !sub) blocks.push_back(std::move(top));
        if (sub) {
            // What the band draws above its sub-report heads the rows: it stays with the first.
            if (blocks.size() > first && !blocks.back().items.empty()) blocks.back().keepWithNext = true;
            emitSubreport(c, *sub, scope, x, repeats);
            if (bottom.height > 0 || !bottom.items.empty()) blocks.push_back(std::move(bottom));
        }
        // The page breaks go on the first and last blocks really added, which belong to the
        // sub-report when the strip above or below it was dropped.
        if (blocks.size() > first) {
            blocks[first].breakBefore = band.newPageBefore;
            blocks.back().breakAfter = band.newPageAfter;
        }
    }

    // Header blocks of the levels below `levels`, outermost first, which is also the order they
    // are printed in on a new page.
    std::vector<int> activeRepeats(const std::vector<int>& headers, int levels) const {
        std::vector<int> out;
        for (int l = 0; l < levels && l < int(headers.size()); ++l)
            if (headers[size_t(l)] >= 0) out.push_back(headers[size_t(l)]);
        return out;
    }

    // Fills a text item (or a pending one) with its final text.
    void setText(DrawItem& d, const QString& text, bool canGrow, double* grownHeight) {
        // A text with line breaks is wrapped even when it may not grow; any other is cut to the
        // width of its box.
        const bool multiLine = canGrow || text.contains(QLatin1Char('\n'));
        if (!multiLine) {
            d.text = measure.cut(d.font, text, d.rect.width());
            return;
        }
        QStringList lines = measure.wrap(d.font, text, d.rect.width());
        const double lh = measure.lineHeight(d.font);
        if (canGrow) {
            const double need = lines.size() * lh;
            if (need > d.rect.height()) d.rect.setHeight(need);
            // The bottom edge, not the height, is handed back: the block has to reach that far
            // down from its top.
            if (grownHeight) *grownHeight = d.rect.bottom();
        } else {
            // Only whole lines stay, but at least one: a box 25 high with lines of 12 keeps two.
            // The small addition saves the last line when an exact multiple comes out slightly too
            // low.
            const int fit = std::max(1, int(d.rect.height() / lh + 1e-6));
            while (lines.size() > fit) lines.removeLast();
        }
        d.text = lines.join(QLatin1Char('\n'));
        d.wrap = true;
    }

private:
    RowSource& source_;
    const RowSet* mainRows_;
    std::map<const CompiledReport*, std::unique_ptr<Evaluator>> evaluators_;
    std::map<const Expr*, bool> pageDependent_;
    // Keeps the rows of each sub-report after emitSubreport returns, since pending texts in the
    // blocks still point to them.
    std::deque<std::shared_ptr<RowSet>> subRows_;
    QHash<QString, std::shared_ptr<const QImage>> images_;

    bool suppressed(const CompiledReport& c, const ReportItem& it, const EvalScope& scope) {
        ExprPtr s = c.expr(it.suppressIf);
        return s && evaluator(c).test(s, scope);
    }

    // Adds one item to a block, moved by x and dy. A text that grows raises the height of the
    // block, while the other items stay where they are.
    void addItem(const CompiledReport& c, const ReportItem& it, const EvalScope& scope, double x, double dy,
                 Block& block, bool resolvePages) {
        DrawItem d;
        d.rect = it.rect.translated(x, dy);
        d.color = it.color;
        switch (it.kind) {
        case ItemKind::Line:
            d.kind = DrawKind::Line;
            d.lineWidth = it.lineWidth;
            block.items.push_back(d);
            return;
        case ItemKind::Box:
            d.kind = DrawKind::Box;
            d.lineWidth = it.lineWidth;
            d.fill = it.fill;
            block.items.push_back(d);
            return;
        case ItemKind::Image:
            d.kind = DrawKind::Image;
            d.image = image(c.tpl->folder, it.source);
            block.items.push_back(d);
            return;
        case ItemKind::SubReport: return;
        case ItemKind::Text:
        case ItemKind::Field: break;
        }
        d.kind = DrawKind::Text;
        d.font = fontFor(*c.tpl, it);
        d.align = it.align;
        double grown = 0;
        if (it.kind == ItemKind::Text) {
            setText(d, it.text, it.canGrow, &grown);
        } else {
            ExprPtr e = c.expr(it.text);
            if (!e) return;
            // The box is added now with no text, so the item keeps its place in the drawing order.
            // The index is taken before the item is added and therefore points to it.
            if (!resolvePages && dependsOnPage(c, e)) {
                block.pending.push_back({block.items.size(), e, &it.format, &evaluator(c), scope});
                block.items.push_back(d);
                return;
            }
            setText(d, FormatForReport(evaluator(c).eval(e, scope), it.format), it.canGrow, &grown);
        }
        block.height = std::max(block.height, grown);
        block.items.push_back(std::move(d));
    }

    std::shared_ptr<const QImage> image(const QString& folder, const QString& source) {
        // Images are cached by absolute path, so a picture in a detail band is read once and
        // shared by all rows.
        const QString path = QDir(folder).absoluteFilePath(source);
        auto it = images_.constFind(path);
        if (it != images_.constEnd()) return it.value();
        auto img = std::make_shared<const QImage>(path);
        if (img->isNull())
            throw ReportError(kTemplateUnreadable, QStringLiteral("Immagine del modello non leggibile: %1").arg(path));
        images_.insert(path, img);
        return img;
    }

    void emitSubreport(const CompiledReport& c, const ReportItem& it, const EvalScope& scope, double x,
                       const std::vector<int>& repeats) {
        const auto found = c.subreports.find(it.subreport.get());
        if (found == c.subreports.end()) return;
        const CompiledReport& sc = *found->second;
        std::vector<std::pair<FieldRef, Value>> equal;
        // Each link becomes an equality condition: the sub-report's field must equal the main
        // expression computed on the current row. The rows are therefore read again for each band
        // that holds the sub-report.
        for (const auto& link : it.links) {
            ExprPtr subField = ParseExpression(link.subField, QStringLiteral("collegamento del sottoreport"));
            if (subField->kind != ExprKind::Field)
                throw ReportError(kFormulaSyntax,
                                  QStringLiteral("Il collegamento del sottoreport deve indicare un campo: %1").arg(link.subField));
            equal.push_back({FieldRef{subField->table, subField->name},
                             evaluator(c).eval(c.expr(link.mainExpression), scope)});
        }
        auto rows = ReadReportRows(sc, source_, equal);
        subRows_.push_back(rows);
        // The repeated headers of the outer band are passed on, so they also come back when the
        // sub-report's rows run over the page.
        emitRows(sc, *rows, x + it.rect.left(), repeats);
    }
};

// The text may not grow here: the blocks are already placed, so a taller box would run into what
// follows.
void resolvePending(Flow& flow, DrawItem& d, const Pending& p, int page, int pageCount) {
    EvalScope s = p.scope;
    s.pageNumber = page;
    s.pageCount = pageCount;
    flow.setText(d, FormatForReport(p.evaluator->eval(p.expr, s), *p.format), false, nullptr);
}

struct PageBuild {
    std::vector<DrawItem> items;
    std::vector<Pending> pending;
    // First row of the main report placed on this page, used for the page header and footer; -1 if
    // there is none.
    int firstRow = -1;
};

}  // namespace

// The source may do the filtering and sorting itself or leave them: what it reports as not done is
// done here, the filter first so that only kept rows are sorted.
std::shared_ptr<RowSet> ReadReportRows(const CompiledReport& c, RowSource& source,
                                       const std::vector<std::pair<FieldRef, Value>>& equal) {
    DataRequest req;
    req.tables = c.tpl->tables;
    req.fields = c.fields;
    req.filter = c.selection;
    req.formulas = &c.env.formulas;
    req.equal = equal;
    // The order is passed to the source only if every key is a plain field. One computed key
    // empties the list, and the sort is done here instead.
    bool plainOrder = true;
    for (const auto& [key, desc] : c.order) {
        if (key->kind != ExprKind::Field) { plainOrder = false; break; }
        req.order.push_back({FieldRef{key->table, key->name}, desc});
    }
    if (!plainOrder) req.order.clear();
    FetchResult got = source.fetch(req);
    auto rows = std::make_shared<RowSet>(std::move(got.rows));

    Evaluator ev(c.env);
    if (got.remainingFilter) {
        auto& all = rows->rows();
        std::vector<std::vector<Value>> kept;
        kept.reserve(all.size());
        for (int r = 0; r < int(all.size()); ++r)
            if (ev.test(got.remainingFilter, EvalScope{rows.get(), r, {}, 0, 0})) kept.push_back(std::move(all[size_t(r)]));
        all = std::move(kept);
    }
    // If the order was not passed on, the source's `ordered` cannot refer to it, so it counts only
    // together with plainOrder.
    if (!c.order.empty() && !(got.ordered && plainOrder)) {
        const int n = rows->size();
        std::vector<std::vector<Value>> keys(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            for (const auto& [key, desc] : c.order) keys[size_t(r)].push_back(ev.eval(key, EvalScope{rows.get(), r, {}, 0, 0}));
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) order[size_t(i)] = i;
        // Indexes are sorted with keys computed once per row. The sort is stable, so rows with
        // equal keys stay in the order the source gave; the second member of a key reverses its
        // comparison.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t k = 0; k < c.order.size(); ++k) {
                const int cmp = CompareValues(keys[size_t(a)][k], keys[size_t(b)][k]);
                if (cmp != 0) return c.order[k].second ? cmp > 0 : cmp < 0;
            }
            return false;
        });
        std::vector<std::vector<Value>> sorted;
        sorted.reserve(size_t(n));
        // Each index occurs once in the order, so every row can be moved instead of copied.
        for (int i : order) sorted.push_back(std::move(rows->rows()[size_t(i)]));
        rows->rows() = std::move(sorted);
    }
    return rows;
}

DrawnReport LayOutReport(const CompiledReport& c, RowSource& source) {
    const ReportTemplate& t = *c.tpl;
    std::shared_ptr<RowSet> rows = ReadReportRows(c, source);
    Flow flow(source, rows.get());
    flow.emitRows(c, *rows, 0);

    const QSizeF page = t.page.pageSizePt();
    // The room for the page header and footer is taken from every page, even where suppressIf
    // leaves the band out, so the body has the same height throughout.
    const double headerH = t.pageHeader.present ? t.pageHeader.height : 0;
    const double footerH = t.pageFooter.present ? t.pageFooter.height : 0;
    const double bodyTop = t.page.top + headerH;
    const double bodyBottom = page.height() - t.page.bottom - footerH;
    const double bodyH = bodyBottom - bodyTop;

    // Starts with one page, so a report without blocks still gives a page with its header and
    // footer.
    std::vector<PageBuild> pages(1);
    double y = bodyTop;
    // Blocks are moved onto their page; repeated headers are copied.
    auto place = [&](Block& b, bool copy) {
        PageBuild& p = pages.back();
        // Pending texts count from the start of their block and are shifted to count from the
        // start of the page: with 12 items already there, item 3 becomes 15.
        const size_t base = p.items.size();
        for (auto& it : b.items) {
            if (copy) p.items.push_back(it); else p.items.push_back(std::move(it));
            p.items.back().rect.translate(t.page.left, y);
        }
        for (const auto& pd : b.pending) {
            p.pending.push_back(pd);
            p.pending.back().item = base + pd.item;
        }
        if (p.firstRow < 0 && b.row >= 0) p.firstRow = b.row;
        y += b.height;
    };

    // Nested groups can start at the same block, and then the widest counts: ranges 3 to 5 and 3
    // to 9 give 9.
    std::vector<int> keepAt(flow.blocks.size(), -1);  // last block of the widest range starting here
    for (const auto& k : flow.keeps)
        keepAt[size_t(k.first)] = std::max(keepAt[size_t(k.first)], k.last);

    // Sorted and without duplicates for the binary search below. Moving the items of such a block
    // would leave later copies empty.
    std::vector<int> repeatedHeaders;  // blocks that may be copied again later: never moved
    for (const auto& b : flow.blocks)
        for (int h : b.repeatHeaders) repeatedHeaders.push_back(h);
    std::sort(repeatedHeaders.begin(), repeatedHeaders.end());
    repeatedHeaders.erase(std::unique(repeatedHeaders.begin(), repeatedHeaders.end()), repeatedHeaders.end());

    bool forced = false;
    for (size_t i = 0; i < flow.blocks.size(); ++i) {
        Block& b = flow.blocks[i];
        // An empty page is never left, so a block taller than the body is placed there without a
        // blank page before it.
        const bool empty = y <= bodyTop + 1e-6;
        bool newPage = !empty && (forced || b.breakBefore || y + b.height > bodyBottom + 1e-6);
        // A kept group moves to a new page only if it fits on one. With a body of 700 and 500
        // used, a group of 300 moves, while one of 800 starts where it is.
        if (!newPage && !empty && keepAt[i] >= 0) {
            double total = 0;
            for (int k = int(i); k <= keepAt[i]; ++k) total += flow.blocks[size_t(k)].height;
            newPage = total <= bodyH && y + total > bodyBottom + 1e-6;
        }
        // The same test for a block and its successor, so a group header does not stay alone at
        // the bottom of a page.
        if (!newPage && !empty && b.keepWithNext && i + 1 < flow.blocks.size()) {
            const double both = b.height + flow.blocks[i + 1].height;
            newPage = both <= bodyH && y + both > bodyBottom + 1e-6;
        }
        // A break after a block takes effect only when another block follows, so a break after the
        // last one adds no blank page.
        forced = false;
        if (newPage) {
            pages.emplace_back();
            y = bodyTop;
            for (int h : b.repeatHeaders)
                if (h != int(i)) place(flow.blocks[size_t(h)], true);
        }
        const bool repeated = std::binary_search(repeatedHeaders.begin(), repeatedHeaders.end(), int(i));
        place(b, repeated);
        forced = b.breakAfter;
    }

    DrawnReport out;
    out.title = c.env.title;
    out.pageSize = t.page.size;
    out.orientation = t.page.orientation;
    out.pageSizePt = page;
    const int pageCount = int(pages.size());
    for (int p = 0; p < pageCount; ++p) {
        PageBuild& pb = pages[size_t(p)];
        // The page count is final only now that all blocks are placed.
        for (const auto& pd : pb.pending) resolvePending(flow, pb.items[pd.item], pd, p + 1, pageCount);
        DrawnPage dp;
        // A page without rows of the main report falls back to row 0, and an empty report to -1.
        EvalScope scope{rows.get(), pb.firstRow >= 0 ? pb.firstRow : (rows->size() > 0 ? 0 : -1), {}, p + 1, pageCount};
        auto pageBand = [&](const Band& band, double top) {
            // emitBand appends to the common list, so the page band's blocks are read from its end
            // and then cut off again, leaving the list as it was for the next band.
            const size_t first = flow.blocks.size();
            // Page and count are known here, so the texts are resolved at once; pending ones would
            // be lost with the blocks.
            flow.emitBand(c, band, scope, 0, true);
            for (size_t k = first; k < flow.blocks.size(); ++k)
                for (auto it : flow.blocks[k].items) {
                    it.rect.translate(t.page.left, top);
                    dp.items.push_back(std::move(it));
                }
            flow.blocks.resize(first);
        };
        pageBand(t.pageHeader, t.page.top);
        for (auto& it : pb.items) dp.items.push_back(std::move(it));
        pageBand(t.pageFooter, bodyBottom);
        out.pages.push_back(std::move(dp));
    }
    return out;
}

}  // namespace velmarp::reports
