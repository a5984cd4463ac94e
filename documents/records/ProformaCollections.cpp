#include "records/ProformaCollections.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "calc/AmountMath.h"
#include "core/Clock.h"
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

// `headerLocked`: the caller's transaction already holds the header's lock.
int restore(const DocumentContext& context, int esercizio, long long numero, Money collected,
            const std::optional<ContributionService>& service, bool headerLocked) {
    db::Connection& c = context.connection;
    // Another workstation changing the note holds its header: the header is
    // locked before the rows are read, so that the rows read are the ones the
    // writes below replace.
    if (!headerLocked)
        c.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?") +
                    c.dialect().forUpdate(),
                {Value(esercizio), Value(numero)});
    // The header with its rows and what its document type keeps (withholding, contribution).
    bool stored = false, withholdingKept = false, contributionKept = false;
    std::vector<ProformaRow> rows;
    c.forEachRow(QStringLiteral("SELECT t.GestioneRit, t.GestioneCPA, m.NumRiga, m.TipoZaru, m.Articolo, m.Aliquota, "
                                "m.AliqRit, m.c_TotImp, w.dbl3 FROM MovMagTestata h "
                                "LEFT JOIN MovimentiMagazzino m ON m.Esercizio = h.Esercizio AND m.Numero = h.Numero "
                                "LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc "
                                "LEFT JOIN Tabelle w ON w.Cat = 'RI' AND w.Cod = m.CodRit "
                                "WHERE h.Esercizio = ? AND h.Numero = ? ORDER BY m.NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     stored = true;
                     withholdingKept = !r.value(0).isNull() && r.value(0).toBool();
                     contributionKept = !r.value(1).isNull() && r.value(1).toBool();
                     if (r.value(2).isNull()) return true;  // a header without rows
                     ProformaRow row;
                     row.numRiga = r.value(2).toInt();
                     row.kind = int(r.value(3).toInt());
                     row.contribution = row.kind == RowKindContribution ||
                                        (service && r.value(4).toText().compare(service->code, Qt::CaseInsensitive) == 0);
                     row.vatRate = r.value(5).toDecimal();
                     row.withholdingRate = WithheldPercentOfFee(
                         r.value(6).toDecimal(), r.value(8).isNull() ? Decimal8() : r.value(8).toDecimal());
                     row.taxable = r.value(7).toMoney();
                     rows.push_back(row);
                     return true;
                 });
    if (!stored) ThrowDocumentMissing();

    // Every row starts open, with nothing processed, and takes its share of the money.
    std::map<long long, std::pair<int, Money>> states;  // by NumRiga: state and ImpEvaso
    for (const ProformaRow& row : rows) states[row.numRiga] = {RowStateOpen, Money()};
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
            states[row.numRiga] = {RowStatePartial, covered};
            partial = &row;
            partialCovered = covered;
        } else {
            states[row.numRiga] = {RowStateDone, Money()};
        }
        remaining = RoundAmount(remaining - MultiplyAmount(covered, k, Money::places, AmountRounding::HalfUp), 2,
                                AmountRounding::HalfUp);
        if (!d.isZero()) contributionCollected += PercentOf(covered, d, Money::places, AmountRounding::HalfUp);
    }
    if (partial && !remaining.isZero()) states[partial->numRiga] = {RowStatePartial, partialCovered + remaining};
    if (collected > Money()) {
        const Money contribution = RoundAmount(contributionCollected, 2, AmountRounding::HalfUp);
        for (const ProformaRow& row : rows) {
            if (!row.contribution) continue;
            const Money gap = (row.taxable - contribution).abs();
            states[row.numRiga] = {gap > kTolerance ? RowStatePartial : RowStateDone, contribution};
        }
    }
    int state = DocStateNew;
    if (collected > Money()) state = collected >= due - kTolerance ? DocStateCompleted : DocStatePartial;

    // Each row and the header written once, stamped with who restored them.
    const QString user = context.userName.left(20);
    const QDateTime now = Now();
    const QString userColumn = c.dialect().identifier(QStringLiteral("User"));
    const QString timeColumn = c.dialect().identifier(QStringLiteral("Time"));
    for (const auto& [numRiga, rowState] : states)
        c.executeDeferred(QStringLiteral("UPDATE MovimentiMagazzino SET Stato = ?, Evasa = ?, Qte = ?, DataEvasione = ?, "
                                         "ImpEvaso = ?, %1 = ?, %2 = ? WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?")
                              .arg(userColumn, timeColumn),
                          {Value(rowState.first), Value(false), Value(Decimal8()), Value::null(),
                           Value(rowState.second), Value(user), Value(now), Value(esercizio), Value(numero),
                           Value(numRiga)});
    c.executeDeferred(QStringLiteral("UPDATE MovMagTestata SET Stato = ?, %1 = ?, %2 = ? WHERE Esercizio = ? AND Numero = ?")
                          .arg(userColumn, timeColumn),
                      {Value(state), Value(user), Value(now), Value(esercizio), Value(numero)});
    WriteStateChangeAudit(context, esercizio, numero, true, kTitle, db::Sending::WithNext);
    return state;
}

// `restoring` run as one operation: the header state it answers, or -1 when
// it failed (rolled back and shown).
int inOperation(const DocumentContext& context, const std::function<int()>& restoring) {
    int state = -1;
    const int failure = RunOperationForResult(context.connection, kTitle, [&] { state = restoring(); });
    return failure == 0 ? state : -1;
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
    return inOperation(context, [&] { return restore(context, esercizio, numero, collected, service, true); });
}

int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero, Money collected) {
    return inOperation(context, [&] {
        return restore(context, esercizio, numero, collected, ReadContributionService(context.connection), false);
    });
}

int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero) {
    return inOperation(context, [&] {
        return restore(context, esercizio, numero, CollectedForDocument(context, esercizio, numero),
                       ReadContributionService(context.connection), false);
    });
}

}  // namespace velmarp::documents
