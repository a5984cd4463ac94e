/*
 * Adds up, row by row, what other documents bill of a note, takes off what credit notes give back,
 * and compares the result with ImpEvaso or writes it there. BilledOfNotesRows holds the one
 * statement that computes the figure, and BilledOfRows narrows it to a single note.
 * RecordBilledOfRows and BilledOfRowsRecorded both go through unrecordedRows, so writing and
 * checking follow the same rule. Figures stay in the note's currency until unrecordedRows converts
 * them. The condition builders return SQL text that fits only a statement using the alias they
 * expect.
 */
#include "records/BilledRows.h"

#include "calc/OwnCurrency.h"
#include "db/TypedValue.h"

namespace velmarp::documents {

namespace {

// The condition, on the header aliased `alias`, of a document of `category`.
QString HeaderOfCategory(const QString& alias, const char* category) {
    // Alias and category go into the text as they are, so they must be fixed names from the code,
    // not input.
    return QStringLiteral("EXISTS (SELECT 1 FROM TipiDoc k WHERE k.Codice = %1.TipoDoc AND k.Categoria = '%2')")
        .arg(alias, QLatin1String(category));
}

}  // namespace

std::map<std::pair<long long, long long>, Money> BilledOfNotesRows(db::Connection& c, int esercizio,
                                                                   const std::vector<long long>& numeros,
                                                                   const std::optional<DocumentKeyPair>& leaving) {
    std::map<std::pair<long long, long long>, Money> billed;
    // An empty list would produce "IN ()", which is not valid SQL, so the answer is given without
    // a query.
    if (numeros.empty()) return billed;
    // What the rows naming a note's row bill of it, then, negated, what the
    // credit notes' rows naming those rows credit of them; a document never
    // bills itself, a leaving one nothing.
    const QString marks = db::ParameterMarks(numeros.size());
    // Each use of this text adds two parameter marks when a document is leaving and none
    // otherwise; the parameter list built further down must follow the same count.
    const auto notLeaving = [&](const char* alias) {
        return leaving ? QStringLiteral(" AND NOT (%1.Esercizio = ? AND %1.Numero = ?)").arg(QLatin1String(alias))
                       : QString();
    };
    // The first half reads the rows billing the note (b), the second the credit-note rows (n) that
    // name those rows. UNION ALL is needed because two rows billing the same amount must both
    // count. A note row billed 60.00 and 40.00, with 10.00 credited, comes to 90.00. The second
    // half leaves out a leaving document both as b and as n, so when an invoice goes, the credits
    // on it go too. The outer join keeps a billing row even when the note's header is not found.
    const QString sql =
        QStringLiteral(
            "SELECT b.RifNumero, b.RifNumRiga, b.c_TotImp, 0 AS Credito, b.TotImp, x.Cambio FROM MovimentiMagazzino b "
            "LEFT JOIN MovMagTestata x ON x.Esercizio = b.RifEsercizio AND x.Numero = b.RifNumero "
            "WHERE b.RifEsercizio = ? AND b.RifNumero IN (%1) AND b.RifNumRiga <> 0 "
            "AND NOT (b.Esercizio = b.RifEsercizio AND b.Numero = b.RifNumero)%2 "
            "UNION ALL "
            "SELECT b.RifNumero, b.RifNumRiga, n.c_TotImp, 1 AS Credito, n.TotImp, x.Cambio FROM MovimentiMagazzino b "
            "LEFT JOIN MovMagTestata x ON x.Esercizio = b.RifEsercizio AND x.Numero = b.RifNumero "
            "JOIN MovimentiMagazzino n ON n.RifEsercizio = b.Esercizio AND n.RifNumero = b.Numero "
            "AND n.RifNumRiga = b.NumRiga "
            "JOIN MovMagTestata h ON h.Esercizio = n.Esercizio AND h.Numero = n.Numero "
            "WHERE b.RifEsercizio = ? AND b.RifNumero IN (%1) AND b.RifNumRiga <> 0 "
            "AND NOT (b.Esercizio = b.RifEsercizio AND b.Numero = b.RifNumero) "
            "AND NOT (n.Esercizio = n.RifEsercizio AND n.Numero = n.RifNumero)%2%3 AND %4")
            .arg(marks, notLeaving("b"), notLeaving("n"), HeaderOfCategory(QStringLiteral("h"), "NC"));
    std::vector<Value> params;
    // Binds one half of the statement in the order of its marks: year, numbers, then the leaving
    // document once for the first half and twice for the second. With two numbers and a leaving
    // document that is 5 and then 7 parameters, 12 in all.
    const auto part = [&](int leavingNamed) {
        params.emplace_back(esercizio);
        for (long long numero : numeros) params.emplace_back(numero);
        for (int i = 0; leaving && i < leavingNamed; ++i) {
            params.emplace_back(leaving->first);
            params.emplace_back(leaving->second);
        }
    };
    part(1);
    part(2);
    // The rate tested is that of the note, not of the billing document, so all amounts added under
    // one note are in the same currency.
    c.forEachRow(sql, params, [&](const db::RowView& v) {
        // A note in another currency is billed in its own, as its rows are.
        const Money amount = db::MoneyOf(v.value(InOtherCurrency(db::DecimalOf(v.value(5))) ? 4 : 2));
        // A key starts from zero the first time it is met. A row billed and then credited in full
        // stays in the map with zero, unlike one that was never billed.
        billed[{db::IntegerOf(v.value(0)), db::IntegerOf(v.value(1))}] += v.value(3).toInt() == 0 ? amount : -amount;
        return true;
    });
    return billed;
}

std::map<long long, Money> BilledOfRows(db::Connection& c, int esercizio, long long numero,
                                        const std::optional<DocumentKeyPair>& leaving) {
    std::map<long long, Money> billed;
    // Only one number was asked for, so the row number alone is a unique key.
    for (const auto& [key, amount] : BilledOfNotesRows(c, esercizio, {numero}, leaving)) billed[key.second] = amount;
    return billed;
}

std::vector<DocumentKeyPair> FeeNotesCreditedBy(db::Connection& c, int esercizio, long long numero) {
    std::vector<DocumentKeyPair> notes;
    // Goes two steps back: from the credit note's rows (r) to the invoice rows they name (b), and
    // from those to the fee notes they name (h). The category test on n makes the result empty for
    // any other kind of document, so callers need not check first.
    c.forEachRow(QStringLiteral("SELECT DISTINCT b.RifEsercizio, b.RifNumero FROM MovMagTestata n "
                                "JOIN MovimentiMagazzino r ON r.Esercizio = n.Esercizio AND r.Numero = n.Numero "
                                "JOIN MovimentiMagazzino b ON b.Esercizio = r.RifEsercizio AND b.Numero = r.RifNumero "
                                "AND b.NumRiga = r.RifNumRiga "
                                "JOIN MovMagTestata h ON h.Esercizio = b.RifEsercizio AND h.Numero = b.RifNumero "
                                "WHERE n.Esercizio = ? AND n.Numero = ? AND r.RifNumRiga <> 0 AND b.RifNumRiga <> 0 "
                                "AND %1 AND %2 ORDER BY b.RifEsercizio, b.RifNumero")
                     .arg(HeaderOfCategory(QStringLiteral("n"), "NC"), FeeNoteHeader()),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     notes.emplace_back(int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1)));
                     return true;
                 });
    return notes;
}

namespace {

// The rows of (esercizio, numero) whose processed amount is not what they
// have been billed, with that figure in company currency, as the processed
// amount keeps it (converted once from the note's own currency).
std::map<long long, Money> unrecordedRows(db::Connection& c, int esercizio, long long numero,
                                          const std::optional<DocumentKeyPair>& leaving) {
    const std::map<long long, Money> billed = BilledOfRows(c, esercizio, numero, leaving);
    std::map<long long, Money> changed;
    // Reads every row of the document, not only the billed ones. A row with ImpEvaso 100.00 whose
    // invoice has gone is missing from the billed map, so its figure becomes 0 and it is reported
    // as changed.
    c.forEachRow(QStringLiteral("SELECT m.NumRiga, m.ImpEvaso, h.Cambio FROM MovimentiMagazzino m JOIN MovMagTestata h "
                                "ON h.Esercizio = m.Esercizio AND h.Numero = m.Numero WHERE m.Esercizio = ? AND "
                                "m.Numero = ?"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     const long long numRiga = v.value(0).toInt();
                     const auto found = billed.find(numRiga);
                     const Money figure = InCompanyCurrency(found == billed.end() ? Money() : found->second,
                                                            db::DecimalOf(v.value(2)));
                     if (db::MoneyOf(v.value(1)) != figure) changed[numRiga] = figure;
                     return true;
                 });
    return changed;
}

}  // namespace

void RecordBilledOfRows(db::Connection& c, int esercizio, long long numero,
                        const std::optional<DocumentKeyPair>& leaving) {
    // The differences are worked out in full before the first update, and rows already in step are
    // not written again.
    for (const auto& [numRiga, figure] : unrecordedRows(c, esercizio, numero, leaving))
        c.executeDeferred(QStringLiteral("UPDATE MovimentiMagazzino SET ImpEvaso = ? WHERE Esercizio = ? AND "
                                         "Numero = ? AND NumRiga = ?"),
                          {Value(figure), Value(esercizio), Value(numero), Value(numRiga)});
}

bool BilledOfRowsRecorded(db::Connection& c, int esercizio, long long numero,
                          const std::optional<DocumentKeyPair>& leaving) {
    // A document without rows has nothing out of step and counts as recorded.
    return unrecordedRows(c, esercizio, numero, leaving).empty();
}

// The alias is fixed, so a statement using this condition must name the header `h`, as the queries
// here do.
QString FeeNoteHeader() { return HeaderOfCategory(QStringLiteral("h"), "PF"); }

bool IsFeeNote(db::Connection& c, int esercizio, long long numero) {
    // A document that does not exist gives no row either, so the answer is false and not an error.
    return !c.query(QStringLiteral("SELECT h.ID FROM MovMagTestata h WHERE h.Esercizio = ? AND h.Numero = ? AND ") +
                        FeeNoteHeader(),
                    {Value(esercizio), Value(numero)})
                .isEmpty();
}

QString CollectedNoteLeftToBill(const db::Dialect& d) {
    // Rows are judged by their stored ImpEvaso, so the condition is only as current as the last
    // RecordBilledOfRows or other update of it. The test that an instalment exists is needed
    // because a note with none would otherwise pass as having none open. One open line is enough
    // to keep a note out: with lines of 100.00 paid in full and 50.00 paid 20.00, the second does
    // so, unless its flg1 is set. The outer brackets let a caller join the condition to others
    // with OR.
    return QStringLiteral(
               "(h.Stato = 10 AND %2 "
               "AND EXISTS (SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND m.Numero = "
               "h.Numero AND m.Stato < 8 AND m.ImpEvaso <> m.c_TotImp) "
               "AND EXISTS (SELECT 1 FROM Scadenze s WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero) "
               "AND NOT EXISTS (SELECT 1 FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND "
               "r.Numero = s.Numero WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero AND r.flg1 = %1 "
               "AND r.c_Pagato < r.c_Importo))")
        .arg(d.boolLiteral(false), FeeNoteHeader());
}

}  // namespace velmarp::documents
