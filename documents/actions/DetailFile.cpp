/*
 * Turns the rows of a document grid into a text file and reads such a file back. Cells are matched
 * purely by position, so ParseDetail needs the same columns in the same order as ExportDetail had.
 * Export writes every column, while import takes over only the importable ones and gives back
 * either all the lines or an error with none.
 */
#include "actions/DetailFile.h"

#include "encoding/Windows1252.h"

namespace velmarp::documents {

namespace {

const QChar kFieldEnd(1);
const QChar kLineBreak(2);

// Columns a detail file never fills: links to services and source documents,
// states and the row kind, which comes from the article.
bool protectedColumn(const QString& key) {
    static const QStringList keys{"IDServizio", "RifEsercizio", "RifNumero", "RifNumRiga", "Stato",
                                  "ProgID",     "flgIVAIncl",   "TipoZaru"};
    return keys.contains(key, Qt::CaseInsensitive);
}

bool isNumeric(CellType type) {
    return type == CellType::SmallInteger || type == CellType::Integer || type == CellType::Single ||
           type == CellType::Double;
}

// A numeric zero counts as blank, so a row holding only "0,00" and empty cells is not exported; a
// "0" in a text column is content and keeps its row.
bool blank(const QString& cell, bool numeric) {
    if (cell.trimmed().isEmpty()) return true;
    if (!numeric) return false;
    const std::optional<Decimal8> n = ParseGridNumber(cell);
    return n && n->isZero();
}

}  // namespace

std::vector<DetailColumn> DetailColumns(const std::vector<DocGridColumn>& columns) {
    std::vector<DetailColumn> out;
    // Columns that cannot be imported stay in the list, since dropping one would shift the
    // position of those after it.
    for (const DocGridColumn& c : columns)
        out.push_back({c.key, isNumeric(c.type), c.visible && !c.locked && !protectedColumn(c.key)});
    return out;
}

QByteArray ExportDetail(const std::vector<QStringList>& rows, const std::vector<DetailColumn>& columns) {
    QString text;
    for (const QStringList& row : rows) {
        bool empty = true;
        for (size_t c = 0; c < columns.size(); ++c)
            if (!blank(row.value(int(c)), columns[c].numeric)) empty = false;
        if (empty) continue;
        for (size_t c = 0; c < columns.size(); ++c) {
            QString cell = row.value(int(c));
            // The pair must be replaced before the single \n, or its \r would stay in the cell.
            // Import turns each mark into \r\n, so a lone \n comes back as a pair.
            cell.replace(QStringLiteral("\r\n"), QString(kLineBreak));
            cell.replace(QLatin1Char('\n'), kLineBreak);
            text += cell + kFieldEnd;
        }
        text += QStringLiteral("\r\n");
    }
    return EncodeAnsi(text);
}

std::optional<Decimal8> ParseGridNumber(const QString& text) {
    const QString t = text.trimmed();
    // Empty text is zero, not an error, so an empty numeric cell passes the import.
    if (t.isEmpty()) return Decimal8();
    return Decimal8::parseItalian(t, Rounding::HalfUp);
}

DetailImport ParseDetail(const QByteArray& bytes, const std::vector<DetailColumn>& columns) {
    DetailImport result;
    QStringList lines = DecodeAnsi(bytes).split(QStringLiteral("\r\n"));
    // Each row ends with \r\n, so the split leaves an empty last piece that is not a row.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    int number = 0;
    for (const QString& line : lines) {
        ++number;
        const QStringList fields = line.split(kFieldEnd);
        DetailLine out(columns.size());
        // The mark also follows the last cell, so three columns split into four pieces; the bound
        // on columns drops the extra one, and a short line leaves its remaining columns unset.
        for (size_t c = 0; c < columns.size() && int(c) < fields.size(); ++c) {
            if (!columns[c].importable) continue;
            QString field = fields[int(c)];
            field.replace(kLineBreak, QStringLiteral("\r\n"));
            if (columns[c].numeric && !ParseGridNumber(field)) {
                result.lines.clear();
                // The number counts lines of the file from 1. Key and field are passed in one arg
                // call, so a "%3" inside the key is not taken for a placeholder.
                result.error = QStringLiteral("Riga %1, colonna %2: \"%3\" non è un numero.")
                                   .arg(number)
                                   .arg(columns[c].key, field);
                return result;
            }
            out[c] = field;
        }
        result.lines.push_back(std::move(out));
    }
    return result;
}

}  // namespace velmarp::documents
