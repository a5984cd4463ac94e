#pragma once
// The menu entries an update added (`NewFeatures`, written by the menu
// catalogue's seed): closed to every profile but "Administrators", they are
// listed to the first administrator who logs on after the update, then
// forgotten.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

inline const QString kNewFeaturesTitle = QStringLiteral("Nuove funzionalità");

// The text that lists the entries (description and key, in menu order);
// empty when the update added none.
QString NewFeaturesText(db::Connection& base);

// For a profile of administrators: shows the entries an update added and
// clears the list. Other profiles are told nothing and the list stays.
void TellNewFeatures(db::Connection& base, const QString& profile);

}  // namespace velmarp
