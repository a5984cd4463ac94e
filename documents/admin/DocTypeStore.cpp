/*
 * Keeps the rows that surround a document type: its causal list as one text, its report and e-mail
 * rows in TipiDocExt, and their removal along with the type. The two Write functions run in a
 * transaction the caller has opened, while DeleteDocumentType runs its own through RunOperation.
 * Report rows and the mail row share the table and are told apart by Tipo, so rewriting one kind
 * leaves the other alone. Deletion tests for use twice, before the questions and again beside the
 * deletes, both times through DocumentTypeInUse.
 */
#include "admin/DocTypeStore.h"

#include <QApplication>

#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"

namespace velmarp::documents {

namespace {

// Column names of the audit stamp for an INSERT's column list; the caller must bind user, time and
// mode last and in this order. Inserts here write mode 2, updates mode 1.
QString stampColumns(const db::Dialect& d) {
    return QStringLiteral("%1, %2, %3")
        .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
             d.identifier(QStringLiteral("Mode")));
}

// Thrown inside the delete operation to leave it before the first DELETE; the catch around
// RunOperation turns it into the same refusal the first test gives.
struct InUse {};

void refuseInUse(const QString& codice) {
    ShowMessage(QStringLiteral("Il tipo documento '%1' è utilizzato da documenti o da altri tipi documento: "
                               "impossibile eliminarlo.")
                    .arg(codice),
                QString(), PromptIcon::Warning);
}

}  // namespace

// Parts are trimmed before they are kept, so " A | |B" gives A and B, and a blank text gives an
// empty list.
QStringList ParseCausalList(const QString& stored) {
    QStringList codes;
    for (const QString& part : stored.split(QLatin1Char('|')))
        if (!part.trimmed().isEmpty()) codes << part.trimmed();
    return codes;
}

// The closing "|" adds no code when read back, since ParseCausalList skips the empty last part. A
// code must not contain "|" itself, or it would come back as two.
QString JoinCausalList(const QStringList& codes) {
    QString out;
    for (const QString& c : codes) out += c + QLatin1Char('|');
    return out;
}

void WriteTypeReports(const DocumentContext& context, const QString& codice, const std::vector<TypeReport>& reports) {
    db::Connection& c = context.connection;
    // Clearing first means removed or reordered reports leave no old row behind, and an empty
    // vector simply empties the list.
    c.execute(QStringLiteral("DELETE FROM TipiDocExt WHERE Codice = ? AND Tipo = 'REPORT'"), {Value(codice)});
    int position = 0;
    for (const TypeReport& r : reports) {
        ++position;
        c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str50a, str255, %1) "
                                 "VALUES (?, 'REPORT', ?, ?, ?, ?, ?, ?)")
                      .arg(stampColumns(c.dialect())),
                  {Value(codice), Value(QString::number(position)), Value(r.title.left(50)), Value(r.file.left(255)),
                   Value(context.userName.left(20)), Value(Now()), Value(2)});
    }
}

TypeMailTexts ReadTypeMailTexts(db::Connection& connection, const QString& codice) {
    TypeMailTexts t;
    const db::Recordset r = connection.query(
        QStringLiteral("SELECT str255, memo1 FROM TipiDocExt WHERE Codice = ? AND Tipo = 'DOC' AND CodSub = '1'"),
        {Value(codice)});
    // A type without a mail row gives two empty texts, the same result as a row whose texts are
    // empty.
    if (r.isEmpty()) return t;
    t.subject = r.text(QStringLiteral("str255"));
    t.body = r.text(QStringLiteral("memo1"));
    return t;
}

void WriteTypeMailTexts(const DocumentContext& context, const QString& codice, const TypeMailTexts& texts) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    const int64_t changed = c.execute(
        QStringLiteral("UPDATE TipiDocExt SET str255 = ?, memo1 = ?, %1 = ?, %2 = ?, %3 = ? WHERE Codice = ? AND "
                       "Tipo = 'DOC' AND CodSub = '1'")
            .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
                 d.identifier(QStringLiteral("Mode"))),
        {Value(texts.subject.left(255)), Value(texts.body), Value(context.userName.left(20)), Value(Now()), Value(1),
         Value(codice)});
    // No row changed means the type has no mail row yet, so the INSERT below adds it. Updating
    // first, instead of deleting and inserting, is what preserves the row's other columns.
    if (changed > 0) return;
    c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str255, memo1, %1) "
                             "VALUES (?, 'DOC', '1', ?, ?, ?, ?, ?)")
                  .arg(stampColumns(d)),
              {Value(codice), Value(texts.subject.left(255)), Value(texts.body), Value(context.userName.left(20)),
               Value(Now()), Value(2)});
}

// The type's own row is left out by Codice <> ?, so a type that names itself in TipoDocNum is not
// in use for that reason alone. The CASE yields a single row holding 1 or 0, and the code is bound
// five times, once for each placeholder.
bool DocumentTypeInUse(db::Connection& connection, const QString& codice) {
    bool used = false;
    connection.forEachRow(
        QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM MovMagTestata WHERE TipoDoc = ?) OR EXISTS (SELECT 1 "
                       "FROM TipiDoc WHERE Codice <> ? AND (TipoDocNum = ? OR TipoDocRep = ? OR NewDocTipo = ?)) "
                       "THEN 1 ELSE 0 END"),
        {Value(codice), Value(codice), Value(codice), Value(codice), Value(codice)}, [&](const db::RowView& r) {
            used = r.value(0).toInt() != 0;
            return false;
        });
    return used;
}

bool DeleteDocumentType(const DocumentContext& context, const QString& codice, const QString& descrizione) {
    db::Connection& c = context.connection;
    const QString title = QStringLiteral("Eliminazione tipologia documento");
    bool used = false;
    // A failed read must end here: used would still be false and the type would pass for unused.
    if (!db::RunOperation(c, title, [&] { used = DocumentTypeInUse(c, codice); })) return false;
    if (used) {
        refuseInUse(codice);
        return false;
    }
    QApplication::beep();
    if (!AskYesNo(QStringLiteral("Attenzione l'eliminazione di una tipologia di documento può causare delle gravi "
                                 "anomalie nel funzionamento della procedura!\nEliminare il tipo di documento '%1' ?")
                      .arg(descrizione),
                  QString(), PromptIcon::Warning))
        return false;
    QApplication::beep();
    if (!AskYesNo(QStringLiteral("Riconfermi l'eliminazione del tipo documento '%1' ?\n(Tutte le numerazioni relative "
                                 "al tipo documento verranno eliminate.)")
                      .arg(descrizione)))
        return false;
    try {
        return db::RunOperation(c, title, [&] {
            // Checked again under the transaction: a document saved meanwhile keeps its type.
            if (DocumentTypeInUse(c, codice)) throw InUse{};
            const Value code(codice);
            c.execute(QStringLiteral("DELETE FROM TipiDoc WHERE Codice = ?"), {code});
            // The prefix is padded to six characters as in OldStyleCounterCode, so every year and
            // series of the type matches but no longer code does: "FT" searches for "FT" and four
            // spaces, which "FTA" and three spaces does not start with.
            c.execute(QStringLiteral("DELETE FROM Tabelle WHERE Cat = 'NN' AND %1")
                          .arg(c.dialect().like(QStringLiteral("Cod"), codice.leftJustified(6, QLatin1Char(' ')),
                                                db::LikeMatch::StartsWith)));
            c.execute(QStringLiteral("DELETE FROM TblNumeri WHERE TipoDoc = ?"), {code});
            c.execute(QStringLiteral("DELETE FROM TipiDocExt WHERE Codice = ?"), {code});
        });
    } catch (const InUse&) {
        refuseInUse(codice);
        return false;
    }
}

}  // namespace velmarp::documents
