#pragma once
// The withholding certificates: kind 0 certifies to each payee the tax
// withheld from the entries (Ritenute) paid in a period, one certificate per
// payee with rows by causal; kind 1 self-certifies, per client, the tax the
// clients withheld from the company's fee documents when they paid them. Certificates are
// numbered in the 'CE' series of the fiscal year: a provisional print shows
// the numbers a definitive one would take; a definitive print takes them in
// the transaction that fills the work table and commits only once the report
// has been produced, so a print that does not come out takes no number. No
// box waits inside that transaction: where the PDF went and the e-mail (with
// its compose window) come after the commit, and an e-mail that does not go
// leaves the certificates numbered, as a print that was not printed does.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "records/DocumentContext.h"

namespace velmarp::collections {

inline const QString kCertificatesTitle = QStringLiteral("Stampa certificazioni");
inline const QString kCertificatesTable = QStringLiteral("zTEMP_Certificazioni");
inline const QString kSelfCertificatesTable = QStringLiteral("zTEMP_Certificazioni2");
inline const QString kCertificatesReport = QStringLiteral("certificazioni.rpt");
inline const QString kSelfCertificatesReport = QStringLiteral("certificazioni.auto.rpt");

enum class CertificateKind { Payees = 0, Clients = 1 };

struct CertificateRun {
    CertificateKind kind = CertificateKind::Payees;
    bool definitive = false;
    QDate from;                 // payment dates (a credit note's own date for the clients), days included
    QDate to;
    QString fromText;           // the two dates as typed, for the period printed
    QString toText;
    QString certificateDate;    // as typed
    QString clientFrom;         // the clients' range, used only when both are filled
    QString clientTo;
};

struct CertificateSettings {
    const documents::DocumentContext& documents;  // connection, workstation, fiscal year
    QString amountFormat = QStringLiteral("#,0.00");
    QString reportsFolder;
    QString customCode;
};

// Replaces the workstation's rows of the kind's work table with the
// certificates of the run, inside the caller's transaction (a failure is
// thrown). Answers the certificate numbers used, in order.
std::vector<long long> FillCertificateRows(const CertificateSettings& settings, const CertificateRun& run);

// The formulas of the certificates' report.
QStringList CertificateFormulas(const CertificateSettings& settings, const CertificateRun& run);

// NotSent: produced and committed, but the e-mail did not go (the user was told).
enum class CertificatePrint { Printed, NotSent, Cancelled, NoReport, NoWorkTable, Failed };

// The whole print through the program's report object: the output dialog,
// the template, the work table (created when missing), the rows and the
// report, as one operation.
CertificatePrint StampaCertificazioni(const CertificateSettings& settings, const CertificateRun& run);

// Creates the kind's work table when the database lacks it; false (after the
// error was shown) when it could not be created.
bool CreaTabelleAppoggio(db::Connection& connection, CertificateKind kind);

}  // namespace velmarp::collections
