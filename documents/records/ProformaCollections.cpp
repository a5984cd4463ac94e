#include "records/ProformaCollections.h"

#include <QString>
#include <vector>

#include "calc/AmountMath.h"
#include "core/Withholding.h"
#include "db/Connection.h"
#include "engine/EditorEngine.h"
#include "lookups/ArticleCodes.h"
#include "records/DocumentStates.h"
#include "records/OperationResult.h"

namespace velmarp::documents {

namespace {

const QString kTitle = QStringLiteral("Ripristino stato documento da situazione incassi");
const Money kTolerance = Money::fromUnits(100);  // 0.01

struct ProformaRow {
    long long numRiga = 0;
    bool contribution = false;
    Decimal8 vatRate, withholdingRate;  // withholding: the share of the whole fee withheld
    int kind = RowKindFee;
    Money taxable;  // c_TotImp
};

// The factor of a row, in percent points squared: (100 + D)(100 + R) − 100 W.
Decimal8 factorOf(Decimal8 contributionPct, Decimal8 vatPct, Decimal8 withholdingPct) {
    const Decimal8 hundred = Decimal8::fromInt(100);
    const Decimal8 k100 = multiply<8>(hundred + contributionPct, hundred + vatPct, Rounding::HalfEven) -
                          withholdingPct.timesInt(100);
    return divide<8>(k100, Decimal8::fromInt(10000), Rounding::HalfEven);
}

void setRow(db::Connection& c, int esercizio, long long numero, long long numRiga, int state, Money impEvaso) {
    c.executeDeferred(QStringLiteral("UPDATE MovimentiMagazzino SET Stato = ?, ImpEvaso = ? WHERE Esercizio = ? "
                                     "AND Numero = ? AND NumRiga = ?"),
                      {Value(state), Value(impEvaso), Value(esercizio), Value(numero), Value(numRiga)});
}

int restore(const DocumentContext& context, int esercizio, long long numero, Money collected,
            const std::optional<ContributionService>& service) {
    db::Connection& c = context.connection;
    ModificaStatoDocumento(context, esercizio, numero, DocStateNew, true, kTitle);  // inside this operation: throws
    // The rows with what their document type keeps (withholding, contribution).
    bool withholdingKept = false, contributionKept = false;
    std::vector<ProformaRow> rows;
    c.forEachRow(QStringLiteral("SELECT m.NumRiga, m.TipoZaru, m.Articolo, m.Aliquota, m.AliqRit, m.c_TotImp, w.dbl3, "
                                "t.GestioneRit, t.GestioneCPA FROM MovimentiMagazzino m "
                                "JOIN MovMagTestata h ON h.Esercizio = m.Esercizio AND h.Numero = m.Numero "
                                "LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc "
                                "LEFT JOIN Tabelle w ON w.Cat = 'RI' AND w.Cod = m.CodRit "
                                "WHERE m.Esercizio = ? AND m.Numero = ? ORDER BY m.NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     withholdingKept = !r.value(7).isNull() && r.value(7).toBool();
                     contributionKept = !r.value(8).isNull() && r.value(8).toBool();
                     ProformaRow row;
                     row.numRiga = r.value(0).toInt();
                     row.kind = int(r.value(1).toInt());
                     row.contribution = row.kind == RowKindContribution ||
                                        (service && r.value(2).toText().compare(service->code, Qt::CaseInsensitive) == 0);
                     row.vatRate = r.value(3).toDecimal();
                     row.withholdingRate = WithheldPercentOfFee(
                         r.value(4).toDecimal(), r.value(6).isNull() ? Decimal8() : r.value(6).toDecimal());
                     row.taxable = r.value(5).toMoney();
                     rows.push_back(row);
                     return true;
                 });

    Money remaining = collected, due, contributionCollected;
    const ProformaRow* partial = nullptr;
    Money partialCovered;
    for (const ProformaRow& row : rows) {
        if (row.contribution) continue;
        const bool fee = row.kind == RowKindFee;
        const Decimal8 d = (contributionKept && fee && service) ? service->percent : Decimal8();
        const Decimal8 w = (withholdingKept && fee) ? row.withholdingRate : Decimal8();
        const Decimal8 k = factorOf(d, row.vatRate, w);
        due += MultiplyAmount(row.taxable, k, 2, AmountRounding::HalfUp);
        if (remaining <= Money() || k.isZero()) continue;
        Money covered = row.taxable;
        if (row.taxable - DivideAmount(remaining, k, Money::places, AmountRounding::HalfUp) > kTolerance) {
            covered = DivideAmount(remaining, k, 2, AmountRounding::HalfUp);
            setRow(c, esercizio, numero, row.numRiga, RowStatePartial, covered);
            partial = &row;
            partialCovered = covered;
        } else {
            setRow(c, esercizio, numero, row.numRiga, RowStateDone, Money());
        }
        remaining = RoundAmount(remaining - MultiplyAmount(covered, k, Money::places, AmountRounding::HalfUp), 2,
                                AmountRounding::HalfUp);
        if (!d.isZero()) contributionCollected += PercentOf(covered, d, Money::places, AmountRounding::HalfUp);
    }
    if (partial && !remaining.isZero())
        setRow(c, esercizio, numero, partial->numRiga, RowStatePartial, partialCovered + remaining);
    if (collected > Money()) {
        const Money contribution = RoundAmount(contributionCollected, 2, AmountRounding::HalfUp);
        for (const ProformaRow& row : rows) {
            if (!row.contribution) continue;
            const Money gap = (row.taxable - contribution).abs();
            setRow(c, esercizio, numero, row.numRiga, gap > kTolerance ? RowStatePartial : RowStateDone, contribution);
        }
    }
    int state = DocStateNew;
    if (collected > Money()) state = collected >= due - kTolerance ? DocStateCompleted : DocStatePartial;
    c.executeDeferred(QStringLiteral("UPDATE MovMagTestata SET Stato = ? WHERE Esercizio = ? AND Numero = ?"),
                      {Value(state), Value(esercizio), Value(numero)});
    return state;
}

}  // namespace

Money CollectedForDocument(const DocumentContext& context, int esercizio, long long numero) {
    // What the document's instalments hold as collected, read from the due
    // dates themselves: the instalments of the document's headers, found by
    // its key, so neither engine walks the year's instalments. An instalment
    // settled by hand counts whole, whatever part of it was recorded paid.
    // A sum has no column type of its own: it comes back in the column's stored units.
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT SUM(CASE WHEN r.flg1 THEN r.c_Importo ELSE r.c_Pagato END) AS Incassato "
                       "FROM ScadRighe r WHERE r.Esercizio = ? AND r.Numero IN "
                       "(SELECT s.Numero FROM Scadenze s WHERE s.Esercizio = ? AND s.NumRegMag = ? AND s.NumRegMag <> 0)"),
        {Value(esercizio), Value(esercizio), Value(numero)});
    return r.isEmpty() ? Money() : r.money(QStringLiteral("Incassato"));
}

int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero, Money collected,
                                const std::optional<ContributionService>& service) {
    int state = -1;
    const int failure = RunOperationForResult(context.connection, kTitle,
                                              [&] { state = restore(context, esercizio, numero, collected, service); });
    return failure == 0 ? state : -1;
}

int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero, Money collected) {
    int state = -1;
    const int failure = RunOperationForResult(context.connection, kTitle, [&] {
        state = restore(context, esercizio, numero, collected, ReadContributionService(context.connection));
    });
    return failure == 0 ? state : -1;
}

int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero) {
    int state = -1;
    const int failure = RunOperationForResult(context.connection, kTitle, [&] {
        state = restore(context, esercizio, numero, CollectedForDocument(context, esercizio, numero),
                        ReadContributionService(context.connection));
    });
    return failure == 0 ? state : -1;
}

}  // namespace velmarp::documents
