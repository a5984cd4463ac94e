#pragma once
// Which template file prints a report: in the reports folder, the company's
// custom print code in front ("_" + code + name), then the "#H." and "#V."
// variants of that coded name, then the plain name; when the folder has none
// of them, the template of that name shipped inside the program. So a company
// created today prints at once and an office's own copy still wins. File
// names are matched without regard to case, as they were on the system the
// names come from.

#include <QString>

namespace velmarp::reports {

// The path of the first candidate that exists and can be read; empty when
// none does. `customCode` is trimmed; the coded name itself is tried only
// when it is not empty.
QString LocateReportFile(const QString& folder, const QString& reportName, const QString& customCode);

// LocateReportFile in the company's reports folder with its custom print code,
// else the shipped template of that name; when neither exists and `quiet` is
// false, warns "Report di stampa non trovato! [name]". Empty when none exists.
QString FindReportFile(const QString& reportsFolder, const QString& customCode, const QString& reportName,
                       bool quiet);

// The templates shipped inside the program (every file of templates/), and
// whether a path names one of them: those are read-only.
QString ShippedTemplatesFolder();
bool IsShippedTemplate(const QString& path);

// The existing file of a folder whose name equals `name` without regard to
// case (an exact match first); empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

}  // namespace velmarp::reports
