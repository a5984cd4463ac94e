#pragma once
// The documents a generation procedure writes, and the rights a run of it
// needs on them besides the billing run's own key: a billing run, or the
// invoice made at collection, writes documents, so it needs the right to
// write each document type it makes or evades.

#include <QString>
#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp::services {

// The document types a run of procedure `code` writes: the type a services
// run makes; for a documents run each source type (its documents are evaded)
// and the type each one makes. Empty when the procedure is not there.
QStringList ProcedureDocumentTypes(db::Connection& connection, int code);

// Whether the session may write every document type a run of procedure
// `code` writes (CheckMayWriteDocumentTypes); false, after telling
// the refusal (host::OperationDeniedText) under `title`, at the first one it may not.
bool CheckMayWriteProcedureDocuments(db::Connection& connection, int code, const QString& title);

}  // namespace velmarp::services
