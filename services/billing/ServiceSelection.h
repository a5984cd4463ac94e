#pragma once
// The services a billing run bills: the ticked IDs go through the
// workstation's work table "zTEMP_<workstation>_ServSel" (so a selection of
// any size needs no SQL list), are locked for the run's transaction, and are
// read in the order documents and rows are written: party type, party code,
// date, ID. Only open, unsuspended services of the run's party type and of a
// party in the party list are billable; the rest of the selection is reported
// as skipped.

#include <QDateTime>
#include <QString>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

struct BillableService {
    long long id = 0;
    QString tipo, codice;
    QDateTime data;
    QString codArt, des, um;
    Decimal8 qta, prz;
    QString codIva;
    Decimal8 aliquota;
    int tipoZaru = 0;
    QString contoRic, codRit;  // of the catalogue service
};

struct ServiceSelection {
    std::vector<BillableService> services;
    std::vector<long long> skipped;  // ordered by ID
};

// The work table's name for this workstation.
QString SelectionTableName(const ServicesContext& context);

// Within the run's transaction: fills the work table with the IDs, locks the
// selected services and reads those of party type `partyType`.
ServiceSelection ReadSelectedServices(const ServicesContext& context, const std::vector<long long>& ids,
                                      const QString& partyType);

// Drops the work table when it exists; never throws.
void DropSelectionTable(const ServicesContext& context);

}  // namespace velmarp::services
