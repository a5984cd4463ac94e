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
    std::map<long long, std::pair<int, Money>> states;  // by NumRiga: state and ImpEvaso
    for (const auto& [numRiga, row] : cover.rows) {
        if (!feeNote) {
            const Money processed = row.state != RowStateDone || row.contribution ? row.covered : Money();
            states[numRiga] = {row.state, processed};
            continue;
        }
        const auto found = billed.find(numRiga);
        const Money processed = found == billed.end() ? Money() : found->second;
        int rowState = RowStatePartial;
        if (row.state == RowStateDone && processed == row.taxable) rowState = RowStateDone;
        else if (row.state == RowStateOpen && processed.isZero()) rowState = RowStateOpen;
        states[numRiga] = {rowState, processed};
    }
    int state = DocStateNew;
    if (collected > Money()) state = cover.complete ? DocStateCompleted : DocStatePartial;

    // Each row and the header written once, stamped with who restored them.
    const QString user = context.userName.left(20);
    const QDateTime now = Now();
    const QString userColumn = c.dialect().identifier(QStringLiteral("User"));
    const QString timeColumn = c.dialect().identifier(QStringLiteral("Time"));
    // The processed amount is kept in company currency.
    for (const auto& [numRiga, rowState] : states)
        c.executeDeferred(QStringLiteral("UPDATE MovimentiMagazzino SET Stato = ?, Evasa = ?, Qte = ?, DataEvasione = ?, "
                                         "ImpEvaso = ?, %1 = ?, %2 = ? WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?")
                              .arg(userColumn, timeColumn),
                          {Value(rowState.first), Value(false), Value(Decimal8()), Value::null(),
                           Value(InCompanyCurrency(rowState.second, cover.rate)), Value(user), Value(now), Value(esercizio), Value(numero),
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
