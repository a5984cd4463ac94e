#pragma once
// The report update package: a zip archive "reports.setup.zip" dropped into
// a company's reports folder, unpacked there at the company's opening after
// the user confirms. It is data only: nothing in it is run, and no entry may
// land outside the reports folder.

#include <QString>

namespace velmarp {

inline const QString kReportPackageName = QStringLiteral("reports.setup.zip");

enum class ReportPackageResult { Absent, Declined, Installed, Failed };

// Installs the package found in the folder (by name, without regard to case):
// every entry is checked before any is written; the package is deleted after
// success and kept after a failure (shown under "Installazione dei reports"),
// so that it is offered again at the next opening.
ReportPackageResult InstallReports(const QString& reportsFolder);

}  // namespace velmarp
