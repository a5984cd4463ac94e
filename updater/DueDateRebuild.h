#pragma once
// The due-date archive of a company last upgraded below 2.6, rebuilt from its
// documents and the old collections (ServiziPag 'INCASSO'): every document of
// the category that carries collections gets a header, one settled
// instalment per old collection and at most one open instalment for what is
// left. Runs inside the upgrade's transaction; a failure fails the company.

#include <QString>

#include "db/Connection.h"

namespace velmarp::updater {

// Whether the archive already holds due dates, which the rebuild replaces.
bool CompanyHasDueDates(db::Connection& company);
// The question asked, before the upgrade, when it does.
QString ReplaceDueDatesQuestion();

void RebuildDueDates(db::Connection& company);

}  // namespace velmarp::updater
