#pragma once
// The workstation's work table of non-conformities, "zTEMP_" + workstation +
// "_NonConf": one row per code recorded for a source row (fiscal year,
// registration number, row number, code, quantity). A documents run splits
// such rows into a part per code.

#include <QString>
#include <vector>

#include "docrun/DocRunArrays.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

QString NonConformityTableName(const ServicesContext& context);

// Drops the table of an earlier run and, when registration is offered,
// creates it empty.
void PrepareNonConformityTable(const ServicesContext& context, bool offered);

// Adds the entries (creating the table when it is missing).
void WriteNonConformities(const ServicesContext& context, const std::vector<NonConformity>& entries);

// Every entry, by source row and then in the order written; none when the
// table does not exist.
std::vector<NonConformity> ReadNonConformities(const ServicesContext& context);

}  // namespace velmarp::services
