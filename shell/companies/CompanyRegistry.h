#pragma once
// The installed companies of the base database (TabDitte) and the companies
// each user may open (TbUtenti2).

#include <QString>
#include <optional>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct CompanyRecord {
    QString code;
    QString name;
    QString archive;  // location of the company's database
    QString reports;  // reports folder, ending in "/"
};

std::optional<CompanyRecord> FindCompany(db::Connection& base, const QString& code);
// Every installed company in code order.
std::vector<CompanyRecord> InstalledCompanies(db::Connection& base);
// True when no company but the demonstration ones is installed.
bool OnlyDemoCompanies(db::Connection& base);

// Whether two locations name the same database (the same file, or the same
// database on the same server).
bool SameLocation(const QString& a, const QString& b);
// The code of a registered company other than `exceptCode` whose database is
// at the location; empty when none.
QString CompanyAtLocation(db::Connection& base, const QString& location, const QString& exceptCode = QString());

// The refusal of a change to a database some session holds open; `change`
// names what it would undergo ("sostituito", "eliminato").
QString ArchiveInUseMessage(const QString& location, const QString& change);

// Writes the company's TabDitte row and the access rows of the Administrator
// and of the user, in one transaction.
void RegisterCompany(db::Connection& base, const CompanyRecord& company, const QString& userName);

}  // namespace velmarp
