#pragma once
// Reminder letters: the bank lines the letters print, the mail text, and the
// run that e-mails one letter per client of the ticked instalments still
// open as a PDF, recording the reminder on the instalments only when the mail
// server took the letter.

#include <QString>
#include <vector>

#include "records/DocumentContext.h"

namespace velmarp::reports {
class cReport;
}

namespace velmarp::collections {

// The letter kinds: key, caption and template.
struct ReminderLetterKind {
    const char* key;
    const char* caption;
    const char* reportFile;
};
inline constexpr ReminderLetterKind kReminderLetters[] = {
    {"SOLLECITO1", "Lettera sollecito standard", "scadenze.sollecito.rpt"},
    {"SOLLECITO2", "Lettera ultimo sollecito", "scadenze.sollecito2.rpt"},
};
// The template of a kind; empty for an unknown key.
QString ReminderReportFile(const QString& kind);

// The bank of `code` as an expression of the report formula language: its
// lines as text literals joined by " & Chr(13) & ", the IBAN as the e-invoice
// composes it (checked, the account brought to its length). Empty when there
// is no such bank. A bank whose details make no valid IBAN gets no IBAN line;
// `unusableAccount` then receives the message that tells the office so.
QString BankInfoText(db::Connection& connection, const QString& code, QString* unusableAccount);

// Subject and body of the mail to the party.
void TestoSollecito(db::Connection& connection, const QString& tipo, const QString& codice, QString& subject,
                    QString& body);

struct ReminderRun {
    QString kind;                  // "SOLLECITO1" or "SOLLECITO2"
    QString bankCode;              // printed on the letters
    std::vector<long long> ticked; // the ticked instalments no filter hides
    QString reportsPath;           // the company's reports folder
    QString customCode;
    QString tempFolder;            // each letter waits in a private folder made in it, removed once sent
};

// Sends the letters; true when the list of clients was gone through to its
// end. Every question and warning goes through the prompt interface.
bool SendReminderMails(const documents::DocumentContext& context, reports::cReport& report, const ReminderRun& run);

}  // namespace velmarp::collections
