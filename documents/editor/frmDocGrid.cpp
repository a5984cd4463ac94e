// The rows grid's context menu and function keys, and what follows a row
// inserted or deleted: the services, the stored row numbers and the shown
// articles move with their rows.

#include <QLabel>
#include <algorithm>

#include "ProgramHost.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "errors/ErrorReporter.h"
#include "grid/FlexGrid.h"
#include "menus/PopupMenus.h"

namespace velmarp::documents {

using host::Host;

namespace {

enum FunctionKey { KeyF4 = 115, KeyF5 = 116, KeyF11 = 122, KeyF12 = 123 };

// What a map by grid row holds once a row is inserted at `gridRow`: the rows from there move down.
template <class T>
std::map<int, T> AfterInsert(const std::map<int, T>& byRow, int gridRow) {
    std::map<int, T> shifted;
    for (const auto& [row, value] : byRow) shifted[row >= gridRow ? row + 1 : row] = value;
    return shifted;
}

// A list by grid row (`rows` of them) once a row is inserted at `gridRow`: an empty entry there, the rows below down.
template <class T>
void InsertEntry(std::vector<T>& byRow, int gridRow, int rows) {
    const size_t at = size_t(std::max(gridRow, 1));
    if (byRow.size() < size_t(rows)) byRow.resize(size_t(rows), T{});
    if (at < byRow.size()) {
        byRow.insert(byRow.begin() + long(at), T{});
        byRow.resize(size_t(rows), T{});
    }
}

// The same once the row `gridRow` is deleted: its entry goes, the rows below up.
template <class T>
void DeleteEntry(std::vector<T>& byRow, int gridRow, int rows) {
    if (gridRow >= 1 && size_t(gridRow) < byRow.size()) byRow.erase(byRow.begin() + gridRow);
    byRow.resize(size_t(std::max(rows, 1)), T{});
}

// The same once the row `gridRow` is deleted: its entry goes, the rows below move up.
template <class T>
std::map<int, T> AfterDelete(const std::map<int, T>& byRow, int gridRow) {
    std::map<int, T> shifted;
    for (const auto& [row, value] : byRow)
        if (row != gridRow) shifted[row > gridRow ? row - 1 : row] = value;
    return shifted;
}

}  // namespace

void frmDoc::GridPopupMenu() {
    const QString keys = QStringLiteral("rowins;rowdel;-;anagservizi;");
    const QString captions = QStringLiteral("Inserisci riga         (ALT+Ins);Elimina riga          (ALT+Canc);-;"
                                            "Anagrafica servizio...;");
    const QString icons = QStringLiteral("rowins;rowdel;;anagservizi;");
    // Locked amounts: no delete and no clipboard.
    const QString disabled = amountsFrozen_ ? QStringLiteral("9;;1;;;") : QString();
    const QString key = ShowPopupMenu(keys, captions, icons, disabled, false, true);
    const int row = grid_->Row();
    if (key == QLatin1String("rowins")) {
        grid_->InsertRow(row);
    } else if (key == QLatin1String("rowdel")) {
        if (!amountsFrozen_) grid_->DeleteRow(row);
    } else if (key == QLatin1String("anagservizi")) {
        const int c = grid_->ColByName(QStringLiteral("articolo"));
        Host().RunCommand(QStringLiteral("zaru\\anagservizi\\") + (c < 0 ? QString() : grid_->TextMatrix(row, c).trimmed()));
    } else if (key.startsWith(QLatin1String("pop\\")) && key != QLatin1String("pop\\cancel")) {
        if (!amountsFrozen_) Host().RunCommand(key);
    }
}

bool frmDoc::gridFunctionKey(int keyCode, int shift) {
    if (shift != 0) return false;
    switch (keyCode) {
    case KeyF4:
        ExecAzione(QStringLiteral("PROPERTIES"));
        return true;
    case KeyF5:
        CalcCPARow(grid_->Row());
        return true;
    case KeyF11:
        if (size_t(grid_->Col()) < columns_.size() && columns_[size_t(grid_->Col())].key == QLatin1String("prezzo"))
            scorporaRow(grid_->Row());
        return true;
    case KeyF12:
        ExecAzione(QStringLiteral("KEY_F12"));
        return true;
    default:
        return false;
    }
}

int frmDoc::engineRowOf(int gridRow) { return engineRowsOf({gridRow}).front(); }

std::vector<int> frmDoc::engineRowsOf(const std::vector<int>& gridRows) {
    std::vector<long long> services;
    const std::vector<std::vector<QString>> texts = gridTexts(services);
    const auto filled = [](const std::vector<QString>& cells) {
        return std::any_of(cells.begin(), cells.end(), [](const QString& t) { return !t.trimmed().isEmpty(); });
    };
    // The engine holds the filled rows only, in grid order.
    std::vector<int> engineRow(texts.size(), -1);
    int next = 0;
    for (size_t i = 0; i < texts.size(); ++i)
        if (filled(texts[i])) engineRow[i] = next++;
    std::vector<int> out;
    for (int gridRow : gridRows)
        out.push_back(gridRow < 1 || size_t(gridRow) > texts.size() ? -1 : engineRow[size_t(gridRow - 1)]);
    if (std::any_of(out.begin(), out.end(), [](int r) { return r >= 0; })) recomputeFromGrid();
    return out;
}

void frmDoc::CalcCPARow(int gridRow) {
    if (amountsFrozen_) return;
    try {
        const int r = engineRowOf(gridRow);
        if (r < 0) return;
        engine_->CalcCPA(false, size_t(r));
        contributionBases_[gridRow] = engine_->ContributionBase(size_t(r));
        showEngineRow(gridRow, engine_->rows()[size_t(r)], true);
        showTotals();
        modified_ = true;
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Calcolo contributo"));
    }
}

void frmDoc::scorporaRow(int gridRow) {
    if (amountsFrozen_) return;
    const int r = engineRowOf(gridRow);
    if (r < 0) return;
    engine_->ScorporaIva(size_t(r));
    showEngineRow(gridRow, engine_->rows()[size_t(r)], true);
    showTotals();
    modified_ = true;
}

void frmDoc::rowInserted(int gridRow) {
    InsertEntry(serviceLinks_, gridRow, grid_->Rows());
    InsertEntry(loadedRows_, gridRow, grid_->Rows());
    articlesShown_ = AfterInsert(articlesShown_, gridRow);
    contributionBases_ = AfterInsert(contributionBases_, gridRow);
    contributionAsMade_ = AfterInsert(contributionAsMade_, gridRow);
    modified_ = true;
}

void frmDoc::rowDeleted(int gridRow) {
    DeleteEntry(serviceLinks_, gridRow, grid_->Rows());
    DeleteEntry(loadedRows_, gridRow, grid_->Rows());
    articlesShown_ = AfterDelete(articlesShown_, gridRow);
    contributionBases_ = AfterDelete(contributionBases_, gridRow);
    contributionAsMade_ = AfterDelete(contributionAsMade_, gridRow);
    recomputeFromGrid();
    if (gridRow <= grid_->Rows() - 1) rowInfo_->setText(QStringLiteral("Riga ") + QString::number(gridRow));
    modified_ = true;
}

}  // namespace velmarp::documents
