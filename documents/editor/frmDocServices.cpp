// The import of the services rendered to the counterpart as rows, the
// contribution row placed after them.

#include <QCheckBox>
#include <QLabel>
#include <optional>

#include "ProgramHost.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "editor/ArticleRowDefaults.h"
#include "editor/ServicesImport.h"
#include "lookups/ArticleCodes.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "errors/ErrorReporter.h"
#include "grid/FlexGrid.h"
#include "lookups/FeeDefaults.h"

namespace velmarp::documents {

using host::Host;

namespace {

const QString kImportTitle = QStringLiteral("Importa servizi cliente");

}  // namespace

// Works in a fixed order: take out the old contribution row, insert the services at the cursor,
// compute their amounts, put the contribution back below the last filled row, then recompute the
// document. The contribution comes last because it is worked out on the rows above it.
void frmDoc::ImportServizi() {
    const QString partyType = text(QStringLiteral("pnl(6)")).trimmed().toUpper();
    const QString partyCode = text(QStringLiteral("txt(8)")).trimmed();
    if ((partyType != QLatin1String("C") && partyType != QLatin1String("F")) || partyCode.isEmpty()) {
        ShowMessage(QStringLiteral("E' necessario selezionare un cliente per poter importare i servizi prestati!"),
                    windowTitle(), PromptIcon::Information);
        return;
    }
    if ((!newDocument_ && !editable_) || amountsFrozen_) return;  // a stored document shown read-only
    // The services register as a picker: the IDs ticked there, checked
    // again below against the document's own client.
    const std::optional<std::vector<long long>> chosen = Host().PickServices(partyType, partyCode);
    // A cancelled picker and one confirmed with nothing ticked both leave the document untouched.
    if (!chosen || chosen->empty()) return;
    // The text being typed is written to its own row now, before inserts and deletes shift the
    // rows.
    if (grid_->inEditMode()) grid_->Update();
    // Rows move under the cell editor: it shows the current cell again
    // before the cursor moves, so that no stale text is written back.
    const auto syncEditor = [this] {
        if (grid_->Row() >= grid_->FixedRows() && grid_->Row() < grid_->Rows())
            grid_->editor()->setText(grid_->TextMatrix(grid_->Row(), grid_->Col()));
    };
    try {
        const DocumentContext ctx = context();
        FeeDefaults fees;
        RecuperoDefaultParcella(ctx, fees);
        const std::vector<BillableService> services = ChosenServices(ctx.connection, partyType, partyCode, *chosen);
        const int articleCol = grid_->ColByName(QStringLiteral("articolo"));
        // Gives an empty text for a column this grid does not have, and put below ignores one, so
        // the code can name columns without checking for them first.
        auto cell = [&](int row, const char* key) {
            const int c = grid_->ColByName(QString::fromLatin1(key));
            return c < 0 ? QString() : grid_->TextMatrix(row, c).trimmed();
        };
        auto put = [&](int row, const QString& key, const QString& value) {
            const int c = grid_->ColByName(key);
            if (c >= 0) grid_->setTextMatrix(row, c, value);
        };

        QString contribution;
        // The contribution row moves after the services, worked out again: it
        // keeps the number it was stored with, which other documents may name.
        LoadedRow contributionLoaded;
        // If the type has no contribution, or its code is not found, contribution stays empty and
        // the block that puts the row back is skipped. The services are still imported.
        if (type_.GestioneCPA) {
            if (const std::optional<ContributionService> cpa = ReadContributionService(ctx.connection))
                contribution = cpa->code.trimmed();
            if (contribution.isEmpty()) {
                ShowMessage(QStringLiteral("Il tipo documento corrente (%1) risulta essere soggetto a C.P.A. ma il "
                                           "corrispondente codice C.P.A. non è stato trovato nell'anagrafica servizi! "
                                           "Verificare l'esistenza del codice nell'anagrafica servizi.")
                                .arg(type_.Descrizione),
                            kImportTitle, PromptIcon::Information);
            } else {
                for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r)
                    if (cell(r, "articolo").compare(contribution, Qt::CaseInsensitive) == 0) {
                        // Copied before DeleteRow, while r still names this row. The loop must
                        // stop after the delete, since the rows below have moved up; one matching
                        // row is removed, not more.
                        if (size_t(r) < loadedRows_.size()) contributionLoaded = loadedRows_[size_t(r)];
                        grid_->DeleteRow(r);
                        break;
                    }
            }
        }

        // If the form has no such check box the pointer is null and counts as not ticked. When
        // ticked, an empty code is passed in place of the default one.
        auto* noWithholding = qobject_cast<QCheckBox*>(control(QStringLiteral("chkNoRit")));
        // The fee rows' withholding is the same for every row: read once.
        const std::vector<std::pair<QString, QString>> feeWithholding =
            type_.GestioneRit ? WithholdingCells(ctx.connection, noWithholding && noWithholding->isChecked()
                                                                     ? QString()
                                                                     : fees.feeWithholding)
                              : std::vector<std::pair<QString, QString>>{};
        const ImportedPrices prices{engine_->settings().vatInclusive};
        // Read after the contribution row is gone, as its removal can shift the cursor. A cursor
        // in the heading is brought down to the first data row. With the cursor on row 4, three
        // services take rows 4, 5 and 6 in order and the old row 4 becomes row 7.
        const int first = std::max(grid_->FixedRows(), grid_->Row());
        int at = first;
        // Has to be turned on again on both ways out, at the end and in the catch.
        grid_->setRedrawEnabled(false);
        std::vector<int> inserted;
        for (const BillableService& s : services) {
            grid_->InsertRow(at);
            for (const auto& [key, value] : ServiceRowCells(s, prices)) put(at, key, value);
            serviceLinks_[size_t(at)] = s.id;
            // The default withholding goes to rows without an article code and with tipoZaru 0;
            // rows with an article go through applyArticle instead.
            if (type_.GestioneRit && s.codArt.isEmpty() && s.tipoZaru == 0)
                for (const auto& [key, value] : feeWithholding) put(at, key, value);
            // The values just written stay: the article counts as already shown.
            articlesShown_[at] = s.codArt;
            if (!s.codArt.isEmpty()) applyArticle(at, s.codArt);
            inserted.push_back(at++);
        }
        // The amounts of the rows inserted, the whole document recomputed once.
        const std::vector<int> engineRows = engineRowsOf(inserted);
        // A negative entry means the grid row has no row in the engine, so there are no amounts to
        // show for it.
        for (size_t i = 0; i < inserted.size(); ++i)
            if (engineRows[i] >= 0) showEngineRow(inserted[i], engine_->rows()[size_t(engineRows[i])], false);

        if (!contribution.isEmpty() && articleCol >= 0) {
            // Starts just above the first data row, so an empty grid with one fixed row gives last
            // 0 and target 1. Gaps do not count: with rows 1 to 3 and 6 filled, the target is 7. A
            // row counts as filled by its article, description or quantity.
            int last = grid_->FixedRows() - 1;
            for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r)
                if (!cell(r, "articolo").isEmpty() || !cell(r, "descrizione").isEmpty() || !cell(r, "Qta").isEmpty())
                    last = r;
            const int target = last + 1;
            while (target >= grid_->Rows()) grid_->setRows(grid_->Rows() + doc_detail::GridRowsStep);
            // The grid may just have grown, and both lists are indexed by grid row, so they must
            // reach as far before target is used on them.
            if (serviceLinks_.size() < size_t(grid_->Rows())) serviceLinks_.resize(size_t(grid_->Rows()), 0);
            if (loadedRows_.size() < size_t(grid_->Rows())) loadedRows_.resize(size_t(grid_->Rows()));
            loadedRows_[size_t(target)] = contributionLoaded;
            syncEditor();
            grid_->setRow(target);
            put(target, QStringLiteral("articolo"), contribution);
            // The reverse of the service rows: forgetting the article shown here makes
            // applyArticle take the code as newly entered and fill the row.
            articlesShown_.erase(target);
            applyArticle(target, contribution);
            // The quantity has to be in the row before CalcCPARow works it out.
            put(target, QStringLiteral("Qta"), QStringLiteral("1"));
            CalcCPARow(target);
        }
        grid_->setRedrawEnabled(true);
        syncEditor();
        grid_->Refresh();
        // The cursor had moved to the contribution row; it goes back to the first row of the
        // import.
        grid_->setRow(first);
        grid_->setCol(0);
        rowInfo_->setText(QStringLiteral("Riga ") + QString::number(first));
        recomputeFromGrid();
        modified_ = true;
    } catch (const std::exception& e) {
        // Without this the grid would stay frozen after an error halfway through the rows.
        grid_->setRedrawEnabled(true);
        MngError(e, kImportTitle);
    }
}

}  // namespace velmarp::documents
