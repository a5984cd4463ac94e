#pragma once
// Which template file prints a report: in the reports folder, the company's
// custom print code in front ("_" + code + name), then the "#H." and "#V."
// variants of that coded name, then the plain name. File names are matched
// without regard to case, as they were on the system the names come from.

#include <QString>

namespace velmarp::reports {

// The path of the first candidate that exists and can be read; empty when
// none does. `customCode` is trimmed; the coded name itself is tried only
// when it is not empty.
QString LocateReportFile(const QString& folder, const QString& reportName, const QString& customCode);

// LocateReportFile in the company's reports folder with its custom print code;
// when nothing is found and `quiet` is false, warns "Report di stampa non
// trovato! [name]". Empty when none exists.
QString FindReportFile(const QString& reportsFolder, const QString& customCode, const QString& reportName,
                       bool quiet);

// The existing file of a folder whose name equals `name` without regard to
// case (an exact match first); empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

}  // namespace velmarp::reports
