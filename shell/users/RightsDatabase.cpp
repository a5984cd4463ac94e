/*
 * Chooses the connection that holds the rights: table names match in any letter case, and a
 * company with only one of the two tables falls back to the base.
 */
#include "users/RightsDatabase.h"

#include "db/Connection.h"

namespace velmarp {

bool CompanyHoldsRights(db::Connection& company) {
    const QStringList tables = company.tableNames();
    return tables.contains(QStringLiteral("Features"), Qt::CaseInsensitive) &&
           tables.contains(QStringLiteral("Rights"), Qt::CaseInsensitive);
}

db::Connection& RightsDatabase(db::Connection& base, db::Connection* company) {
    return company && CompanyHoldsRights(*company) ? *company : base;
}

}  // namespace velmarp
