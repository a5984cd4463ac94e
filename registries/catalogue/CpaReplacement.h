#pragma once
// Replacing the C.P.A. service when the contribution's percentage changes:
// the new C.P.A. service is created (its percentage the one typed, its VAT
// codes and units those of the old one), the old one becomes a fee, and the
// C.P.A. row of every open pro-forma document takes the new code and is
// worked out again as the document editor works out a contribution at the
// new percentage (its price including VAT where the document's prices do),
// the document's totals and due dates following.
// A document with two or more rows of the old code, or billed or collected in
// any part (its rows keep the percentage they were billed or collected at),
// is left as it is and listed in the log. The whole replacement is one transaction; its log lines
// are written only after it committed.

#include <QString>
#include <QStringList>
#include <optional>

#include "catalogue/VatReplacement.h"
#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

struct CpaReplacement {
    QString oldCode;
    QString newCode;
    QString description;  // of the new service and of the rewritten rows
    Decimal8 percent;
};

// The C.P.A. service the window proposes to replace (the first by code); nothing when none.
std::optional<QString> CurrentCpaService(db::Connection& company);
// The old description with every "2%" written "4%" (letter case ignored).
QString ProposedCpaDescription(const QString& oldDescription);

// Why the codes are refused; empty when they may be used.
QString CpaCodesRefusal(db::Connection& company, const CpaReplacement& replacement);

struct CpaReplacementCounts {
    bool createsService = false;
    long long documents = 0;  // documents whose C.P.A. row is rewritten
    long long skipped = 0;    // documents with two or more old-code rows, left as they are
    long long left = 0;       // documents billed or collected in part, left as they are
    QStringList documentTypes;  // the types of the documents it rewrites
    bool rebuildsDueDates = false;  // a type of them keeps due dates
};
CpaReplacementCounts PreviewCpaReplacement(db::Connection& company, const CpaReplacement& replacement);
QString CpaPreviewText(const CpaReplacement& replacement, const CpaReplacementCounts& counts);
// The command keys of the data the replacement writes besides its own (the
// catalogue, the documents it rewrites and their due dates): each must allow
// writing before anything is written.
QStringList CpaReplacementKeys(const CpaReplacementCounts& counts);

struct CpaReplacementRun {
    bool done = false;  // false: the error was shown under "Aggiornamento dati" and nothing was changed
    CpaReplacementCounts counts;
    QStringList log;
};
CpaReplacementRun RunCpaReplacement(db::Connection& company, const CpaReplacement& replacement,
                                    const DocumentRecalc& recalc);

}  // namespace velmarp::registries
