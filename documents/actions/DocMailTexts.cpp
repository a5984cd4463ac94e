/*
 * Composes the wording of a document's e-mail and the name of its output. Templates come from the
 * type's stored row or from built-in defaults, which hold placeholders too, so either kind has to
 * pass through the filling step before it is shown.
 */
#include "actions/DocMailTexts.h"

#include "db/Connection.h"
#include "files/FileNameCleaning.h"

namespace velmarp::documents {

namespace {

const QString kNoRecipient = QStringLiteral("[immettere l'indirizzo del destinatario]");

}  // namespace

QString DocNumberText(long long numDoc, const QString& serie) {
    const QString s = serie.trimmed();
    // The series goes in last, so a percent sign inside it is not taken for a place marker.
    return s.isEmpty() ? QString::number(numDoc) : QStringLiteral("%1/%2").arg(numDoc).arg(s);
}

QString FillDocMailTemplate(QString text, const DocMailFields& fields) {
    // The replacements run one after the other on the same text, so a placeholder inside an
    // inserted value is filled by the steps that follow.
    text.replace(QStringLiteral("{TipoDocumento}"), fields.typeDescription, Qt::CaseInsensitive);
    text.replace(QStringLiteral("{NumeroDoc}"), fields.numberText, Qt::CaseInsensitive);
    text.replace(QStringLiteral("{DataDoc}"), fields.dateText, Qt::CaseInsensitive);
    text.replace(QStringLiteral("{InfoAzienda}"), fields.companyName, Qt::CaseInsensitive);
    return text;
}

DocMailTemplates ReadDocMailTemplates(db::Connection& connection, const QString& tipoDoc) {
    db::Recordset row = connection.query(
        QStringLiteral("SELECT Str255, memo1 FROM TipiDocExt WHERE Codice = ? AND Tipo = 'DOC' AND CodSub = '1'"),
        {Value(tipoDoc)});
    DocMailTemplates t;
    if (!row.isEmpty()) {
        t.subject = row.text(QStringLiteral("Str255"));
        t.body = row.text(QStringLiteral("memo1"));
    }
    // Subject and body fall back separately, and a template of blanks alone counts as empty.
    if (t.subject.trimmed().isEmpty()) t.subject = QStringLiteral("{TipoDocumento} N. {NumeroDoc} del {DataDoc}");
    if (t.body.trimmed().isEmpty())
        t.body = QStringLiteral("In allegato copia del documento in oggetto.\r\nDistinti saluti.\r\n\r\n{InfoAzienda}");
    return t;
}

QString DocRecipient(db::Connection& connection, const QString& partyType, const QString& partyCode) {
    if (partyCode.trimmed().isEmpty()) return kNoRecipient;
    db::Recordset party = connection.query(
        QStringLiteral("SELECT EMail FROM qry_Anagrafiche WHERE TipoControparte = ? AND Codice = ? AND Dest = 0 "
                       "ORDER BY Codice"),
        {Value(partyType), Value(partyCode)});
    // A missing row and a blank address both end in the bracketed prompt text.
    const QString address = party.isEmpty() ? QString() : party.text(QStringLiteral("EMail")).trimmed();
    return address.isEmpty() ? kNoRecipient : address;
}

QString DocOutputName(const QString& typeDescription, int year, const QString& serie, long long numDoc) {
    // The number is padded to four digits but never cut: year 2024, series A and number 7 give
    // "2024-A0007", and 12345 stays whole.
    return CleanFileName(QStringLiteral("%1 %2-%3%4")
                             .arg(typeDescription)
                             .arg(year)
                             .arg(serie.trimmed())
                             .arg(numDoc, 4, 10, QLatin1Char('0')));
}

}  // namespace velmarp::documents
