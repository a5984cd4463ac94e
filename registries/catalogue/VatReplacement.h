#pragma once
// Replacing one VAT code with another when a rate changes: on the clients,
// the catalogue services (the sales code, and the purchase code where it held
// the old one), the services recorded but not yet billed, and the rows of
// the open pro-forma documents, whose amounts, totals and due dates are
// worked out again. A note billed or collected in any part keeps what it was billed or
// collected at: it is left as it is and listed in the log, so that the
// office reprices it. The whole replacement, recalculations
// included, is one transaction; its log lines are collected and written only
// after it committed.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "catalogue/ReplacementLog.h"
#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

struct VatReplacement {
    QString oldCode;
    QString newCode;
    bool clients = true;
    bool services = true;
    bool recorded = true;
    bool proformas = true;
};

struct VatReplacementCounts {
    long long clients = 0;
    long long services = 0;
    long long recorded = 0;
    long long documents = 0;
    long long left = 0;        // open notes holding the old code, billed or collected: left as they are
    QStringList documentTypes;  // the types of the documents it rewrites
    bool rebuildsDueDates = false;  // a type of them keeps due dates
};

// The rate of a TabIVA code; nothing when the code is missing or its rate cannot be read.
std::optional<Decimal8> ReadVatRate(db::Connection& company, const QString& code);
// The code the replacement proposes as the new one.
inline const QString kDefaultVatCode = QStringLiteral("21");
// Whether no code has the rate 21 and code "21" is free, so that the default
// code "21" "IVA 21%" at rate 21 may be added.
bool DefaultVatCodeMissing(db::Connection& company);
// Adds that default code while it is missing; true when it was added.
bool AddDefaultVatCode(db::Connection& company);

// What the replacement would change, for the ticked targets only.
VatReplacementCounts PreviewVatReplacement(db::Connection& company, const VatReplacement& replacement);
// The lines asking to go on: the counts of the ticked targets.
QString VatPreviewText(const VatReplacement& replacement, const VatReplacementCounts& counts);
// The command keys of the data the replacement writes besides its own: each
// must allow writing before anything is written.
QStringList VatReplacementKeys(const VatReplacement& replacement, const VatReplacementCounts& counts);

// The documents and due-date engines as a replacement reaches them, inside
// the running transaction; each throws to stop it.
struct DocumentRecalc {
    // Works a stored row out again as the document editor does; with a
    // contribution percentage, as the contribution of the fee rows above it.
    std::function<void(int esercizio, long long numero, long long numRiga, std::optional<Decimal8> contribution)> row;
    // Recomputes a stored document's totals and VAT summary.
    std::function<void(int esercizio, long long numero)> totals;
    // Creates again the due dates of a stored document whose amounts
    // changed, as the editor's save does.
    std::function<void(int esercizio, long long numero)> dueDates;
};
// The program host's recalculations; without a documents engine they stop
// the run, without a due-date engine the documents keep no due dates.
DocumentRecalc HostDocumentRecalc();

// Why a rewrite leaves a note alone, for the office to reprice it by hand;
// empty when nothing stops it. A note billed or collected in any part (a row
// of another document names it, or an instalment of it holds money paid or
// is settled), or whose due dates hold work a rebuild would lose (an
// instalment changed by hand, a bank receipt issued or in a presentation).
QString WhyNoteIsLeft(db::Connection& company, const LoggedDocument& note);
// Whether the note is left, then listed in the log with why and counted in `left`.
bool LeftAlone(db::Connection& company, const LoggedDocument& note, QStringList& log, long long& left);
// The line the preview adds for the notes left.
QString LeftPreviewLine(long long left);
// The command key a pro-forma note of the type is written under ("documenti\<type>").
QString NoteRightsKey(const QString& type);
// Whether any of the document types keeps due dates, which a rewrite of its documents creates again.
bool TypesKeepDueDates(db::Connection& company, const QStringList& types);
// The command keys of the notes of `types` a replacement rewrites, the
// schedule's among them when it creates their due dates again.
QStringList RewrittenNotesKeys(const QStringList& types, bool rebuildsDueDates);

struct VatReplacementRun {
    enum Outcome { Done, Failed, NoRate } outcome = Failed;
    VatReplacementCounts counts;
    QStringList log;
};
// Failed: the error was shown under "Aggiornamento dati" and nothing was changed.
VatReplacementRun RunVatReplacement(db::Connection& company, const VatReplacement& replacement,
                                    const DocumentRecalc& recalc);

}  // namespace velmarp::registries
