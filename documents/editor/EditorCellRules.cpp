/*
 * Checks what is typed in a grid row's cells and returns an outcome holding the validation code,
 * the accepted text and other cells to fill; no cell is written here. CheckDocCell filters by
 * kind, with empty, date and numeric cells answered first, then length, then free text, and what
 * remains is upper-cased and looked up in the archive. CodeInArchive is the lookup shared by that
 * check, the article search and FirstUnknownCode, which scans a whole grid. The causal check works
 * on text alone, without a query.
 */
#include "editor/EditorCellRules.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "forms/ValidationCodes.h"
#include "lookups/ArticleCodes.h"
#include "text/ValueFormat.h"

#include <algorithm>
#include "text/TypedEntry.h"

namespace velmarp::documents {

namespace {

// Text columns and their longest value.
int maxLength(const QString& key) {
    // A column missing from this table gets 0, which CheckDocCell takes as no limit.
    static const std::vector<std::pair<const char*, int>> lengths{
        {"articolo", 20}, {"um", 5},     {"um2", 5},           {"codiva", 10}, {"codrit", 10},
        {"codnc", 10},    {"umimb", 10}, {"contropartita", 7}, {"codartfor", 30}};
    for (const auto& [k, n] : lengths)
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return n;
    return 0;
}

bool isDateCell(const QString& key) {
    return key.compare(QLatin1String("datarif"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("datacons"), Qt::CaseInsensitive) == 0;
}

// Cells whose acceptance recomputes the row and the totals.
bool recalculates(const QString& key) {
    // The codes are listed beside their rates because accepting "codiva" or "codrit" also fills
    // the rate cell, which changes the amounts.
    for (const char* k : {"qta", "qtaimb", "umimb", "prezzo", "scval", "sc1", "sc2", "sc3", "scextra", "%iva", "aliqrit",
                          "codrit", "codiva", "totale"})
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A quantity with the decimals of its unit, at least 2.
QString quantityText(const DocumentContext& context, const QString& text, const QString& unit) {
    int decimals = 2;
    if (!unit.trimmed().isEmpty()) {
        const db::Recordset u = context.connection.query(
            QStringLiteral("SELECT Lng1 FROM Tabelle WHERE Cat = 'UM' AND Cod = ?"), {Value(unit.trimmed())});
        // The unit's decimals are held between 2 and 8: a stored 0 gives 2, 3 stays 3, 12 gives 8.
        // The upper bound is applied in 64 bits, before narrowing to int. An unknown unit keeps 2.
        if (!u.isEmpty()) decimals = std::max(decimals, int(std::min<int64_t>(u.integer(QStringLiteral("Lng1")), 8)));
    }
    // The Italian reading wins; the plain one is tried only when it fails. The dereference below
    // relies on the caller having passed the text through ReadNumberEntry.
    std::optional<Decimal8> value = Decimal8::parseItalian(text, Rounding::HalfUp);
    if (!value) value = Decimal8::parse(text.toStdString(), Rounding::HalfUp);
    const QString zeros(decimals, QLatin1Char('0'));
    // With 3 decimals the pattern becomes "0.000;-0.000;#".
    return FormatAsText(Value(*value), QStringLiteral("0.%1;-0.%1;#").arg(zeros));
}

// A rate of zero gives an empty text, the same fill a cleared code produces.
QString rateText(const Decimal8& rate) { return rate.isZero() ? QString() : rate.toItalian(2, false); }

void lookUpArticle(const DocumentContext& context, CellOutcome& out, const ArticleChooser& choose) {
    // The state is asked before the archive, so a blocked or obsolete article is refused with its
    // own message and never reaches the offer to create a new one.
    const int state = RecuperoStatoArticolo(context, out.text);
    if (state == -2 || state == -1) {
        out.code = 30;
        out.message = state == -2 ? QStringLiteral("Il codice non è utilizzabile in quanto risulta BLOCCATO!")
                                  : QStringLiteral("Il codice non è utilizzabile in quanto risulta OBSOLETO");
        return;
    }
    db::Connection& c = context.connection;
    auto exists = [&](const QString& code) { return CodeInArchive(c, QStringLiteral("articolo"), code); };
    // An article code comes before a barcode: text that is both stays as typed.
    if (exists(out.text)) return;
    QString found;
    if (RicercaArticoloBarcode(context, out.text, found, choose) == 0 && exists(found)) {
        out.text = found.toUpper();
        return;
    }
    out.code = forms::FieldNotInArchive;
    out.offerNewArticle = true;
}

}  // namespace

// Each stage returns as soon as it decides, so their order matters: a refused cell costs no
// archive lookup once its format or length has failed.
CellOutcome CheckDocCell(const DocumentContext& context, const std::vector<DocGridColumn>& columns,
                         const QString& key, const QString& text, const CellRow& row) {
    CellOutcome out;
    const QString k = key.toLower();
    out.text = text.trimmed();
    out.recalc = recalculates(k);
    const int index = DocColumnIndex(columns, key);
    // A key not among the columns is treated as text and still goes through the length and archive
    // checks.
    const CellType type = index >= 0 ? columns[size_t(index)].type : CellType::Text;
    // Clearing a cell is accepted. `recalc` is already set by now, so the totals follow a cleared
    // code and its emptied rate.
    if (out.text.isEmpty()) {
        // No withholding without a code.
        if (k == QLatin1String("codrit")) out.fills.emplace_back(QStringLiteral("aliqrit"), QString());
        if (k == QLatin1String("codiva")) out.fills.emplace_back(QStringLiteral("%iva"), QString());
        return out;
    }
    // Decided by key, ahead of the column's type, so date cells never reach the numeric check.
    if (isDateCell(k)) {
        const std::optional<QDate> d = ReadDateEntry(out.text, Today());
        if (!d) out.code = forms::FieldBadDate;
        else out.text = DateEntryText(*d);
        return out;
    }
    if (type != CellType::Text && type != CellType::Boolean) {
        const bool whole = type == CellType::Integer || type == CellType::SmallInteger;
        if (whole ? !ReadWholeEntry(out.text) : !ReadNumberEntry(out.text)) out.code = forms::FieldNotNumeric;
        else if (k == QLatin1String("qta")) out.text = quantityText(context, out.text, row.unit);
        return out;
    }
    if (const int n = maxLength(k); n > 0 && out.text.size() > n) {
        // The limit travels inside the code: 21 characters in "articolo" give FieldTooLongBase +
        // 20.
        out.code = forms::FieldTooLongBase + n;
        return out;
    }
    // Free text leaves here to keep its case; everything below is upper-cased.
    if (k == QLatin1String("descrizione") || k == QLatin1String("codartfor")) return out;
    out.text = out.text.toUpper();
    db::Connection& c = context.connection;
    if (k == QLatin1String("articolo")) {
        lookUpArticle(context, out, row.chooseArticle);
    } else if (k == QLatin1String("codiva")) {
        const db::Recordset r =
            c.query(QStringLiteral("SELECT Codice_IVA, Aliquota FROM TabIVA WHERE Codice_IVA = ?"), {Value(out.text)});
        // An unknown code adds no fill, so the outcome asks for no change to the rate cell.
        if (r.isEmpty()) out.code = forms::FieldNotInArchive;
        else out.fills.emplace_back(QStringLiteral("%iva"), rateText(r.decimal(QStringLiteral("Aliquota"))));
    } else if (k == QLatin1String("codrit")) {
        const db::Recordset r =
            c.query(QStringLiteral("SELECT Cod, sng1 FROM Tabelle WHERE Cat = 'RI' AND Cod = ?"), {Value(out.text)});
        if (r.isEmpty()) out.code = forms::FieldNotInArchive;
        else out.fills.emplace_back(QStringLiteral("aliqrit"), rateText(r.decimal(QStringLiteral("sng1"))));
    } else if (k == QLatin1String("contropartita")) {
        // A seven-character account ending in 000, such as "1234000", is refused before the
        // lookup, even if the archive holds it.
        if (out.text.size() == 7 && out.text.endsWith(QLatin1String("000"))) {
            out.code = forms::FieldOwnMessage;
            out.message = QStringLiteral("E' obbligatorio indicare un sottoconto!");
        } else if (!CodeInArchive(c, k, out.text)) {
            out.code = forms::FieldNotInArchive;
        }
    } else if (!CodeInArchive(c, k, out.text)) {
        out.code = forms::FieldNotInArchive;
    }
    return out;
}

// Trims the code but leaves its case alone; CheckDocCell upper-cases before calling.
bool CodeInArchive(db::Connection& connection, const QString& key, const QString& code) {
    const QString k = key.toLower();
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) return true;
    auto found = [&](const char* sql, std::vector<Value> params) {
        return !connection.query(QString::fromLatin1(sql), params).isEmpty();
    };
    if (k == QLatin1String("articolo")) return found("SELECT CodArt FROM Articoli WHERE CodArt = ?", {Value(trimmed)});
    if (k == QLatin1String("contropartita"))
        return found("SELECT CmpCCodice FROM TbPiacon WHERE CmpCCodice = ?", {Value(trimmed)});
    if (k == QLatin1String("codiva")) return found("SELECT Codice_IVA FROM TabIVA WHERE Codice_IVA = ?", {Value(trimmed)});
    if (k == QLatin1String("codrit"))
        return found("SELECT Cod FROM Tabelle WHERE Cat = 'RI' AND Cod = ?", {Value(trimmed)});
    // Units, packages and non-conformities share the Tabelle table, told apart by Cat.
    const char* category = k == QLatin1String("um") || k == QLatin1String("um2") ? "UM"
                           : k == QLatin1String("umimb")                        ? "IM"
                           : k == QLatin1String("codnc")                        ? "NC"
                                                                                : nullptr;
    // Answering true here lets FirstUnknownCode pass every column through without knowing which
    // ones hold codes.
    if (!category) return true;
    return found("SELECT Cod FROM Tabelle WHERE Cat = ? AND Cod = ?", {Value(QString::fromLatin1(category)), Value(trimmed)});
}

std::pair<int, int> FirstUnknownCode(db::Connection& connection, const std::vector<DocGridColumn>& columns,
                                     const std::vector<std::vector<QString>>& rows) {
    // Goes row by row, left to right, and stops at the first miss. The row is answered from 1 and
    // the column from 0: a miss in rows[2], column 4 gives {3, 4}. Rows shorter than the column
    // list are checked as far as they go.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size() && c < rows[r].size(); ++c)
            if (!CodeInArchive(connection, columns[c].key, rows[r][c])) return {int(r) + 1, int(c)};
    return {0, -1};
}

CellOutcome CheckAllowedCausal(const QString& causal, const QString& allowed, const QString& typeDescription) {
    CellOutcome out;
    out.text = causal.trimmed().toUpper();
    // An empty list allows every causal.
    if (out.text.isEmpty() || allowed.trimmed().isEmpty()) return out;
    // The bars around the causal force a whole-entry match: "VE" is searched as "|VE|" and not
    // found in "|VEN|PRO|". The list must therefore begin and end with a bar.
    if (!allowed.toUpper().contains(QLatin1Char('|') + out.text + QLatin1Char('|'))) {
        out.code = 100;
        out.message = QStringLiteral("Causale non ammessa per il documento '%1'").arg(typeDescription);
    }
    return out;
}

}  // namespace velmarp::documents
