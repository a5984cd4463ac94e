/*
 * Turns a document's type into a rights key and asks the host whether the session may write under
 * it, either for a list of types or for the type read from a stored header.
 */
#include "records/DocumentRights.h"

#include "KeyRights.h"
#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp::documents {

QString DocumentTypeKey(const QString& tipoDoc) { return QStringLiteral("documenti\\") + tipoDoc.trimmed(); }

QString StoredDocumentKey(db::Connection& connection, int esercizio, long long numero) {
    const db::Recordset h = connection.query(
        QStringLiteral("SELECT TipoDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
        {Value(esercizio), Value(numero)});
    return h.isEmpty() ? QString() : DocumentTypeKey(h.text(QStringLiteral("TipoDoc")));
}

bool CheckMayWriteDocumentTypes(const QStringList& types, const QString& title) {
    for (const QString& type : types.isEmpty() ? QStringList{QStringLiteral("0")} : types)
        if (!host::CheckMayWrite(DocumentTypeKey(type), title)) return false;
    return true;
}

bool CheckMayWriteDocument(db::Connection& connection, int esercizio, long long numero, const QString& title) {
    const QString key = StoredDocumentKey(connection, esercizio, numero);
    // An empty key can come just from a missing header: a blank type still gives the "documenti\"
    // prefix, so that document is checked.
    return key.isEmpty() || host::CheckMayWrite(key, title);
}

}  // namespace velmarp::documents
