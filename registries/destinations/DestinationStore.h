#pragma once
// The other addresses of a client (type C) or supplier (type F): listed by
// party in number order, written with the audit stamp, deleted unless a
// document names them. A new destination takes the party's highest number
// plus 1 inside its own transaction, under a lock on the party (SQLite: the
// write transaction; PostgreSQL: the party's row FOR UPDATE), so two
// workstations never compute the same number nor write over a row.

#include <QString>
#include <vector>

#include "core/Value.h"
#include "tables/CodedItems.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

inline const QString kDestinationReferenced =
    QStringLiteral("Impossibile eliminare il recapito in quanto risulta referenziato nei documenti.");

// C and F (case ignored) are the party types that have destinations.
bool IsDestinationPartyType(const QString& type);

// Every destination of the party: each row's columns, in CodDest order.
std::vector<ItemValues> ListDestinations(db::Connection& company, const QString& type, const QString& party);

// Writes the destination `number` (0: a new one, numbered here) with the
// given columns and the default flag. Returns its number, 0 when it failed
// (the error shown under "Salvataggio recapito", nothing written).
int SaveDestination(db::Connection& company, const QString& type, const QString& party, int number,
                    const ItemValues& values, bool isDefault, const QString& userName);
// The same with the columns written by `fill` into the row being saved.
int SaveDestination(db::Connection& company, const QString& type, const QString& party, int number,
                    const ItemFill& fill, bool isDefault, const QString& userName);

// Whether a document names the destination.
bool IsDestinationReferenced(db::Connection& company, const QString& type, const QString& party, int number);
// Deletes it; false when it failed (shown under "Eliminazione").
bool DeleteDestination(db::Connection& company, const QString& type, const QString& party, int number);

}  // namespace velmarp::registries
