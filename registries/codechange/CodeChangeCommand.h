#pragma once
// archivi\cambiocodice\cli[\code]: asks for the new code of a client (the
// client list asks for the client when no code is given), asks before a
// merge, runs the change and reports it. The questions come before the
// transaction; a refusal or an error changes nothing.

#include <QString>
#include <optional>

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// The rights keys of the operation: changing a client's code needs the right
// to edit clients, merging (which cancels one) the right to delete them, and
// both are held as well to the change's own key.
inline const QString kClientRightsKey = QStringLiteral("archivi\\clienti");
inline const QString kClientCodeChangeKey = QStringLiteral("archivi\\cambiocodice\\cli");

// The client's new stored code when the change or merge was made.
std::optional<QString> CambioCodice(db::Connection& company, const QString& partyType, const QString& oldCode);

}  // namespace velmarp::registries
