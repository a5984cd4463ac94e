#include "records/ProformaCollections.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>

#include "core/Clock.h"
#include "db/Connection.h"
#include "lookups/ArticleCodes.h"
#include "records/CollectedCover.h"
#include "records/DocumentStates.h"
#include "records/OperationResult.h"

namespace velmarp::documents {

namespace {

const QString kTitle = QStringLiteral("Ripristino stato documento da situazione incassi");

// The contribution rows' ImpEvaso as stored, by NumRiga.
std::map<long long, Money> storedContributionCover(db::Connection& c, int esercizio, long long numero,
                                                   const CollectedCover& cover) {
    std::map<long long, Money> stored;
    c.forEachRow(QStringLiteral("SELECT NumRiga, ImpEvaso FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ?"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     const auto row = cover.rows.find(v.value(0).toInt());
                     if (row != cover.rows.end() && row->second.contribution && !v.value(1).isNull())
                         stored[row->first] = v.value(1).toMoney();
                     return true;
                 });
    return stored;
}

// `collecting`: the caller is recording a collection (money added) and its
// transaction already holds the header's lock. A contribution row then
// keeps at least what it recorded as covered before, since its cents against
// a fee paid in part may fall back by one as the fee's own round up, and what
// the invoices billed of it must not be billed again.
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
    // A row covered whole keeps nothing processed; a row covered in part and
    // the contribution rows keep what was covered.
    std::map<long long, std::pair<int, Money>> states;  // by NumRiga: state and ImpEvaso
    for (const auto& [numRiga, row] : cover.rows)
        states[numRiga] = {row.state,
                           row.state == RowStateDone && !row.contribution ? Money() : row.covered};
    if (collecting)
        for (const auto& [numRiga, before] : storedContributionCover(c, esercizio, numero, cover))
            if (states[numRiga].first == RowStatePartial && before > states[numRiga].second)
                states[numRiga].second = before;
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
