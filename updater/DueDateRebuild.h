#pragma once
// The due-date archive of a company last upgraded below 2.6, rebuilt from its
// documents and the old collections (ServiziPag 'INCASSO'): every document of
// the category that carries collections gets a header, one settled
// instalment per old collection and at most one open instalment for what is
// left. Runs inside the upgrade's transaction; a failure fails the company.

#include <QString>
#include <functional>

#include "db/Connection.h"

namespace velmarp::updater {

// Whether the archive already holds due dates, which the rebuild replaces.
bool CompanyHasDueDates(db::Connection& company);
// The question asked, before the upgrade, when it does.
QString ReplaceDueDatesQuestion();
// True when the archive holds no due dates or the user lets the rebuild
// replace them (the question, under `title`).
bool MayReplaceDueDates(db::Connection& company, const QString& title);

// Status line 2 names each document as it is rebuilt:
// "Generazione archivio scadenze in corso..." LF "(<label>)".
void RebuildDueDates(db::Connection& company, const std::function<void(const QString& status)>& status = {});

}  // namespace velmarp::updater
