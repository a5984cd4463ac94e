#pragma once
// The lookup lists of clients, suppliers and services, defined once so that
// every window's list looks the same: the statement (or the name of a stored
// query), the returned field, the title and the column searched first.

#include <QString>

#include "forms/FieldTable.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// The parties the registry counts as active (no state, active, insolvent),
// as a condition on their Stato column: the lookup lists and the imports
// that match parties by their numbers take the same ones.
QString ActivePartyCondition();

// The definition of key (CLIENTI, CLIENTIEXT, FORNITORI, FORNITORIEXT,
// ARTICOLI; case ignored): the statement, with fieldsName, title and
// browseField set and ctlsName given the control key. Any other key gives the
// empty text and leaves the outputs as they were. ARTICOLI is the company's
// own stored query customCode + "qry_brArticoli" when the database has it.
QString GetBrowseSql(db::Connection& company, const QString& key, const QString& controlKey, QString& fieldsName,
                     QString& ctlsName, QString& title, QString& browseField, const QString& customCode = {});

// The lookup list of key for a field: GetBrowseSql's statement, returned
// field, title and search column, the chosen value going to `targets` (the
// field itself when empty); the services list shows its "Prezzo" and "Costo"
// columns with every decimal they hold.
forms::FieldList BrowseList(db::Connection& company, const QString& key, const QString& targets = {},
                            const QString& customCode = {});

}  // namespace velmarp::registries
