#pragma once
// The administration list of documents: the document types, the documents of
// one type in a fiscal year, and locking or unlocking the ticked ones.

#include <QString>
#include <vector>

#include "records/DocumentContext.h"

namespace velmarp::db {
class Dialect;
}

namespace velmarp::documents {

struct DocTypeItem {
    QString codice, descrizione;
};

// Every document type, by description then code.
std::vector<DocTypeItem> DocumentTypesByDescription(db::Connection& connection);

// The documents of a type in a fiscal year with their party's name, a tick
// column "Selected" (false) and the registration number "Numero"; read page
// by page in the order of the key columns below.
QString AdminDocumentsSelect(const db::Dialect& dialect, const QString& tipoDoc, int esercizio);
// The same documents' registration numbers alone, to count them without their parties.
QString AdminDocumentsCountSelect(const db::Dialect& dialect, const QString& tipoDoc, int esercizio);
inline const QStringList AdminDocumentsKeys{QStringLiteral("SerieDoc"), QStringLiteral("NumDoc"),
                                            QStringLiteral("Numero")};

// The actions of the "&Azioni" menu.
enum class AdminAction { Unlock, UnlockWithRows, Lock, LockWithRows };

struct TickedDocument {
    int esercizio = 0;
    long long numero = 0;
};

// Asks the reason, then changes the state of each ticked document in order,
// stopping at the first that fails (already reported). Nothing changes when
// the reason is cancelled or left empty ("Nessuna modifica eseguita!"), and
// nothing when no document is ticked ("Nessun documento selezionato!").
// Refused to a profile without the administration of documents. The number
// of documents changed.
int ChangeTickedDocuments(const DocumentContext& context, AdminAction action,
                          const std::vector<TickedDocument>& ticked);

}  // namespace velmarp::documents
