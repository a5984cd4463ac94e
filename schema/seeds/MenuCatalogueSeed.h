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

// Fills `Features` and grants the profile full rights on every key.
void SeedMenuCatalogue(db::Connection& base, const QString& fullRightsProfile);

}  // namespace velmarp::schema
