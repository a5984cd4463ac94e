/*
 * Collects note texts from the 'DA' rows of Tabelle and joins those that apply to a document type
 * into one string. The client path turns a client code into its two note codes and passes them to
 * ClientNotesOfCodes, which can also be entered directly with codes at hand. The automatic path
 * needs no codes and selects by date in a single query. The flag flg1 keeps the two kinds apart:
 * false for client notes, true for automatic ones.
 */
#include "lookups/DocumentNotes.h"

#include "db/Connection.h"

namespace velmarp::documents {

namespace {

const QString kLineBreak = QStringLiteral("\n");

}  // namespace

// The semicolon put in front of both strings makes the search match whole entries: "FA;PA;"
// becomes ";FA;PA;", which contains ";PA;" but not ";A;". An empty list matches no type.
bool NoteAppliesTo(const QString& documentTypes, const QString& tipoDoc) {
    return (QLatin1Char(';') + documentTypes)
        .contains(QLatin1Char(';') + tipoDoc + QLatin1Char(';'), Qt::CaseInsensitive);
}

QString RecuperoNoteCliente(const DocumentContext& context, const QString& tipoControparte,
                            const QString& contropartita, const QString& tipoDoc) {
    if (tipoControparte.compare(QLatin1String("C"), Qt::CaseInsensitive) != 0) return {};
    db::Recordset client = context.connection.query(
        QStringLiteral("SELECT DescAgg1, DescAgg2 FROM TbClient WHERE cmclcodcli = ?"), {Value(contropartita)});
    if (client.isEmpty()) return {};
    return ClientNotesOfCodes(context, {client.text(QStringLiteral("DescAgg1")), client.text(QStringLiteral("DescAgg2"))},
                              tipoDoc);
}

QString ClientNotesOfCodes(const DocumentContext& context, const QStringList& noteCodes, const QString& tipoDoc) {
    db::Connection& c = context.connection;
    QString notes;
    // Texts follow the order of the codes, and a code given twice adds its text twice.
    for (const QString& code : noteCodes) {
        if (code.isEmpty()) continue;
        db::Recordset note = c.query(
            QStringLiteral("SELECT memo1, memo2 FROM Tabelle WHERE Cat = 'DA' AND Cod = ? AND flg1 = ?"),
            {Value(code), Value(false)});
        if (!note.isEmpty() && NoteAppliesTo(note.text(QStringLiteral("memo2")), tipoDoc))
            notes += note.text(QStringLiteral("memo1")) + kLineBreak;
    }
    return notes;
}

QString RecuperoNoteAutomatiche(const DocumentContext& context, const QString& tipoDoc, const QDate& date) {
    // Comparing dt1 with the next day takes in a note that starts at any hour of `date`: for 10
    // March the test is dt1 < 11 March.
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT memo1, memo2 FROM Tabelle WHERE Cat = 'DA' AND flg1 = ? AND dt1 < ? AND dt2 >= ? "
                       "ORDER BY Cod"),
        {Value(true), Value(date.addDays(1)), Value(date)});
    QString notes;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        if (NoteAppliesTo(r.text(QStringLiteral("memo2")), tipoDoc)) notes += r.text(QStringLiteral("memo1")) + kLineBreak;
    return notes;
}

}  // namespace velmarp::documents
