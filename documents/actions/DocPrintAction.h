#pragma once
// The editor's print of a stored document: the report object prepared with
// the type's defaults (printer, copies, PDF folder of the user), the output
// name, the recipient, subject and body of the e-mail, then the output dialog
// and the document print. The session's printer and copies are put back
// after every print.

#include <QDate>
#include <QString>
#include <optional>

namespace velmarp::documents {

struct DocPrintTarget {
    int esercizio = 0;          // fiscal-year number
    long long numero = 0;       // registration number
    int year = 0;               // the calendar year of the document's own fiscal year
    QString tipoDoc, typeDescription, serie;
    long long numDoc = 0;
    QDate dataDoc;
    QString partyType, partyCode;
};

// The stored document read back (nullopt: nothing stored under that key).
std::optional<DocPrintTarget> ReadDocPrintTarget(int esercizio, long long numero);

// The per-user settings key of a type's print defaults.
QString DocPrintSettingsKey(const QString& tipoDoc);

// Prints the document with the report file named `reportFile` (looked up in
// the company's reports folder, then among the shipped layouts). Answers the
// print's result; 0 also when the user cancelled the output dialog.
long PrintDocumentReport(const DocPrintTarget& target, const QString& reportFile);

// E-mails the document: its PDF made with the report file `reportFile` in the
// company's temporary folder (else the system's), subject and body from the
// type's templates, offered in the compose window. The send log gets its row
// only when the server accepted the message. Answers the print's result.
long SendDocumentMail(const DocPrintTarget& target, const QString& reportFile);

}  // namespace velmarp::documents
