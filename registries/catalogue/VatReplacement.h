#pragma once
// Replacing one VAT code with another when a rate changes: on the clients,
// the catalogue services (the sales code, and the purchase code where it held
// the old one), the services recorded but not yet billed, and the rows of
// the open pro-forma documents, whose amounts and totals are recomputed. The
// whole replacement, recalculations included, is one transaction; its log
// lines are collected and written only after it committed.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
};

// The rate of a TabIVA code; nothing when the code is missing or its rate cannot be read.
std::optional<Decimal8> ReadVatRate(db::Connection& company, const QString& code);
// Adds code "21" "IVA 21%" at rate 21 when no code has that rate and code
// "21" is free; true when it was added.
bool AddDefaultVatCode(db::Connection& company);

// What the replacement would change, for the ticked targets only.
VatReplacementCounts PreviewVatReplacement(db::Connection& company, const VatReplacement& replacement);
// The lines asking to go on: the counts of the ticked targets.
QString VatPreviewText(const VatReplacement& replacement, const VatReplacementCounts& counts);

// The documents engine as a replacement reaches it, inside the running
// transaction; each throws to stop it.
struct DocumentRecalc {
    // Works a stored row out again as the document editor does; with a
    // contribution percentage, as the contribution of the fee rows above it.
    std::function<void(int esercizio, long long numero, long long numRiga, std::optional<Decimal8> contribution)> row;
    // Recomputes a stored document's totals and VAT summary.
    std::function<void(int esercizio, long long numero)> totals;
};
// The program host's recalculations; without a documents engine they stop the run.
DocumentRecalc HostDocumentRecalc();

struct VatReplacementRun {
    enum Outcome { Done, Failed, NoRate } outcome = Failed;
    VatReplacementCounts counts;
    QStringList log;
};
// Failed: the error was shown under "Aggiornamento dati" and nothing was changed.
VatReplacementRun RunVatReplacement(db::Connection& company, const VatReplacement& replacement,
                                    const DocumentRecalc& recalc);

}  // namespace velmarp::registries
