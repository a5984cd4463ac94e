#pragma once
// The rights over a stored document: the level of its type's key
// ("documenti\<type>", which falls back to "documenti\0"), asked by every
// operation that changes a document from outside the editor.

#include <QString>
#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

QString DocumentTypeKey(const QString& tipoDoc);

// The key of stored document (esercizio, numero): its type's; empty when the
// document is not there.
QString StoredDocumentKey(db::Connection& connection, int esercizio, long long numero);

// Whether the session may write documents of each of `types` (each type's
// key, "documenti\0" standing for a type without a row of its own;
// "documenti\0" itself when `types` is empty); false, after telling
// the refusal (host::OperationDeniedText) under `title`, at the first one it may not.
bool CheckMayWriteDocumentTypes(const QStringList& types, const QString& title);

// Whether the session may change document (esercizio, numero); false, after
// telling the refusal under `title`, when its type's level does not allow it.
// A document that is not there answers true: the caller reports it.
bool CheckMayWriteDocument(db::Connection& connection, int esercizio, long long numero, const QString& title);

}  // namespace velmarp::documents
