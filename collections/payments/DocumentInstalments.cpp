/*
 * Reads the instalments of documents from ScadRighe, finding them through the Scadenze headers
 * that carry the document's registration number, and adds up what they leave open in company
 * currency. The single-document and the many-document query select the same columns and build
 * their records through one function, so both residuals follow the same rule of what is open.
 * Nothing is written here.
 */
#include "payments/DocumentInstalments.h"

#include <algorithm>

#include "db/RowView.h"
#include "db/TypedValue.h"

namespace velmarp::collections {

namespace {

// instalmentOf reads these by position, and DocumentResiduals expects its own extra column right
// after them at index 10. Adding, removing or moving a column means changing both.
const QString kInstalmentColumns = QStringLiteral(
    "r.IDRec, r.Esercizio, r.Numero, r.Importo, r.Pagato, r.c_Importo, r.c_Pagato, r.flg1, r.Cambio, r.CodVal");

// The instalment of a row that starts with kInstalmentColumns.
DocumentInstalment instalmentOf(const db::RowView& v) {
    DocumentInstalment r;
    r.idRec = v.value(0).toInt();
    r.esercizio = int(v.value(1).toInt());
    r.numero = v.value(2).toInt();
    r.importo = db::MoneyOf(v.value(3));
    r.pagato = db::MoneyOf(v.value(4));
    r.companyImporto = db::MoneyOf(v.value(5));
    r.companyPagato = db::MoneyOf(v.value(6));
    // A null flg1 counts as not settled, so the instalment still adds to the residual.
    r.settled = !v.value(7).isNull() && v.value(7).toBool();
    r.cambio = v.value(8).isNull() ? Decimal8() : v.value(8).toDecimal();
    r.codVal = db::TextOf(v.value(9));
    return r;
}

constexpr size_t kDocumentsPerStatement = 500;

}  // namespace

std::vector<DocumentInstalment> ReadDocumentInstalments(db::Connection& c, int esercizio, long long numRegMag) {
    std::vector<DocumentInstalment> instalments;
    c.forEachRow(QStringLiteral("SELECT %1 FROM ScadRighe r WHERE r.Esercizio = ? AND r.Numero IN "
                                "(SELECT s.Numero FROM Scadenze s WHERE s.Esercizio = ? AND s.NumRegMag = ?) "
                                "ORDER BY r.Numero, r.NRata, r.IDRec")
                     .arg(kInstalmentColumns),
                 {Value(esercizio), Value(esercizio), Value(numRegMag)}, [&](const db::RowView& v) {
                     instalments.push_back(instalmentOf(v));
                     return true;
                 });
    return instalments;
}

std::map<DocumentKey, Money> DocumentResiduals(db::Connection& c, const std::vector<DocumentKey>& documents) {
    std::vector<DocumentKey> keys = documents;
    // Sorting puts the keys of one year side by side, which the batching below relies on. Without
    // the removal of duplicates, a document asked for twice could fall into two statements and be
    // summed twice.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::map<DocumentKey, Money> residuals;
    for (const DocumentKey& k : keys) residuals[k] = Money();
    // With 1200 documents of one year and 3 of the next, four statements run, for 500, 500, 200
    // and 3 documents.
    for (size_t from = 0; from < keys.size();) {
        // One fiscal year to a statement.
        size_t to = from;
        while (to < keys.size() && to - from < kDocumentsPerStatement && keys[to].first == keys[from].first) ++to;
        std::vector<Value> params{Value(keys[from].first)};
        for (size_t i = from; i < to; ++i) params.emplace_back(keys[i].second);
        // The due-date headers first (by their document index), then their
        // instalments by key: CROSS JOIN keeps that order on SQLite.
        c.forEachRow(QStringLiteral("SELECT %1, s.NumRegMag FROM Scadenze s CROSS JOIN ScadRighe r "
                                    "WHERE s.Esercizio = ? AND s.NumRegMag IN (%2) AND r.Esercizio = s.Esercizio "
                                    "AND r.Numero = s.Numero")
                         .arg(kInstalmentColumns, db::ParameterMarks(to - from)),
                     params, [&](const db::RowView& v) {
                         const DocumentInstalment r = instalmentOf(v);
                         // A document may have several headers and instalments; each row adds its
                         // open part to the entry set to zero above.
                         residuals[{r.esercizio, v.value(10).toInt()}] += r.open();
                         return true;
                     });
        from = to;
    }
    return residuals;
}

Money DocumentResidual(db::Connection& c, int esercizio, long long numRegMag) {
    Money residual;
    for (const DocumentInstalment& r : ReadDocumentInstalments(c, esercizio, numRegMag)) residual += r.open();
    return residual;
}

}  // namespace velmarp::collections
