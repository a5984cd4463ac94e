#pragma once
// The work rows of the services register's printouts, one set per
// workstation (IDPC): the services sheet (zTEMP_StampaServizi), the
// collections sheet with its running balance (zTEMP_StampaIncassi), and the
// unpaid instalments of the listed documents for the due-date schedules.
// Each fill deletes only the workstation's own rows and writes in one
// transaction; a failure is shown under "Stampa servizi" and writes nothing.

#include <QDate>
#include <QString>
#include <vector>

#include "records/DocumentContext.h"
#include "register/RegisterAccount.h"
#include "register/ServiceList.h"

namespace velmarp::services {

inline const QString kServicesSheetTable = QStringLiteral("zTEMP_StampaServizi");
inline const QString kCollectionsSheetTable = QStringLiteral("zTEMP_StampaIncassi");
inline const QString kInstalmentSelectionTable = QStringLiteral("zTEMP_ScadPrtSel");

// The party's services of the period (suspended ones never; billed ones
// unless excluded), in date order, with the party's name and address and
// the catalogue group and line of each. False when the fill failed.
bool FillServicesSheet(const documents::DocumentContext& context, const ServiceListFilter& filter);

// The opening "SALDO" row (when the period has a start and the party has rows
// before it), then the account rows as the grid filters them, each with the
// running balance in Residuo. False when the fill failed.
bool FillCollectionsSheet(const documents::DocumentContext& context, const AccountFilter& filter);

// FillInstallmentSelection: the unpaid instalments (c_Pagato empty or 0) of
// the due-date headers of the listed documents (Scadenze.IDRec of the "DOC"
// rows, in list order), each in instalment order, into the selection table
// for the workstation. False when the fill failed.
bool FillInstallmentSelection(const documents::DocumentContext& context, const std::vector<long long>& documentIds,
                              const QString& table = kInstalmentSelectionTable);

}  // namespace velmarp::services
