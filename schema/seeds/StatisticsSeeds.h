#pragma once
// What the statistics and commissions of the professional demonstration
// company work on beyond the common demonstration data.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// For "DEMO_P": an agent (supplier "AG0001" flagged as agent) who follows the
// first client, a second zone "SUD" beside "NORD" with the clients split
// between them, and one saved statistic in each mode ("SXMG", "SXPR"). Other
// companies get nothing.
void SeedDemoStatistics(db::Connection& company, const QString& companyCode);

}  // namespace velmarp::schema
