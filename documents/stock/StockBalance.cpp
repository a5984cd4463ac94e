/*
 * Keeps one SaldiMagazzino row per fiscal year, deposit and item, and reads figures back from it.
 * MoveItemBalance gets the row from openBalance, applies the causal's multipliers to the
 * movement's quantity and value, refreshes the last dates and prices, then derives the averages
 * from the new totals before saving. The row stays held until commit, so it belongs inside the
 * caller's transaction. BalanceAverageCost and ArticoloGetSaldi only read, and give zeros when the
 * row does not exist.
 */
#include "stock/StockBalance.h"

#include "db/Connection.h"
#include "db/RecordPrimitives.h"

namespace velmarp::documents {

namespace {

// Below this a quantity or value is a leftover of earlier roundings.
const Decimal8 kNegligible = *Decimal8::parse("0.00002");

// The limit itself is kept: 0.00001 and -0.00001 become 0, while 0.00002 stays.
Decimal8 withoutLeftover(Decimal8 v) { return !v.isZero() && v.abs() < kNegligible ? Decimal8() : v; }

class BalanceRow {
public:
    BalanceRow(db::Recordset& r) : r_(r) {}
    Decimal8 get(const char* column) const { return r_.decimal(QLatin1String(column)); }
    void set(const char* column, Decimal8 v) { r_.setValue(QLatin1String(column), Value(v)); }
    // The sign is the causal's multiplier: with 10 stored and an amount of 3, 1 gives 13, -1 gives
    // 7 and 0 leaves 10.
    void add(const char* column, Decimal8 amount, int sign) { set(column, get(column) + amount.timesInt(sign)); }
    QDateTime date(const char* column) const { return r_.dateTime(QLatin1String(column)); }
    void setDate(const char* column, const QDateTime& d) { r_.setValue(QLatin1String(column), Value(d)); }

private:
    db::Recordset& r_;
};

const QString kKeyCondition = QStringLiteral("Esercizio = ? AND Deposito = ? AND CodArt = ?");

// The item's balance row ready for editing (edit() holds it against other
// workstations' movements until commit), created first when missing so that
// two workstations moving a new item at once both find it. True in `added`
// when this call created it.
db::Recordset openBalance(const DocumentContext& context, const QString& deposito, const QString& codArt, bool& added) {
    db::Connection& c = context.connection;
    // The year is the context's current one, not that of the movement's date.
    const std::vector<Value> key{Value(context.currentFiscalYear), Value(deposito), Value(codArt)};
    const QStringList keyColumns{QStringLiteral("Esercizio"), QStringLiteral("Deposito"), QStringLiteral("CodArt")};
    added = c.execute(c.dialect().upsert(QStringLiteral("SaldiMagazzino"), keyColumns, keyColumns, {}), key) > 0;
    db::Recordset r = c.openForEdit(QStringLiteral("SaldiMagazzino"), kKeyCondition, key);
    r.edit();
    return r;
}

bool notAfter(const QDateTime& stored, const QDateTime& date) { return !stored.isValid() || stored <= date; }

}  // namespace

void MoveItemBalance(const DocumentContext& context, const CausaleMagazzino& k, const ItemMovement& m) {
    bool added = false;
    db::Recordset r = openBalance(context, m.deposito, m.codArt, added);
    BalanceRow b(r);
    // Opening stock is replaced, not summed: two movements of 5 leave 5, not 10. Negative figures
    // also fall below the limit and are stored as 0.
    if (k.AggGiacIniziale) {
        b.set("GiacInizialeQTA", m.quantity < kNegligible ? Decimal8() : m.quantity);
        b.set("GiacInizialeVal", m.value < kNegligible ? Decimal8() : m.value);
    } else {
        b.set("EsistenzaQTA", withoutLeftover(b.get("EsistenzaQTA") + m.quantity.timesInt(k.EsistenzaQTA)));
        b.set("EsistenzaVAL", withoutLeftover(b.get("EsistenzaVAL") + m.value.timesInt(k.EsistenzaVAL)));
    }
    b.add("ImpegnatoQTA", m.quantity, k.ImpegnatoQTA);
    b.add("ImpegnatoVAL", m.value, k.ImpegnatoVAL);
    b.add("OrdinatoQTA", m.quantity, k.OrdinatoQTA);
    b.add("OrdinatoVAL", m.value, k.OrdinatoVAL);
    b.add("ProgCarichiQTA", m.quantity, k.ProgCarQTA);
    b.add("ProgCarichiVAL", m.value, k.ProgCarVAL);
    b.add("ProgScarichiQTA", m.quantity, k.progScaQta);
    b.add("ProgScarichiVAL", m.value, k.progScaVal);

    if (m.segno == 1) {
        // The dates go first, and the price tests below then compare with the date just set. With
        // 10/03 stored, a movement of 12/03 sets the date and passes its price test as equal; one
        // of 05/03 fails both, so the newer price stays.
        if (k.AggDataUltAcq && notAfter(b.date("DataUltimoAcq"), m.date)) b.setDate("DataUltimoAcq", m.date);
        if (k.AggDataUltVen && notAfter(b.date("DataUltimaVen"), m.date)) b.setDate("DataUltimaVen", m.date);
        if (k.AggUltCostoAcq && notAfter(b.date("DataUltimoAcq"), m.date)) b.set("UltimoCosto", m.unitPrice);
        if (k.AggUltPrezzoVen && notAfter(b.date("DataUltimaVen"), m.date)) b.set("UltimoPrezzo", m.unitPrice);
    }

    // Must follow the additions above, as it divides the new totals: loads of 10 for 50 and 5 for
    // 40 give 90 / 15 = 6. With a zero total the previous average stays.
    if (!b.get("ProgCarichiQTA").isZero())
        b.set("CostoMedio", divide<8>(b.get("ProgCarichiVAL"), b.get("ProgCarichiQTA"), Rounding::HalfUp));
    if (!b.get("ProgScarichiQTA").isZero())
        b.set("PrezzoMedio", divide<8>(b.get("ProgScarichiVAL"), b.get("ProgScarichiQTA"), Rounding::HalfUp));
    db::StampRecord(r, context.userName);
    // The row was opened with edit() even when this movement created it, so its Mode is set to
    // Adding here.
    if (added) r.setValue(QStringLiteral("Mode"), int(db::EditMode::Adding));
    r.update();
}

Decimal8 BalanceAverageCost(const DocumentContext& context, const QString& deposito, const QString& codArt) {
    db::Recordset r =
        context.connection.query(QStringLiteral("SELECT CostoMedio FROM SaldiMagazzino WHERE ") + kKeyCondition,
                                 {Value(context.currentFiscalYear), Value(deposito), Value(codArt)});
    return r.isEmpty() ? Decimal8() : r.decimal(QStringLiteral("CostoMedio"));
}

StockAvailability ArticoloGetSaldi(const DocumentContext& context, const QString& codArt, const QString& codDep,
                                   std::optional<int> esercizio) {
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT EsistenzaQTA, GiacInizialeQTA, ImpegnatoQTA, OrdinatoQTA FROM SaldiMagazzino WHERE ") +
            kKeyCondition,
        {Value(esercizio.value_or(context.currentFiscalYear)), Value(codDep), Value(codArt)});
    StockAvailability s;
    if (r.isEmpty()) return s;
    // Opening 20 and movements of -5 give 15 on hand; with 4 committed, 11 are available. Ordered
    // goods are reported apart and not counted in.
    s.onHand = r.decimal(QStringLiteral("EsistenzaQTA")) + r.decimal(QStringLiteral("GiacInizialeQTA"));
    s.committed = r.decimal(QStringLiteral("ImpegnatoQTA"));
    s.available = s.onHand - s.committed;
    s.onOrder = r.decimal(QStringLiteral("OrdinatoQTA"));
    return s;
}

}  // namespace velmarp::documents
