#pragma once
// What a document's e-mail and PDF are called: the subject and body templates
// of its type with their placeholders, the counterpart's address, and the
// output name, cleaned of characters a file name cannot hold.

#include <QDate>
#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// "12", or "12/A" with series A.
QString DocNumberText(long long numDoc, const QString& serie);

struct DocMailFields {
    QString typeDescription;  // {TipoDocumento}
    QString numberText;       // {NumeroDoc}
    QString dateText;         // {DataDoc}
    QString companyName;      // {InfoAzienda}
};

// Every occurrence of each placeholder replaced, letter case ignored.
QString FillDocMailTemplate(QString text, const DocMailFields& fields);

struct DocMailTemplates {
    QString subject, body;
};
// The type's templates (the 'DOC' row, CodSub '1': Str255 and memo1), each
// empty one replaced by the standard text.
DocMailTemplates ReadDocMailTemplates(db::Connection& connection, const QString& tipoDoc);

// The counterpart's e-mail address (its main row), else the placeholder
// "[immettere l'indirizzo del destinatario]".
QString DocRecipient(db::Connection& connection, const QString& partyType, const QString& partyCode);

// "<type description> <year>-<series><number as 0000>", cleaned for a file name.
QString DocOutputName(const QString& typeDescription, int year, const QString& serie, long long numDoc);

}  // namespace velmarp::documents
