#pragma once
// Saving a template file again in the engine's current file format (the
// report update mode): the file is checked, written beside itself under a
// unique name, the template is moved to a backup named after it with ".bkp"
// and the date and time ("YYMMDD hhmm"), the new file takes the template's
// name and the backup is deleted. What is saved is the template as stored,
// never the formulas, selection or title of one print. A template shipped
// inside the program is never written: it is saved into the reports folder
// as the office's own copy.

#include <QString>

namespace velmarp::reports {

inline constexpr int kTemplateFormatVersion = 1;

// Throws ReportError: kTemplateUnreadable when the file is not a valid
// template, kOutput when it cannot be written; the template file is then
// left as it was. `reportsFolder` receives the copy of a shipped template.
void SaveTemplateBack(const QString& path, const QString& reportsFolder = QString());

}  // namespace velmarp::reports
