#include "records/ProformaCollections.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "calc/OwnCurrency.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "lookups/ArticleCodes.h"
#include "records/BilledRows.h"
#include "records/CollectedCover.h"
#include "records/DocumentStates.h"
#include "records/OperationResult.h"

namespace velmarp::documents {

namespace {

const QString kTitle = QStringLiteral("Ripristino stato documento da situazione incassi");

// The quantity a fee note's row keeps as taken (Qte) by the documents that
// bill it by quantity: what they took, while what is billed of the row is
// worth it (the money collected never changes it). Once a credit note, a
// deleted document or an edit gave back part of that, none: the row's next
// taking then deducts whatever is still billed of it, to the cent.
Decimal8 quantityStillTaken(const RowCover& row, Money billed) {
    if (row.taken <= Decimal8() || row.quantity <= Decimal8() || row.taxable.isZero() || billed.isZero() ||
        billed.isNegative() != row.taxable.isNegative())
        return Decimal8();
    const Money worth = divide<4>(multiply<4>(row.taxable, row.taken, Rounding::HalfUp), row.quantity, Rounding::HalfUp);
    return billed.abs() + Money::fromUnits(100) >= worth.abs() ? row.taken : Decimal8();  // a cent of rounding apart
}

// `collecting`: the caller is recording a collection and its transaction
// already holds the header's lock. `leaving`: a document about to be
// deleted, which no longer bills or credits anything.
int restore(const DocumentContext& context, int esercizio, long long numero, Money collected,
            const std::optional<ContributionService>& service, bool collecting,
            const std::optional<DocumentKeyPair>& leaving = std::nullopt) {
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
    // A fee note's row keeps as processed what the documents made from the
    // note bill of it, whatever the money covers: money recorded without an
    // invoice is billed by none. It is completed once the money covers it
    // whole and it is billed whole; partly, once either has begun. Another
    // document, which nothing bills, keeps as processed the taxable the money
    // covers of a row not covered whole (a contribution row covered whole its
    // amount), and its rows follow the money alone.
    const bool feeNote = IsFeeNote(c, esercizio, numero);
    const std::map<long long, Money> billed =
        feeNote ? BilledOfRows(c, esercizio, numero, leaving) : std::map<long long, Money>();
    struct RowProcessing {
        int state = RowStateOpen;
        Money processed;  // ImpEvaso
        Decimal8 taken;   // Qte
    };
    std::map<long long, RowProcessing> states;  // by NumRiga
    for (const auto& [numRiga, row] : cover.rows) {
        if (!feeNote) {
            const Money processed = row.state != RowStateDone || row.contribution ? row.covered : Money();
            states[numRiga] = {row.state, processed, Decimal8()};
            continue;
        }
        const auto found = billed.find(numRiga);
        const Money processed = found == billed.end() ? Money() : found->second;
        int rowState = RowStatePartial;
        if (row.state == RowStateDone && processed == row.taxable) rowState = RowStateDone;
        else if (row.state == RowStateOpen && processed.isZero()) rowState = RowStateOpen;
        states[numRiga] = {rowState, processed, quantityStillTaken(row, processed)};
    }
    int state = DocStateNew;
    if (collected > Money()) state = cover.complete ? DocStateCompleted : DocStatePartial;

    // Each row and the header written once, stamped with who restored them.
    const QString user = context.userName.left(20);
    const QDateTime now = Now();
    const QString userColumn = c.dialect().identifier(QStringLiteral("User"));
    const QString timeColumn = c.dialect().identifier(QStringLiteral("Time"));
    // The processed amount is kept in company currency.
    for (const auto& [numRiga, row] : states)
        c.executeDeferred(QStringLiteral("UPDATE MovimentiMagazzino SET Stato = ?, Evasa = ?, Qte = ?, DataEvasione = ?, "
                                         "ImpEvaso = ?, %1 = ?, %2 = ? WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?")
                              .arg(userColumn, timeColumn),
                          {Value(row.state), Value(false), Value(row.taken), Value::null(),
                           Value(InCompanyCurrency(row.processed, cover.rate)), Value(user), Value(now), Value(esercizio), Value(numero),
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

void RestoreFeeNote(const DocumentContext& context, int esercizio, long long numero, Money collected,
                    const std::optional<DocumentKeyPair>& leaving) {
    restore(context, esercizio, numero, collected, ReadContributionService(context.connection), false, leaving);
}

}  // namespace velmarp::documents
