#pragma once
// The menu catalogue of a new base database: every command the program
// offers, as menu headings, entries and toolbar buttons, plus the commands
// that windows send (rows without a parent band, never shown, listed so that
// profiles can be given or denied them).

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Brings `Features` to the shipped rows, each written by its ID with every
// column, and deletes the rows of retired keys; rows of other IDs
// (extensions' entries) stay. The profile gets full rights on each shipped
// command key it has no row for, never on a module switch (the accounting
// link), which the office grants; every other profile gets "none" on a key
// the database did not hold yet. Rights already written stay as they are.
// Fills a new base database, and is run again by every upgrade, which also
// records the keys it adds in `NewFeatures` (see NewFeatureNotice.h).
void SeedMenuCatalogue(db::Connection& base, const QString& fullRightsProfile);

}  // namespace velmarp::schema
