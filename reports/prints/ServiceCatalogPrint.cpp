/*
 * Fills zTEMP_StampaArt with the rows of one workstation for the service catalogue.
 * FillServiceCatalog clears the old rows, builds one query over the services, optionally joined to
 * a price list, and loads the stock values, VAT rates and group and line descriptions into maps.
 * It then walks the query, filters by selection code, works out the value and collects finished
 * rows, which are inserted together at the end. The state and value entries of the window are
 * turned into numbers and texts by the small functions beside it.
 */
#include "prints/ServiceCatalogPrint.h"

#include <map>

#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/TableInserter.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "text/ValueFormat.h"

namespace velmarp::reports {

namespace {

const QString kTable = QStringLiteral("zTEMP_StampaArt");

// Indexed by the value mode minus 3, so mode 3 reads UltimoPrezzo and mode 6 CostoMedio; the order
// must follow the modes.
const char* const kStockColumns[] = {"UltimoPrezzo", "UltimoCosto", "PrezzoMedio", "CostoMedio"};

QString conditions(const ServiceCatalogSelection& s, const db::Dialect& d) {
    QStringList parts;
    const QString from = s.codeFrom.trimmed(), to = s.codeTo.trimmed();
    if (!from.isEmpty() && !to.isEmpty())
        parts << QStringLiteral("a.CodArt BETWEEN %1 AND %2").arg(d.textLiteral(from), d.textLiteral(to));
    else if (!from.isEmpty()) parts << QStringLiteral("a.CodArt >= ") + d.textLiteral(from);
    else if (!to.isEmpty()) parts << QStringLiteral("a.CodArt <= ") + d.textLiteral(to);
    if (!s.group.trimmed().isEmpty()) parts << QStringLiteral("a.grMerc1 = ") + d.textLiteral(s.group.trimmed());
    if (!s.line.trimmed().isEmpty()) parts << QStringLiteral("a.grMerc2 = ") + d.textLiteral(s.line.trimmed());
    // A service without a state counts as active. State 1 adds no condition, which gives every
    // state.
    if (s.state <= 0) parts << QStringLiteral("COALESCE(a.Stato, 0) = ") + d.integerLiteral(s.state);
    // The caller puts this text straight after WHERE, so an empty set of filters still has to give
    // a valid condition.
    return parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
}

// A lookup of one column by code, read once.
std::map<QString, Value> ReadMap(db::Connection& c, const QString& sql, const std::vector<Value>& params = {}) {
    std::map<QString, Value> values;
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        // Keys are kept in upper case and the lookups raise theirs too, so codes match whatever
        // their case. When two rows share a key, the later one in the query's order stays.
        values[r.value(0).toText().toUpper()] = r.value(1);
        return true;
    });
    return values;
}

}  // namespace

QStringList ServiceStateEntries() {
    return {QStringLiteral("Solo servizi attivi"), QStringLiteral("Solo servizi obsoleti"),
            QStringLiteral("Solo servizi bloccati"), QStringLiteral("Tutti i servizi")};
}

// The entry is the position in ServiceStateEntries, so both have to change together. An unknown
// position falls back to the active services.
int ServiceStateOf(int entry) {
    switch (entry) {
    case 1: return -1;
    case 2: return -2;
    case 3: return 1;
    default: return 0;
    }
}

QString ServiceValueDescription(const QString& entryText, int valueMode, const QString& listCurrency) {
    if (valueMode == 7 && !listCurrency.trimmed().isEmpty())
        return entryText + QStringLiteral("  (") + listCurrency.trimmed() + QLatin1Char(')');
    return entryText;
}

int FillServiceCatalog(db::Connection& c, const QString& idpc, const ServiceCatalogSelection& s,
                       const QString& currencyFormat) {
    const db::Dialect& d = c.dialect();
    db::ClearWorkRows(c, kTable, idpc);
    QStringList serviceColumns;
    // The service's columns are copied by name as the database has them now. The insert below
    // names them all, so the work table needs a column of the same name for each.
    for (const db::LiveColumn& col : c.columns(QStringLiteral("Articoli"))) serviceColumns << col.name;

    // Mode 7 without a price list code is handled as no list, and the value stays empty. The zLis
    // columns exist in the query only when this is true, so each read of them below is guarded by
    // it.
    const bool list = s.valueMode == 7 && !s.priceList.trimmed().isEmpty();
    QString sql = QStringLiteral("SELECT a.*");
    // INNER drops the services missing from the list, while LEFT keeps them without a price. A
    // service with several rows in the list gives several lines, which IDRec puts in a fixed
    // order. The zLis aliases keep these columns apart from those of a.*.
    if (list)
        sql += QStringLiteral(", l.Prezzo AS zLisPrezzo, l.CodiceSel AS zLisSel, l.sc1 AS zLisSc1, l.sc2 AS zLisSc2 "
                              "FROM Articoli a %1 JOIN Listini l ON l.CodArt = a.CodArt AND l.CodLis = %2")
                   .arg(s.onlyListed ? QStringLiteral("INNER") : QStringLiteral("LEFT"), d.textLiteral(s.priceList.trimmed()));
    else
        sql += QStringLiteral(" FROM Articoli a");
    sql += QStringLiteral(" WHERE %1 ORDER BY a.CodArt").arg(conditions(s, d)) +
           (list ? QStringLiteral(", l.IDRec") : QString());

    // What the values and descriptions come from.
    std::map<QString, Value> stock;
    if (s.valueMode >= 3 && s.valueMode <= 6)
        stock = ReadMap(c, QStringLiteral("SELECT CodArt, MAX(%1) FROM SaldiMagazzino WHERE Esercizio = ? GROUP BY CodArt "
                                          "ORDER BY CodArt")
                               .arg(QString::fromLatin1(kStockColumns[s.valueMode - 3])),
                        {Value(s.esercizio)});
    const std::map<QString, Value> rates =
        ReadMap(c, QStringLiteral("SELECT Codice_IVA, Aliquota FROM TabIVA ORDER BY Codice_IVA"));
    const std::map<QString, Value> groups = ReadMap(
        c, QStringLiteral("SELECT Gruppo, DesGruppo FROM GruppiMerceologici WHERE Linea = '' ORDER BY Gruppo"));
    const std::map<QString, Value> lines = ReadMap(
        c, QStringLiteral("SELECT %1, DesLinea FROM GruppiMerceologici WHERE Linea <> '' ORDER BY Gruppo, Linea")
               .arg(d.concat({QStringLiteral("Gruppo"), QStringLiteral("'|'"), QStringLiteral("Linea")})));
    QString format = currencyFormat;
    // The currency of the price list brings its own format; the caller's stays when the list has
    // no currency or the format is blank.
    if (list) {
        const db::Recordset currency = c.query(
            QStringLiteral("SELECT v.Formato FROM TabLis l JOIN TabValut v ON v.Codice_Valuta = l.CodVal WHERE l.Codice = ?"),
            {Value(s.priceList.trimmed())});
        if (!currency.isEmpty() && !currency.value(0).toText().trimmed().isEmpty()) format = currency.value(0).toText();
    }
    auto lookup = [](const std::map<QString, Value>& map, const QString& key) {
        const auto found = map.find(key.toUpper());
        return found != map.end() ? found->second : Value::null();
    };

    std::vector<std::vector<Value>> rows;
    c.forEachRow(sql, {}, [&](const db::RowView& r) {
        const QString code = r.value(QStringLiteral("CodArt")).toText();
        Value selection = list ? r.value(QStringLiteral("zLisSel")) : Value::null();
        const QString sel = selection.toText().trimmed();
        // A selection-code range keeps only the lines whose code lies inside it.
        if (!s.selectionFrom.trimmed().isEmpty() || !s.selectionTo.trimmed().isEmpty()) {
            // With a range set, a row without a selection code is dropped. Without a price list no
            // row has one, so a range then leaves nothing. Returning true goes on to the next row.
            if (sel.isEmpty()) return true;
            if (!s.selectionFrom.trimmed().isEmpty() && sel.compare(s.selectionFrom.trimmed(), Qt::CaseInsensitive) < 0)
                return true;
            if (!s.selectionTo.trimmed().isEmpty() && sel.compare(s.selectionTo.trimmed(), Qt::CaseInsensitive) > 0)
                return true;
        }
        // Kept optional so that no value, written as null with an empty text, differs from a value
        // of zero.
        std::optional<Decimal8> value;
        switch (s.valueMode) {
        case 1: value = db::DecimalOf(r.value(QStringLiteral("PrezzoStd"))); break;
        case 2: value = db::DecimalOf(r.value(QStringLiteral("CostoStd"))); break;
        case 3:
        case 4:
        case 5:
        case 6:
            if (const Value v = lookup(stock, code); !v.isNull()) value = db::DecimalOf(v);
            break;
        case 7:
            if (list && !r.value(QStringLiteral("zLisPrezzo")).isNull())
                value = db::DecimalOf(r.value(QStringLiteral("zLisPrezzo")));
            break;
        case 11: value = db::DecimalOf(r.value(QStringLiteral("Dbl1"))); break;
        default: break;
        }
        const Value saleRate = lookup(rates, r.value(QStringLiteral("CodIVAVen")).toText());
        // A sale rate of 22 gives the factor 1.22, so 100 becomes 122. Without a known rate the
        // value stays as it is.
        if (value && s.withVat && !saleRate.isNull()) {
            const Decimal8 factor = Decimal8::fromInt(1) + divide<8>(db::DecimalOf(saleRate), Decimal8::fromInt(100),
                                                                     Rounding::HalfUp);
            value = multiply<8>(*value, factor, Rounding::HalfUp);
        }
        // The ID counts the rows kept so far, so it runs from 1 without gaps whatever the filter
        // above drops.
        std::vector<Value> v{Value(idpc), Value(int(rows.size()) + 1)};
        for (const QString& column : serviceColumns) v.push_back(r.value(column));
        const QString group = r.value(QStringLiteral("grMerc1")).toText();
        v.insert(v.end(), {selection, value ? Value(*value) : Value::null(),
                           Value(value ? FormatAsText(Value(*value), format) : QString()),
                           list ? r.value(QStringLiteral("zLisSc1")) : Value::null(),
                           list ? r.value(QStringLiteral("zLisSc2")) : Value::null(), lookup(groups, group),
                           lookup(lines, group + QLatin1Char('|') + r.value(QStringLiteral("grMerc2")).toText()),
                           lookup(rates, r.value(QStringLiteral("CodIVAAcq")).toText()), saleRate});
        rows.push_back(std::move(v));
        return true;
    });
    // These names pair by position with the values pushed in the loop: the two keys, the service's
    // columns, then the nine computed ones. A change to one list must be made in the other.
    QStringList columns{QStringLiteral("IDPC"), QStringLiteral("ID")};
    columns << serviceColumns;
    columns << QStringList{"CodiceSel", "Valore", "fmtValore", "LisSc1", "LisSc2", "DesGruppo", "DesLinea",
                           "AliqIVAAcq", "AliqIVAVen"};
    db::TableInserter inserter(c, kTable, columns);
    for (const std::vector<Value>& v : rows) inserter.add(v);
    inserter.flush();
    return int(rows.size());
}

}  // namespace velmarp::reports
