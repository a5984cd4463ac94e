/*
 * Tells whether a document's notes ask their own money, and writes paid terms on a document. The
 * caller selects NoteInstalmentsColumn with each note's header, reads it with HasDueDates and
 * passes the answers to NotesAskTheirMoney.
 */
#include "docrun/BilledNoteTerms.h"

#include <algorithm>

#include "db/Recordset.h"
#include "db/TypedValue.h"

namespace velmarp::services {

QString NoteInstalmentsColumn() {
    // Counts joined instalment rows, so a Scadenze record without any ScadRighe counts as no due
    // dates.
    return QStringLiteral(
        "(SELECT COUNT(*) FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
        "WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero) AS NoteInstalments");
}

bool HasDueDates(const db::Recordset& header) { return header.integer(QStringLiteral("NoteInstalments")) > 0; }

bool NotesAskTheirMoney(const std::vector<bool>& notesWithDueDates) {
    // all_of is true for an empty list, hence the separate test: no notes means false.
    return !notesWithDueDates.empty() &&
           std::all_of(notesWithDueDates.begin(), notesWithDueDates.end(), [](bool withDueDates) { return withDueDates; });
}

QString PaidDocumentTerms(db::Connection& connection) {
    const db::Recordset r = connection.query(QStringLiteral("SELECT CodPagEff FROM Ditta"));
    return r.isEmpty() ? QString() : r.text(QStringLiteral("CodPagEff")).trimmed();
}

void GivePaidTerms(db::Connection& connection, int esercizio, long long numero, const QString& code) {
    const db::Recordset terms = connection.query(
        QStringLiteral("SELECT %1 FROM Tabelle WHERE Cat = 'CP' AND Cod = ?")
            .arg(connection.dialect().identifier(QStringLiteral("Desc"))),
        {Value(code)});
    // An unknown code is still written, with an empty description replacing the old one; longer
    // descriptions are cut to 60 characters.
    const QString description = terms.isEmpty() ? QString() : db::TextOf(terms.value(0)).left(60);
    connection.execute(
        QStringLiteral("UPDATE MovMagTestata SET CodPag = ?, DesPag = ? WHERE Esercizio = ? AND Numero = ?"),
        {Value(code), Value(description), Value(esercizio), Value(numero)});
}

}  // namespace velmarp::services
