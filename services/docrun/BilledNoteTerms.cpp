#include "docrun/BilledNoteTerms.h"

#include <algorithm>

#include "db/Recordset.h"

namespace velmarp::services {

QString NoteInstalmentsColumn() {
    return QStringLiteral(
        "(SELECT COUNT(*) FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
        "WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero) AS NoteInstalments");
}

bool HasDueDates(const db::Recordset& header) { return header.integer(QStringLiteral("NoteInstalments")) > 0; }

bool NotesAskTheirMoney(const std::vector<bool>& notesWithDueDates) {
    return !notesWithDueDates.empty() &&
           std::all_of(notesWithDueDates.begin(), notesWithDueDates.end(), [](bool withDueDates) { return withDueDates; });
}

QString PaidDocumentTerms(db::Connection& connection) {
    const db::Recordset r = connection.query(QStringLiteral("SELECT CodPagEff FROM Ditta"));
    return r.isEmpty() ? QString() : r.text(QStringLiteral("CodPagEff")).trimmed();
}

}  // namespace velmarp::services
