/*
 * Converts a stored party state to its list entry and back, with the number before the colon as
 * the link between both directions.
 */
#include "clients/PartyStates.h"

namespace velmarp::registries {

QStringList PartyStateEntries() {
    return {QStringLiteral("0: Attivo"), QStringLiteral("-1: Bloccato"), QStringLiteral("-2: Annullato"),
            QStringLiteral("-3: Non solvente")};
}

QString PartyStateEntry(const Value& stored) {
    const int state = stored.isNull() || stored.isEmpty() ? 0 : int(stored.tryInt().value_or(0));
    // The colon and space end the number, so -12 gives "-12: ?" instead of matching the entry of
    // -1.
    const QString prefix = QString::number(state) + QStringLiteral(": ");
    for (const QString& entry : PartyStateEntries())
        if (entry.startsWith(prefix)) return entry;
    return prefix + QLatin1Char('?');
}

std::optional<int> PartyStateOf(const QString& entry) {
    const int colon = entry.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int state = (colon < 0 ? entry : entry.left(colon)).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return state;
}

}  // namespace velmarp::registries
