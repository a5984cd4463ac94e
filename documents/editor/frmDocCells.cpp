// The rules of the editor's row cells: the display-free checks of
// EditorCellRules, then the cells they fill and the totals that follow.
#include <algorithm>

#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"

#include "ProgramHost.h"
#include "core/Prompt.h"
#include <QCheckBox>

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "editor/ArticleRowDefaults.h"
#include "editor/EditorCellRules.h"
#include "lists/frmList2.h"
#include "text/TypedEntry.h"
#include "errors/ErrorReporter.h"
#include "forms/FieldError.h"
#include "forms/ValidationCodes.h"
#include "grid/FlexGrid.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

using namespace doc_detail;
using host::Host;

// Checks one cell and carries out what follows from it. `CheckDocCell` returns a code, the text as
// it should appear and values for other cells; this method writes them, then brings the engine,
// the totals and the contribution rows up to date. False means the cell is refused.
bool frmDoc::validateCell(int mode, int row, int col) {
    // Heading rows and positions outside the columns have nothing to check and count as valid.
    if (row < grid_->FixedRows() || col < 0 || size_t(col) >= columns_.size()) return true;
    const QString key = columns_[size_t(col)].key;
    CellOutcome out;
    try {
        CellRow cells;
        const int unit = DocColumnIndex(columns_, QStringLiteral("UM"));
        // Not every document type has a unit column; without it the check runs with the unit left
        // unset.
        if (unit >= 0) cells.unit = grid_->TextMatrix(row, unit);
        // The check itself has no display, so it calls back here when the user must pick among
        // several articles.
        cells.chooseArticle = [this](const QString& title, const std::vector<ArticleChoice>& choices) {
            return chooseArticle(title, choices);
        };
        out = CheckDocCell(context(), columns_, key, grid_->TextMatrix(row, col), cells);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Validazione dati"));
        // A check that could not be completed refuses the cell.
        return false;
    }
    // The offer is made only while the user is editing. Accepting it opens the service's record
    // and still refuses the cell, which must be validated again afterwards; declining goes on to
    // the normal error.
    if (out.offerNewArticle && fillMode_ == forms::FillEditing) {
        if (AskYesNo(QStringLiteral("Codice servizio inesistente: vuoi crearlo?"), QString(), PromptIcon::Question)) {
            Host().RunCommand(QStringLiteral("zaru\\anagservizi\\") + out.text);
            return false;
        }
    }
    if (out.code != forms::FieldValid) return forms::ShowFieldError(out.code, out.message, grid_, mode);
    if (grid_->TextMatrix(row, col) != out.text) grid_->setTextMatrix(row, col, out.text);
    for (const auto& [fillKey, fillText] : out.fills) {
        const int target = DocColumnIndex(columns_, fillKey);
        // Values for columns this document type does not have are dropped.
        if (target >= 0) grid_->setTextMatrix(row, target, fillText);
    }
    if (key.compare(QLatin1String("articolo"), Qt::CaseInsensitive) == 0 && fillMode_ == forms::FillEditing) {
        // Another article on the row: a contribution on it is computed anew.
        const auto shown = articlesShown_.find(row);
        // Must run before `applyArticle`, which records the new article in `articlesShown_` and
        // would make the row look unchanged. Case is ignored, so `abc` retyped as `ABC` keeps the
        // contribution's base.
        if (shown == articlesShown_.end() || shown->second.compare(out.text, Qt::CaseInsensitive) != 0) {
            contributionBases_.erase(row);
            contributionAsMade_.erase(row);
        }
        try {
            applyArticle(row, out.text);
        } catch (const std::exception& e) {
            // The error is reported, but the amounts are still recomputed from what the grid now
            // holds.
            MngError(e, QStringLiteral("Validazione dati"));
        }
        recomputeFromGrid();
        // A contribution article entered is computed at once; another article changes its base.
        recalcContributionRows();
    } else if (out.recalc) {
        // The row's amounts and the totals follow; with packages counted the
        // quantity follows the units per package.
        const int e = engineRowOf(row);
        // The engine has no row for this grid row yet, for example when it was blank until now, so
        // all rows are read again.
        if (e < 0) {
            recomputeFromGrid();
        } else {
            const EditorRow& computed = engine_->rows()[size_t(e)];
            showEngineRow(row, computed, false);
            const int qta = DocColumnIndex(columns_, QStringLiteral("Qta"));
            if ((key.compare(QLatin1String("umImb"), Qt::CaseInsensitive) == 0 ||
                 key.compare(QLatin1String("qtaImb"), Qt::CaseInsensitive) == 0) &&
                qta >= 0 && !computed.qta.isZero())
                grid_->setTextMatrix(row, qta, FormatAsText(Value(computed.qta), QStringLiteral("0.00;-0.00;#")));
            showTotals();
            // Typing in a contribution row does not start the recalculation, which could overwrite
            // what was just typed there.
            if (fillMode_ == forms::FillEditing && !isContributionRow(row)) recalcContributionRows();
        }
    }
    // A delivery date typed is proposed for the next articles.
    if (key.compare(QLatin1String("datacons"), Qt::CaseInsensitive) == 0 && !out.text.trimmed().isEmpty())
        deliveryDate_ = out.text.trimmed();
    return forms::ShowFieldError(forms::FieldValid, QString(), grid_, mode);
}

// Gathers what the defaults of an article depend on, from the row, the header and the stock
// movement code, and writes the cells that `ArticleRowDefaults` returns.
void frmDoc::applyArticle(int row, const QString& article) {
    ArticleRowRequest r;
    r.article = article;
    const auto shown = articlesShown_.find(row);
    // A row with no article recorded counts as changed.
    r.changed = shown == articlesShown_.end() || shown->second.compare(article, Qt::CaseInsensitive) != 0;
    for (size_t c = 0; c < columns_.size(); ++c) r.cells[columns_[c].key] = grid_->TextMatrix(row, int(c));
    const DocumentContext ctx = context();
    const db::Recordset causal = ctx.connection.query(
        QStringLiteral("SELECT TipoMov, ValoreProp FROM TabCauMagaz WHERE Codice = ?"), {Value(text(QStringLiteral("txt(6)")))});
    // With an unknown movement code the request keeps its initial values.
    if (!causal.isEmpty()) {
        r.tipoMov = causal.text(QStringLiteral("TipoMov"));
        r.valoreProp = int(causal.integer(QStringLiteral("ValoreProp")));
    }
    r.partyType = text(QStringLiteral("pnl(6)"));
    r.partyCode = text(QStringLiteral("txt(8)"));
    r.partyVatCode = text(QStringLiteral("pnl(30)"));
    if (auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkNoRit")))) r.partyNoWithholding = box->isChecked();
    r.hasWithholding = DocColumnIndex(columns_, QStringLiteral("codrit")) >= 0;
    r.deposito = text(QStringLiteral("txt(7)"));
    r.codLis = text(QStringLiteral("txt(14)"));
    r.contratto = text(QStringLiteral("txt(34)"));
    const QString rowDate = r.cells[QStringLiteral("datarif")].trimmed();
    // The row's own date comes first, then the document's date if the row has none. A text that
    // cannot be read as a date gives today.
    r.date = ReadDateEntry(rowDate.isEmpty() ? text(QStringLiteral("txt(3)")) : rowDate, Today()).value_or(Today());
    r.agentCommission = shownNumber(text(QStringLiteral("pnl(27)")));
    r.zoneCommission = shownNumber(text(QStringLiteral("pnl(28)")));
    r.deliveryDate = deliveryDate_;
    if (auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkSconti")))) r.applyDiscounts = box->isChecked();
    r.discount1 = text(QStringLiteral("txt(29)"));
    r.discount2 = text(QStringLiteral("txt(30)"));
    r.amountDiscount1 = text(QStringLiteral("txt(35)"));
    r.amountDiscount2 = text(QStringLiteral("txt(36)"));
    if (auto* box = qobject_cast<QCheckBox*>(control(QStringLiteral("chkIVAInc")))) r.vatInclusive = box->isChecked();
    r.supplierCodes = DocColumnIndex(columns_, QStringLiteral("codartfor")) >= 0;
    bool amountDiscountWritten = false;
    for (const auto& [fillKey, fillText] : ArticleRowDefaults(ctx, r)) {
        const int target = DocColumnIndex(columns_, fillKey);
        if (target < 0) continue;
        grid_->setTextMatrix(row, target, fillText);
        // Reached only for columns that exist, so the flag means that an amount discount was
        // really put on the row.
        amountDiscountWritten = amountDiscountWritten || fillKey.startsWith(QLatin1String("scInc"));
    }
    // From now on, validating the same article again counts as no change.
    articlesShown_[row] = article;
    // An extension's own article search completes the row.
    if (customArticleLookup_ && (r.changed || amountDiscountWritten))
        Host().RaiseHook({QStringLiteral("DocLookupArt"), QVariant::fromValue<QObject*>(this)});
}

// A contribution row has 2 in `TipoZaru`; without that column there are none.
bool frmDoc::isContributionRow(int gridRow) const {
    const int kind = grid_->ColByName(QStringLiteral("TipoZaru"));
    return kind >= 0 && grid_->TextMatrix(gridRow, kind).trimmed() == QLatin1String("2");
}

// Pairs each contribution row of the grid with its index in the engine. Rows the engine does not
// hold are left out, so callers can use the index without checking it.
std::vector<std::pair<int, size_t>> frmDoc::contributionRows() {
    std::vector<int> rows;
    for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r)
        if (isContributionRow(r)) rows.push_back(r);
    std::vector<std::pair<int, size_t>> found;
    if (rows.empty()) return found;
    const std::vector<int> engineRows = engineRowsOf(rows);
    for (size_t i = 0; i < rows.size(); ++i)
        if (engineRows[i] >= 0) found.emplace_back(rows[i], size_t(engineRows[i]));
    return found;
}

void frmDoc::recalcContributionRows() {
    if (amountsFrozen_) return;
    for (const auto& [row, engineRow] : contributionRows()) {
        const auto kept = contributionBases_.find(row);
        // Skipping rows whose base is the same keeps an amount the user changed by hand. A row
        // with no base recorded is always computed.
        if (kept != contributionBases_.end() && kept->second == engine_->ContributionBase(engineRow)) continue;
        CalcCPARow(row);
    }
}

// Records the present bases as already dealt with, so `recalcContributionRows` leaves these rows
// alone until a base changes.
void frmDoc::keepContributionBases() {
    for (const auto& [row, engineRow] : contributionRows()) contributionBases_[row] = engine_->ContributionBase(engineRow);
}

// True only while the row's base is still the one recorded when it was made; one changed amount
// beneath it is enough to make it false.
bool frmDoc::contributionAsMade(int gridRow, size_t engineRow) const {
    const auto made = contributionAsMade_.find(gridRow);
    return made != contributionAsMade_.end() && made->second == engine_->ContributionBase(engineRow);
}

// Feeds the whole grid to the engine again and shows the totals. The grid's row cells are not
// rewritten here; callers that need that use `showEngineRow`. `engine_` must exist.
void frmDoc::recomputeFromGrid() {
    std::vector<long long> services;
    const std::vector<std::vector<QString>> texts = gridTexts(services);
    ReadDraftRows(columns_, texts, services, *engine_, loadedOf(texts.size()));
    showTotals();
}

std::vector<LoadedRow> frmDoc::loadedOf(size_t rows) const {
    std::vector<LoadedRow> loaded;
    for (size_t i = 0; i < rows; ++i) {
        // Texts start at the first row below the headings while `loadedRows_` is indexed by grid
        // row: with one fixed row, text 0 goes with `loadedRows_[1]`. Rows added since loading get
        // an empty entry.
        const size_t r = i + size_t(grid_->FixedRows());
        loaded.push_back(r < loadedRows_.size() ? loadedRows_[r] : LoadedRow{});
    }
    return loaded;
}

QString frmDoc::chooseArticle(const QString& title, const std::vector<ArticleChoice>& choices) {
    QStringList marks;
    std::vector<Value> codes;
    for (const ArticleChoice& choice : choices) {
        // One placeholder per code, so three choices give `?, ?, ?` and the codes are bound as
        // values.
        marks << QStringLiteral("?");
        codes.emplace_back(choice.code);
    }
    frmList2 list(this);
    list.RecordSource = context().connection.query(
        QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli WHERE CodArt IN (%1) ORDER BY CodArt")
            .arg(marks.join(QStringLiteral(", "))),
        codes);
    list.FieldsName = QStringLiteral("Codice");
    list.Title = title;
    list.BrowseField = QStringLiteral("Codice");
    // Closing the list without choosing returns an empty code.
    return list.ShowList() ? list.GetData(Value(QStringLiteral("Codice"))).toText() : QString();
}

void frmDoc::vatInclusiveChanged(bool on) {
    const int price = grid_->ColByName(QStringLiteral("prezzo"));
    if (price >= 0) grid_->setColCaption(price, on ? QStringLiteral("Prezzo IVA incl.") : QStringLiteral("Prezzo"));
    // The heading is already right at this point. Stopping here avoids a recalculation when the
    // box is merely set to what the engine already has.
    if (!engine_ || engine_->settings().vatInclusive == on) return;
    engine_->settings().vatInclusive = on;
    std::vector<long long> services;
    // The texts are taken before the rows are rewritten, so the loop below can tell which grid
    // rows were filled.
    const std::vector<std::vector<QString>> texts = gridTexts(services);
    recomputeFromGrid();
    size_t e = 0;
    for (size_t g = 0; g < texts.size() && e < engine_->rows().size(); ++g) {
        const bool filled = std::any_of(texts[g].begin(), texts[g].end(),
                                        [](const QString& t) { return !t.trimmed().isEmpty(); });
        // The engine index moves on only for filled rows: with rows 1 and 3 filled and 2 blank,
        // engine row 0 goes to grid row 1 and engine row 1 to grid row 3. The `g + 1` relies on
        // the single heading row set in `initDocGrid`.
        if (filled) showEngineRow(int(g + 1), engine_->rows()[e++], false);
    }
}

}  // namespace velmarp::documents
