#pragma once
// The list of all clients' open instalments, in totals (kind 0,
// "scadenze.codice.tot.rpt") or detail (kind 1, "scadenze.codice.rpt"): the
// instalments chosen into zTEMP_ScadPrtSel for the workstation, in order of
// due date, document date and number.

#include "prints/PrintContext.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

// Replaces the workstation's chosen instalments with every open instalment
// of the clients; throws DbError. Answers how many were chosen.
int ChooseOpenInstalments(db::Connection& connection, const QString& idpc);

// The print with its output dialog; false when nothing was printed.
bool StampaScadenziario(const PrintContext& context, int kind);

}  // namespace velmarp::reports
