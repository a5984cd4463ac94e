#pragma once
// Merchandise groups and their lines (GruppiMerceologici): a group is the
// row with an empty Linea, its lines the rows with one. Every write is one
// transaction; deleting a group takes its lines with it.

#include <QString>
#include <optional>

#include "tables/CodedItems.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// The row (group, line); line empty for the group's own row.
std::optional<ItemValues> ReadGroupRow(db::Connection& company, const QString& group, const QString& line);
bool GroupHasLines(db::Connection& company, const QString& group);

// Writes the row (added when missing) with the columns `fill` sets; a line
// only under its stored group. False (shown under "Salvataggio gruppi
// merceologici") when it failed.
bool SaveGroupRow(db::Connection& company, const QString& group, const QString& line, const ItemFill& fill);
// Deletes one line, or a group with all its lines when `line` is empty.
bool DeleteGroupRows(db::Connection& company, const QString& group, const QString& line);

// A 7-character account code ending in "000" names a ledger or account
// heading, not a sub-account.
bool IsAccountHeading(const QString& account);

}  // namespace velmarp::registries
