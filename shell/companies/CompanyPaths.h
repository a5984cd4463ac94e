#pragma once
// Where a company's database and report templates are, as TabDitte records
// them, repaired when the files were moved into the program's default
// folders ("Archivi" and "Reports" under the program folder).

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct CompanyPaths {
    QString archive;
    QString reports;
};

// False (and both paths empty) when the company is not installed. With a
// program folder: a database file that does not exist but whose stored name
// is found under "Archivi", or a reports folder that does not exist while
// "Reports" does, is taken from there and written back to TabDitte.
bool GetAziendaPaths(db::Connection& base, const QString& companyCode, CompanyPaths& out,
                     const QString& programFolder = QString());

// The reports folder proposed for a new company: its own folder beside the
// source company's ("Reports/DEMO/" gives "Reports/NUOVA/"), or inside the
// source's when that one is not named after its company. Empty without a code.
QString NewCompanyReportsFolder(const QString& sourceReports, const QString& sourceCode, const QString& newCode);

}  // namespace velmarp
