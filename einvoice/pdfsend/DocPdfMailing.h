#pragma once
// One run of the batch e-mailing: the report object set for e-mail, the
// type's mail templates and layout, a temporary folder of the run's own, and
// each document printed to a PDF there and sent to its client.

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include "actions/DocMailTexts.h"

namespace velmarp::reports {
class cReport;
}

namespace velmarp {

// A document to send, as the list shows it.
struct DocPdfMessage {
    int esercizio = 0;
    long long numero = 0;
    int anno = 0;  // calendar year of the fiscal year
    QString serie;
    long long numDoc = 0;
    QDate dataDoc;
    QString recipient;
};

class DocPdfMailing {
public:
    // Sets the report object for e-mail without a message window, from the
    // session's printer and user; reads the type's templates and finds the
    // layout. Throws AppError when the layout or the folder is missing.
    DocPdfMailing(reports::cReport& report, const QString& tipoDoc, const QString& typeDescription,
                  const QString& layoutFile);

    // The PDF's name: "<type description> <year>-<series><number as 0000>".
    QString fileName(const DocPdfMessage& m) const;
    // Prints the document to its PDF in the run's folder and sends it to the
    // recipient (in debug mode the debug recipient); 0 when the server took
    // the message (then the send log has it), else the error's number. The
    // PDF is gone afterwards; `spool` names it.
    long send(const DocPdfMessage& m, QString& spool);
    // Who the message goes to.
    QString recipientOf(const DocPdfMessage& m) const;

private:
    reports::cReport& report_;
    QString typeDescription_;
    QString companyName_;
    documents::DocMailTemplates templates_;
    QString layout_;
    QString debugRecipient_;
    QTemporaryDir spoolDir_;
};

}  // namespace velmarp
