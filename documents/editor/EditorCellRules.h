#pragma once
// The checks and lookups of the editor's row cells, apart from the window:
// a cell's text is checked by its column (numbers, dates, lengths), decoded
// against the archive where the column names a code (VAT code and rate,
// withholding code and rate, revenue account, unit, article), and answered
// with the validation code, the message and the cells to fill.

#include <QString>
#include <utility>
#include <vector>

#include "editor/DocGridColumns.h"
#include "records/DocumentContext.h"

#include "lookups/ArticleCodes.h"

namespace velmarp::documents {

struct CellOutcome {
    int code = 0;        // 0 accepted; else the framework's validation code
    QString message;     // the refusal's own text, when it has one
    QString text;        // the cell's text as accepted (upper-cased, replaced by a barcode's article)
    std::vector<std::pair<QString, QString>> fills;  // other cells of the row: column key, text
    bool offerNewArticle = false;  // an unknown article: ask whether to create it
    bool recalc = false;           // the row and the totals follow the accepted cell
};

// What a cell's check reads of the rest of its row and of the window.
struct CellRow {
    QString unit;                 // the row's unit (UM): the decimals its quantity shows
    ArticleChooser chooseArticle;  // offers the articles a barcode matches; none: no choice
};

// The check of cell `key` (a grid column key) holding `text`. A quantity is
// shown with the decimals of the row's unit (Tabelle UM Lng1), at least 2.
CellOutcome CheckDocCell(const DocumentContext& context, const std::vector<DocGridColumn>& columns,
                         const QString& key, const QString& text, const CellRow& row = {});

// Whether `code` in the row column `key` names a row of that column's archive
// (articles, VAT and withholding codes, revenue accounts, units, packages,
// non-conformities); an empty
// code, and a column holding no such code, answer true.
bool CodeInArchive(db::Connection& connection, const QString& key, const QString& code);

// The first of `rows` (1-based) with a cell naming nothing in its column's
// archive, and that cell's column; {0, -1} when every code is known.
std::pair<int, int> FirstUnknownCode(db::Connection& connection, const std::vector<DocGridColumn>& columns,
                                     const std::vector<std::vector<QString>>& rows);

// The check of the causal field: code 100 and "Causale non ammessa per il
// documento '<type>'" when the causal is not listed in `allowed` ("|VEN|PRO|").
CellOutcome CheckAllowedCausal(const QString& causal, const QString& allowed, const QString& typeDescription);

}  // namespace velmarp::documents
