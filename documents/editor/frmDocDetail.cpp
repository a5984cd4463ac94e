// The editor's detail file: the rows exported to a file and read back by
// column position into the columns the user can edit.

#include <QFile>
#include <QStandardPaths>

#include "ProgramHost.h"
#include "actions/DetailFile.h"
#include "core/AppError.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "editor/frmDoc.h"
#include "errors/ErrorReporter.h"
#include "grid/FlexGrid.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

namespace {

const QString kExportTitle = QStringLiteral("Esportazione dettaglio su file");
const QString kImportTitle = QStringLiteral("Importazione dettaglio da file");

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// A cell that does not parse as a grid number, a blank one included, counts as zero, so a missing
// discount or price never stops the row's recalculation.
Decimal8 number(const QString& text) { return ParseGridNumber(text).value_or(Decimal8()); }

}  // namespace

void frmDoc::ExportDettaglio() {
    QString path = CurrentFileDialogs().getSaveFileName(this, QStringLiteral("Esporta dettaglio documento su file"),
                                                        documentsFolder() + QStringLiteral("/dettaglio.csv"),
                                                        QStringLiteral("*.csv"));
    if (path.isEmpty()) return;
    // The question and the removal come before the grid is read: answering no ends the export with
    // the old file untouched.
    if (QFile::exists(path)) {
        if (!AskYesNo(QStringLiteral("Il file è già esistente: sovrascriverlo?"), kExportTitle)) return;
        QFile::remove(path);
    }
    // Data starts at grid row 1, and every column is taken in grid order, because the file has no
    // other way to tell the columns apart than their position.
    std::vector<QStringList> rows;
    for (int r = 1; r < grid_->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid_->Cols(); ++c) cells << grid_->TextMatrix(r, c);
        rows.push_back(cells);
    }
    QFile file(path);
    // The write is attempted only once the open has succeeded; a failure of either shows the same
    // error 75 and skips the success message.
    if (!file.open(QIODevice::WriteOnly) || file.write(ExportDetail(rows, DetailColumns(columns_))) < 0) {
        MngError(AppError(75, QStringLiteral("Impossibile scrivere il file %1.").arg(path)), kExportTitle);
        return;
    }
    file.close();
    ShowMessage(QStringLiteral("Esportazione dettaglio eseguita correttamente"), kExportTitle);
}

void frmDoc::ImportDettaglio() {
    const QString path = CurrentFileDialogs().getOpenFileName(
        this, QStringLiteral("Importa dettaglio documento da file"), documentsFolder(), QStringLiteral("*.csv"));
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MngError(AppError(53, QStringLiteral("Impossibile leggere il file %1.").arg(path)), kImportTitle);
        return;
    }
    // The whole file is parsed before the grid is touched, so a file with an error leaves the
    // document as it was.
    const DetailImport read = ParseDetail(file.readAll(), DetailColumns(columns_));
    if (!read.ok()) {
        ShowMessage(read.error, kImportTitle, PromptIcon::Warning);
        return;
    }
    // Lines go in from the current row downwards, over what is already there; a current row of 0
    // becomes 1. With the cursor on row 3, a file of four lines fills rows 3 to 6. The grid grows
    // five rows at a time: with 5 rows (0 to 4), reaching row 5 makes it 10.
    int r = std::max(1, grid_->Row());
    grid_->setRedrawEnabled(false);
    for (const DetailLine& line : read.lines) {
        while (r >= grid_->Rows()) grid_->setRows(grid_->Rows() + 5);
        // A position without a value leaves the grid's own text in place.
        for (size_t c = 0; c < line.size(); ++c)
            if (line[c]) grid_->setTextMatrix(r, int(c), *line[c]);
        // Runs after all the cells of the line are in, since it reads the codes, quantity and
        // price back from the grid.
        recalcGridRow(r);
        ++r;
    }
    grid_->setRedrawEnabled(true);
    grid_->Refresh();
    grid_->setRow(1);
    grid_->setCol(0);
    // The totals are worked out once, after the last row has been recalculated.
    showTotals();
    ShowMessage(QStringLiteral("Importazione dettaglio eseguita correttamente"), kImportTitle);
}

// The engine's row from the grid's cells, its codes read from the archives
// (row kind from the article, rates from the VAT and withholding codes); the
// computed cells written back.
void frmDoc::recalcGridRow(int r) {
    // Columns are found by name, so their order is free; a column absent from the layout reads as
    // empty text.
    auto cell = [&](const char* key) {
        const int c = grid_->ColByName(QString::fromLatin1(key));
        return c < 0 ? QString() : grid_->TextMatrix(r, c);
    };
    db::Connection& db = context().connection;
    // Gives the first column of the first record found. A blank code is not queried and gives the
    // same null as a code that is not in the archive, which the callers below turn into a default.
    auto lookup = [&](const QString& sql, const QString& code) {
        if (code.trimmed().isEmpty()) return Value();
        db::Recordset rs = db.query(sql, {Value(code.trimmed())});
        return rs.isEmpty() ? Value() : rs.value(0);
    };
    std::vector<EditorRow>& rows = engine_->rows();
    // Grid rows count from 1 and engine rows from 0: grid row 4 is rows[3], so the vector must
    // hold at least 4. The resize has to come before the reference to the row is taken, because it
    // can move the elements.
    if (rows.size() < size_t(r)) rows.resize(size_t(r));
    EditorRow& row = rows[size_t(r - 1)];
    row.articolo = cell("articolo");
    row.qta = number(cell("Qta"));
    row.prezzo = number(cell("prezzo"));
    row.sc1 = number(cell("sc1"));
    row.sc2 = number(cell("sc2"));
    row.codIva = cell("codiva");
    row.codRit = cell("codrit");
    const Value kind = lookup(QStringLiteral("SELECT TipoZaru FROM Articoli WHERE CodArt = ?"), row.articolo);
    // An article without a kind, or a row with no article, is treated as a fee.
    row.tipoZaru = kind.isNull() ? RowKindFee : int(kind.toInt());
    const Value vat = lookup(QStringLiteral("SELECT Aliquota FROM TabIVA WHERE Codice_IVA = ?"), row.codIva);
    row.aliqIva = vat.isNull() ? Decimal8() : vat.toDecimal();
    const Value rit = lookup(QStringLiteral("SELECT sng1 FROM Tabelle WHERE Cat = 'RI' AND Cod = ?"), row.codRit);
    row.aliqRit = rit.isNull() ? Decimal8() : rit.toDecimal();
    engine_->RecalcRow(size_t(r - 1), false);
    showEngineRow(r, row, false);
}

// Writes the row's computed values into the grid, by column name, skipping columns the layout
// lacks. The quantity and price are written only on request, so recalcGridRow, which has just read
// them from the grid, leaves them as typed.
void frmDoc::showEngineRow(int r, const EditorRow& row, bool withPrice) {
    // A computed cell in its column's format (amounts in the currency's).
    auto put = [&](const char* key, const Value& value) {
        const int c = grid_->ColByName(QString::fromLatin1(key));
        if (c < 0) return;
        const DocGridColumn& column = columns_[size_t(c)];
        const QString text = column.cellFormat == CellFormat::Currency ? FormatAsText(value, currency_.format)
                             : column.format.isEmpty()                 ? value.toText()
                                                                       : FormatAsText(value, column.format);
        // Through the cell's editor when it is open there, which would otherwise write its old text back.
        grid_->SetValue(r, c, text);
    };
    if (withPrice) {
        put("Qta", Value(row.qta));
        put("prezzo", Value(row.prezzo));
    }
    put("TipoZaru", Value(row.tipoZaru));
    put("%iva", Value(row.aliqIva));
    put("aliqrit", Value(row.aliqRit));
    put("PrzNetto", Value(row.przNetto));
    put("imponibile", Value(row.imponibile));
    put("imposta", Value(row.imposta));
    put("totale", Value(row.totale));
}

}  // namespace velmarp::documents
