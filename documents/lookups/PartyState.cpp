/*
 * Reads a party's Stato from the table its type letter selects and puts the word for a blocking
 * state into the caller's text. The query runs inside RunReportedRead, so a failure is either
 * shown there or, within a transaction, thrown on to the caller.
 */
#include "lookups/PartyState.h"

#include "db/Connection.h"
#include "lookups/ReportedRead.h"

namespace velmarp::documents {

namespace {

db::Recordset readState(db::Connection& c, const QString& tipoAnag, const QString& codice) {
    if (tipoAnag.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
        return c.query(QStringLiteral("SELECT Stato FROM TbClient WHERE cmclcodcli = ?"), {Value(codice)});
    if (tipoAnag.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
        return c.query(QStringLiteral("SELECT Stato FROM TbFornitori WHERE cmfocodfor = ?"), {Value(codice)});
    // Several rows may share a type and code here; the order by Nr and then IDRec fixes which one
    // comes first and gives the state.
    return c.query(QStringLiteral("SELECT Stato FROM Anagrafiche WHERE TipoAnag = ? AND CodAnag = ? ORDER BY Nr, IDRec"),
                   {Value(tipoAnag), Value(codice)});
}

QString stateText(int state) {
    switch (state) {
    case PartyBlocked: return QStringLiteral("bloccato");
    case PartyCancelled: return QStringLiteral("annullato");
    case PartyInsolvent: return QStringLiteral("non solvente");
    default: return {};
    }
}

}  // namespace

int RecuperoStatoAnagrafica(const DocumentContext& context, const QString& tipoAnag, const QString& codice,
                            QString& text) {
    if (codice.isEmpty()) return 0;
    // The 0 set here is the answer after a read the user gave up, because the lambda assigns only
    // once the query has succeeded.
    int state = 0;
    RunReportedRead(context.connection, QStringLiteral("Recupero stato codice anagrafico"), [&] {
        db::Recordset r = readState(context.connection, tipoAnag, codice);
        state = r.isEmpty() ? 0 : int(r.integer(QStringLiteral("Stato")));
    });
    if (const QString t = stateText(state); !t.isEmpty()) text = t;
    return state;
}

}  // namespace velmarp::documents
