/*
 * Reads how much of each note's instalments is collected and open, and decides whether a document
 * billing those notes covers money already in. NoteMoneyOf needs a header selected with
 * NoteMoneyColumns.
 */
#include "docrun/CollectedNoteTerms.h"

#include "db/Recordset.h"

namespace velmarp::services {

QString NoteMoneyColumns(const db::Dialect& d) {
    const QString instalments = QStringLiteral(
        "FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
        "WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero");
    // A settled instalment counts as collected in full whatever c_Pagato says: 100 with 40 paid
    // gives 40 collected and 60 open, once settled 100 and 0.
    const QString settled = QStringLiteral("r.flg1 = %1").arg(d.boolLiteral(true));
    return QStringLiteral("(SELECT COUNT(*) %1) AS NoteInstalments, "
                          "CAST((SELECT COALESCE(SUM(%2), 0) %1) AS BIGINT) AS NoteCollected, "
                          "CAST((SELECT COALESCE(SUM(%3), 0) %1) AS BIGINT) AS NoteOpen")
        .arg(instalments, d.caseWhen(settled, QStringLiteral("r.c_Importo"), QStringLiteral("r.c_Pagato")),
             d.caseWhen(settled, QStringLiteral("0"), QStringLiteral("r.c_Importo - r.c_Pagato")));
}

NoteMoney NoteMoneyOf(const db::Recordset& header) {
    NoteMoney m;
    m.withDueDates = header.integer(QStringLiteral("NoteInstalments")) > 0;
    m.collected = header.money(QStringLiteral("NoteCollected"));
    m.open = header.money(QStringLiteral("NoteOpen"));
    return m;
}

bool BillsCollectedMoney(const std::vector<NoteMoney>& notes, const std::function<Money()>& asked) {
    Money collected, open;
    for (const NoteMoney& n : notes) {
        if (!n.withDueDates) return false;
        collected += n.collected;
        open += n.open;
    }
    if (notes.empty() || collected <= Money()) return false;
    // asked is called only when something is still open. With 40 collected and 60 open, asking 100
    // reaches into collected money and gives true, asking 60 gives false.
    return open.isZero() || asked() > open;
}

QString PaidDocumentTerms(db::Connection& connection) {
    const db::Recordset r = connection.query(QStringLiteral("SELECT CodPagEff FROM Ditta"));
    return r.isEmpty() ? QString() : r.text(QStringLiteral("CodPagEff")).trimmed();
}

}  // namespace velmarp::services
