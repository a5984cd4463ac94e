#pragma once
// The greatest code of a table's key column that a next code is counted from:
// codes compare by the value of their leading digits, so that "000012" is
// above "99" and a code starting with a letter ("A01") is passed over.

#include <QString>

namespace velmarp::db {

class Connection;

// The code of the greatest value among the rows of `table` (that `rowFilter`
// keeps, when given) whose `column` starts with a digit; empty when none does.
QString GreatestDigitCode(Connection& connection, const QString& table, const QString& column,
                          const QString& rowFilter = {});

}  // namespace velmarp::db
