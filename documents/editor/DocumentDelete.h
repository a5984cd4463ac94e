#pragma once
// Deleting a document shown in the editor, apart from the window: header,
// rows, attached rows and due dates go in one transaction with the stock
// movements taken back and the numbers given back; the services it billed
// go back to be billed when asked; the extensions may veto; an audit row
// follows the commit. Its e-invoice rows stay with it; its files still
// waiting to be sent go into the "Sostituiti" folder beside them, so that
// none is sent for a document that no longer exists. The questions are asked
// by the caller beforehand.

#include <QDateTime>
#include <QString>
#include <vector>

#include "editor/DocumentSave.h"
#include "records/DocumentContext.h"
#include "types/DocumentType.h"

namespace velmarp::documents {

struct DeleteRequest {
    TipoDocInfo type;
    int esercizio = 0;
    long long numero = 0;
    QString serieDoc;
    long long numDoc = 0;
    QDateTime dataDoc;
    bool restoreServices = false;  // the answer to the services question
    QString workFolder;            // the company's e-invoice work folder
};

struct DeleteOutcome {
    bool deleted = false;
    long long numDocShown = 0;  // what the document counter answers after giving the number back
    std::vector<SaveMessage> messages;  // to show after the transaction ended
};

inline const QString DeleteTitle = QStringLiteral("Eliminazione documento");

// The number of services billed by the document (esercizio, numero).
int ServicesBilledBy(db::Connection& connection, int esercizio, long long numero);

// "Eliminare il documento N° <series><number> del <date> ?"
QString DeleteQuestion(const DeleteRequest& request);

// Shown before that question when the document's e-invoice was written: the
// latest file written and, while it is still there, its folder (the row's
// own, else `workFolder`), and that a file not yet sent will be set aside.
// Empty when none was written.
QString DeleteExportWarning(db::Connection& connection, const QString& workFolder, int esercizio, long long numero);

// Refused while the session's rights on the type do not allow deleting, while
// rows of another document refer to it (or the document it generated still
// exists), or while its instalments were worked on; a database error is shown
// by the operation runner after the rollback. What the document took from its
// sources goes back to them. Once deleted, its files still waiting in
// `workFolder` are moved aside, the outcome's messages naming each.
DeleteOutcome DeleteDocument(const DocumentContext& context, const DeleteRequest& request);

}  // namespace velmarp::documents
