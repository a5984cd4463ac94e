/*
 * Reads, sets and deletes the next-number counters of a document type's series. SaveNumerazione is
 * the guarded way in: it checks the range, compares the number with HighestDocumentNumber, asks if
 * needed and then calls StoreSeriesNumber, which itself checks nothing. Two kinds of year are in
 * play: TblNumeri rows go by calendar year, old-style Tabelle rows by fiscal year, and documents
 * carry a fiscal year that TbEsercizi maps to a calendar one.
 */
#include "admin/NumberingSeries.h"

#include "core/Clock.h"
#include "core/Prompt.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"

namespace velmarp::documents {

std::vector<SeriesCounter> LoadNumerazioni(db::Connection& connection, const QString& tipoDoc, int anno) {
    std::vector<SeriesCounter> out;
    connection.forEachRow(QStringLiteral("SELECT Serie, NrDoc FROM TblNumeri WHERE TipoDoc = ? AND Anno = ? "
                                         "ORDER BY Serie, TipoDoc"),
                          {Value(tipoDoc), Value(anno)}, [&](const db::RowView& r) {
                              out.push_back({r.value(0).toText(), r.value(1).toInt()});
                              return true;
                          });
    return out;
}

// Collects the documents of every fiscal year belonging to the calendar year, and of every type
// that shares the numbering. A type with an empty TipoDocNum numbers itself: if A has none and B
// names A, asking for A covers both, while asking for B does not count B's own documents.
long long HighestDocumentNumber(db::Connection& connection, const QString& tipoDocNum, int anno, const QString& serie) {
    long long highest = 0;
    connection.forEachRow(
        QStringLiteral("SELECT MAX(h.NumDoc) FROM MovMagTestata h WHERE h.SerieDoc = ? "
                       "AND h.Esercizio IN (SELECT escznum FROM TbEsercizi WHERE esczanno = ?) "
                       "AND h.TipoDoc IN (SELECT Codice FROM TipiDoc WHERE TipoDocNum = ? "
                       "OR ((TipoDocNum IS NULL OR TipoDocNum = '') AND Codice = ?))"),
        {Value(serie), Value(anno), Value(tipoDocNum), Value(tipoDocNum)}, [&](const db::RowView& r) {
            // MAX over no documents still returns one row, holding NULL, which becomes 0.
            highest = r.value(0).isNull() ? 0 : r.value(0).toInt();
            return false;
        });
    return highest;
}

// Overwrites the stored number whatever it was, lower values included, so any comparison with used
// numbers belongs to the caller.
void StoreSeriesNumber(const DocumentContext& context, const QString& tipoDoc, int anno, const QString& serie,
                       long long nrDoc) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    const std::vector<Value> key{Value(tipoDoc), Value(anno), Value(serie)};
    const QString stamp = QStringLiteral("%1, %2, %3")
                              .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
                                   d.identifier(QStringLiteral("Mode")));
    // Where the row exists, the dialect's locking clause holds it until the caller's transaction
    // ends, so another save of the same series waits. The result only decides between INSERT and
    // UPDATE; the old number is not used.
    const db::Recordset row = c.query(
        QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = ? AND Anno = ? AND Serie = ?") + d.forUpdate(), key);
    const Value user(context.userName.left(20));
    if (row.isEmpty()) {
        c.execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc, %1) VALUES (?, ?, ?, ?, ?, ?, ?)")
                      .arg(stamp),
                  {key[0], key[1], key[2], Value(nrDoc), user, Value(Now()), Value(2)});
        return;
    }
    c.execute(QStringLiteral("UPDATE TblNumeri SET NrDoc = ?, %1 = ?, %2 = ?, %3 = ? WHERE TipoDoc = ? AND Anno = ? "
                             "AND Serie = ?")
                  .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
                       d.identifier(QStringLiteral("Mode"))),
              {Value(nrDoc), user, Value(Now()), Value(1), key[0], key[1], key[2]});
}

// Shared by the document series here and the warehouse registration counter in
// SaveRegistrationCounter; a no makes either save return false with nothing written.
bool ConfirmNumberAlreadyUsed() {
    return AskYesNo(QStringLiteral("Attenzione: il numero indicato risulta già utilizzato. Proseguire ugualmente?"),
                    QString(), PromptIcon::Warning);
}

bool SaveNumerazione(const DocumentContext& context, const QString& tipoDoc, int anno, const QString& serie,
                     long long nrDoc) {
    // The counter holds the next number: taking it stores one more.
    if (nrDoc < 1 || nrDoc >= HighestStoredNumber) {
        ShowMessage(QStringLiteral("Specificare una numerazione corretta!"), QString(), PromptIcon::Warning);
        return false;
    }
    const QString title = QStringLiteral("Salvataggio numerazione documento");
    long long used = 0;
    // The highest number is read in an operation of its own, so no transaction stays open while
    // the question waits for an answer.
    const bool read = db::RunOperation(context.connection, title, [&] {
        used = HighestDocumentNumber(context.connection, tipoDoc, anno, serie);
    });
    if (!read) return false;
    // The counter is the next number to hand out, so equality already means a repeat: with 10 as
    // the highest used, 10 asks and 11 is saved without a question.
    if (nrDoc <= used && !ConfirmNumberAlreadyUsed()) return false;
    return db::RunOperation(context.connection, title,
                            [&] { StoreSeriesNumber(context, tipoDoc, anno, serie, nrDoc); });
}

// Type "FT", fiscal year 24 and series "A" give "FT", four spaces, then "024A"; an empty series
// ends at the digits. The padding fixes where the year starts, and DeleteDocumentType relies on it
// for its prefix search, so the two must change together.
QString OldStyleCounterCode(const QString& tipoDoc, int esercizio, const QString& serie) {
    return tipoDoc.leftJustified(6, QLatin1Char(' ')) + QStringLiteral("%1").arg(esercizio, 3, 10, QLatin1Char('0')) +
           serie;
}

bool DeleteNumerazione(const DocumentContext& context, const QString& tipoDoc, int esercizio, int anno,
                       const QString& serie) {
    if (!AskYesNo(QStringLiteral("Attenzione: l'eliminazione di una numerazione correntemente utilizzata potrebbe "
                                 "generare delle anomalie nella gestione dei documenti. Si consiglia di eliminare una "
                                 "numerazione solo nel caso non vi siano dei documenti collegati.\n"
                                 "Eliminare la numerazione selezionata (tipo documento %1, serie \"%2\")?")
                      .arg(tipoDoc, serie),
                  QString(), PromptIcon::Question))
        return false;
    db::Connection& c = context.connection;
    // Both deletes match the full key, so series "A" leaves "AB" alone. Row counts are not looked
    // at: a series stored in just one of the two tables is deleted without error.
    return db::RunOperation(c, QStringLiteral("Eliminazione numerazione documento ") + tipoDoc, [&] {
        c.execute(QStringLiteral("DELETE FROM Tabelle WHERE Cat = 'NN' AND Cod = ?"),
                  {Value(OldStyleCounterCode(tipoDoc, esercizio, serie))});
        c.execute(QStringLiteral("DELETE FROM TblNumeri WHERE TipoDoc = ? AND Anno = ? AND Serie = ?"),
                  {Value(tipoDoc), Value(anno), Value(serie)});
    });
}

}  // namespace velmarp::documents
