#pragma once
// Where the columns of a PostgreSQL view come from: the server keeps a view
// as the tree of its query (pg_rewrite.ev_action), whose top-level target
// list names, for each output column that is a plain column of a relation,
// that relation and column. The tree's text form is read here; a column that
// is an expression has no origin.

#include <QByteArray>
#include <QHash>
#include <utility>

namespace velmarp::db {

// Output column number (from 1) -> (relation oid, column number) of the
// columns that have an origin.
QHash<int, std::pair<unsigned, int>> ViewColumnOrigins(const QByteArray& queryTree);

}  // namespace velmarp::db
