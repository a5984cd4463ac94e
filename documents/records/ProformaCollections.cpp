#include "records/ProformaCollections.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "lookups/ArticleCodes.h"
#include "records/CollectedCover.h"
#include "records/DocumentStates.h"
#include "records/OperationResult.h"

namespace velmarp::documents {

namespace {

const QString kTitle = QStringLiteral("Ripristino stato documento da situazione incassi");

// When documents were made from the note, or its money was collected with
// an invoice that still stands (one grouping several notes may bill none of
// the cents this note's money covers): what each row records as processed,
// by NumRiga, never below what those documents billed of it (an advance
// deducted counting against it). Nothing otherwise.
std::optional<std::map<long long, Money>> processedAsBilled(db::Connection& c, int esercizio, long long numero) {
    std::map<long long, Money> billed;
    bool any = false;
    c.forEachRow(QStringLiteral("SELECT RifNumRiga, c_TotImp FROM MovimentiMagazzino WHERE RifEsercizio = ? AND "
                                "RifNumero = ? AND RifNumRiga <> 0 AND NOT (Esercizio = ? AND Numero = ?)"),
                 {Value(esercizio), Value(numero), Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     billed[v.value(0).toInt()] += db::MoneyOf(v.value(1));
                     any = true;
                     return true;
                 });
    if (!any)
        any = !c.query(QStringLiteral("SELECT r.IDRec FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND "
                                      "s.Numero = r.Numero JOIN MovMagTestata i ON i.ID = r.Lng1 "
                                      "WHERE s.Esercizio = ? AND s.NumRegMag = ? AND r.Lng1 <> 0"),
                       {Value(esercizio), Value(numero)})
                    .isEmpty();
    if (!any) return std::nullopt;
    std::map<long long, Money> processed;
    c.forEachRow(QStringLiteral("SELECT NumRiga, ImpEvaso FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ?"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     const long long numRiga = v.value(0).toInt();
                     processed[numRiga] = std::max(db::MoneyOf(v.value(1)), billed[numRiga]);
                     return true;
                 });
    return processed;
}

// `collecting`: the caller is recording a collection and its transaction
// already holds the header's lock.
int restore(const DocumentContext& context, int esercizio, long long numero, Money collected,
            const std::optional<ContributionService>& service, bool collecting) {
    db::Connection& c = context.connection;
    // Another workstation changing the note holds its header: the header is
    // locked before the rows are read, so that the rows read are the ones the
    // writes below replace.
    if (!collecting)
        c.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?") +
                    c.dialect().forUpdate(),
                {Value(esercizio), Value(numero)});
    const CollectedCover cover = CoverCollected(c, esercizio, numero, collected, service);
    if (!cover.stored) ThrowDocumentMissing();
    // A row covered whole keeps nothing processed, a contribution row covered
    // whole its amount. Any other row keeps, once documents were made from
    // the note, what it records as processed and at least what they billed of
    // it (what was billed is neither billed again nor left out, whatever the
    // money now covers); before, what the money covers of it.
    const std::optional<std::map<long long, Money>> billed = processedAsBilled(c, esercizio, numero);
    std::map<long long, std::pair<int, Money>> states;  // by NumRiga: state and ImpEvaso
    for (const auto& [numRiga, row] : cover.rows) {
        Money processed = billed ? billed->at(numRiga) : row.covered;
        if (row.state == RowStateDone) processed = row.contribution ? row.covered : Money();
        states[numRiga] = {row.state, processed};
    }
    int state = DocStateNew;
    if (collected > Money()) state = cover.complete ? DocStateCompleted : DocStatePartial;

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
