#include "RowWithholding.h"

#include <QDate>
#include <map>
#include <vector>

#include "core/Withholding.h"
#include "db/RowView.h"
#include "db/TypedValue.h"
#include "text/ValueFormat.h"

namespace velmarp::updater {

namespace {

struct Row {
    long long numRiga = 0;
    QString code;
    Money fee, stored, now;  // c_TotImp, c_TotRit as stored, the withholding the row's code gives today
};

struct Document {
    int esercizio = 0;
    long long numero = 0;
    Money header;  // the header's c_TotRit
    QString tipoDoc, serieDoc;
    long long numDoc = 0;
    QDate dataDoc;
    std::vector<Row> rows;
};

// "Ritenuta delle righe riportata alla testata (300,00): documento NOTA n. 7/A
// del 15/03/2024, anno 2024 (esercizio 3, registrazione 12)".
QString LogLine(const Document& d, Money target) {
    QString number = QString::number(d.numDoc);
    if (!d.serieDoc.trimmed().isEmpty()) number += QLatin1Char('/') + d.serieDoc.trimmed();
    const QString dated = d.dataDoc.isValid() ? QStringLiteral(" del %1, anno %2")
                                                    .arg(d.dataDoc.toString(QStringLiteral("dd/MM/yyyy")))
                                                    .arg(d.dataDoc.year())
                                              : QString();
    return QStringLiteral("Ritenuta delle righe riportata alla testata (%1): documento %2 n. %3%4 (esercizio %5, "
                          "registrazione %6)")
        .arg(FormatAsText(Value(target), QStringLiteral("#,##0.00")), d.tipoDoc.trimmed(), number, dated)
        .arg(d.esercizio)
        .arg(d.numero);
}

using Wide = __int128;

Wide floorDivide(Wide n, Wide d) {  // d > 0
    Wide q = n / d;
    if (n % d != 0 && n < 0) q -= 1;
    return q;
}

// To the cent, a half toward plus infinity, as the certificates count it.
Money toCent(Money m) { return Money::fromUnits(int64_t(floorDivide(Wide(m.units()) + 50, 100) * 100)); }

// The withholding the certificates read for the document: its rows summed
// by code, each code's sum to the cent.
Money countedByCode(const std::vector<Row>& rows) {
    std::map<QString, Money> byCode;
    for (const Row& r : rows) byCode[r.code.toUpper()] += r.stored;
    Money total;
    for (const auto& [code, sum] : byCode) total += toCent(sum);
    return total;
}

// `target` (whole cents) spread over the rows in proportion to `weights`,
// each share to the cent and the shares adding up to `target` exactly.
std::vector<Money> spread(Money target, const std::vector<Money>& weights, Money weightTotal) {
    std::vector<Money> shares;
    Wide cumulative = 0;
    Money given;
    for (const Money& w : weights) {
        cumulative += w.units();
        const Wide cents = floorDivide(2 * Wide(target.units() / 100) * cumulative + weightTotal.units(),
                                       2 * Wide(weightTotal.units()));
        const Money upTo = Money::fromUnits(int64_t(cents * 100));
        shares.push_back(upTo - given);
        given = upTo;
    }
    return shares;
}

struct Change {
    int esercizio;
    long long numero, numRiga;
    Money withholding;
};

// The rows' new withholding when the document's rows disagree with its
// header, and the log's line for the document.
void align(const Document& d, std::vector<Change>& changes, QStringList& log) {
    const Money target = toCent(d.header);
    if (countedByCode(d.rows) == target) return;
    // The header's figure goes to the rows as their codes withhold today,
    // else as their fees.
    std::vector<Money> weights;
    Money total;
    for (const Row& r : d.rows) {
        weights.push_back(r.now);
        total += r.now;
    }
    if (total <= Money()) {
        weights.clear();
        total = Money();
        for (const Row& r : d.rows) {
            weights.push_back(r.fee);
            total += r.fee;
        }
    }
    if (total <= Money()) return;
    const std::vector<Money> shares = spread(target, weights, total);
    bool changed = false;
    for (size_t i = 0; i < d.rows.size(); ++i)
        if (shares[i] != d.rows[i].stored) {
            changes.push_back({d.esercizio, d.numero, d.rows[i].numRiga, shares[i]});
            changed = true;
        }
    if (changed) log << LogLine(d, target);
}

}  // namespace

QStringList AlignRowWithholdingWithHeaders(db::Connection& c) {
    std::vector<Change> changes;
    QStringList log;
    Document document;
    c.forEachRow(QStringLiteral("SELECT h.Esercizio, h.Numero, h.c_TotRit, m.NumRiga, m.CodRit, m.c_TotImp, m.AliqRit, "
                                "w.dbl3, m.c_TotRit, h.TipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc "
                                "FROM MovMagTestata h INNER JOIN MovimentiMagazzino m ON "
                                "m.Esercizio = h.Esercizio AND m.Numero = h.Numero LEFT JOIN Tabelle w ON "
                                "w.Cat = 'RI' AND w.Cod = m.CodRit WHERE m.CodRit <> '' AND h.c_TotRit IS NOT NULL "
                                "ORDER BY h.Esercizio, h.Numero, m.NumRiga"),
                 {}, [&](const db::RowView& r) {
                     const int esercizio = int(r.value(0).toInt());
                     const long long numero = r.value(1).toInt();
                     if (document.rows.empty() || document.esercizio != esercizio || document.numero != numero) {
                         if (!document.rows.empty()) align(document, changes, log);
                         document = {esercizio, numero, db::MoneyOf(r.value(2))};
                         document.tipoDoc = db::TextOf(r.value(9));
                         document.serieDoc = db::TextOf(r.value(10));
                         document.numDoc = r.value(11).isNull() ? 0 : r.value(11).toInt();
                         if (!r.value(12).isNull()) document.dataDoc = r.value(12).toDateTime().date();
                     }
                     Row row;
                     row.numRiga = r.value(3).toInt();
                     row.code = r.value(4).toText();
                     row.fee = db::MoneyOf(r.value(5));
                     row.now = WithholdingOn(row.fee, db::DecimalOf(r.value(6)), db::DecimalOf(r.value(7)),
                                             Money::places)
                                   .amount;
                     row.stored = db::MoneyOf(r.value(8));
                     document.rows.push_back(row);
                     return true;
                 });
    if (!document.rows.empty()) align(document, changes, log);
    for (const Change& k : changes)
        c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET c_TotRit = ? WHERE Esercizio = ? AND Numero = ? AND "
                                 "NumRiga = ?"),
                  {Value(k.withholding), Value(k.esercizio), Value(k.numero), Value(k.numRiga)});
    return log;
}

}  // namespace velmarp::updater
