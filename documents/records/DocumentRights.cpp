#include "records/DocumentRights.h"

#include "KeyRights.h"
#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp::documents {

QString DocumentTypeKey(const QString& tipoDoc) { return QStringLiteral("documenti\\") + tipoDoc.trimmed(); }

bool CheckMayWriteDocument(db::Connection& connection, int esercizio, long long numero, const QString& title) {
    const db::Recordset h = connection.query(
        QStringLiteral("SELECT TipoDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
        {Value(esercizio), Value(numero)});
    if (h.isEmpty()) return true;
    return host::CheckMayWrite(DocumentTypeKey(h.text(QStringLiteral("TipoDoc"))), title);
}

}  // namespace velmarp::documents
