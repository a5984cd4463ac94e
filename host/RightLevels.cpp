/*
 * Both lookups search one fixed table from the top, ignoring case and surrounding blanks.
 * MapRightLevel works in both directions, while StoredLevelLabel matches codes only and asks
 * MapRightLevel for the "none" label when a non-blank value matches no code.
 */
#include "RightLevels.h"

namespace velmarp {

const std::vector<RightLevel>& RightLevels() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<RightLevel> levels = {
        {QStringLiteral("full"), QStringLiteral("controllo completo"), QStringLiteral("Controllo completo")},
        {QStringLiteral("delete"), QStringLiteral("elimina"), QStringLiteral("Elimina")},
        {QStringLiteral("edit"), QStringLiteral("modifica"), QStringLiteral("Modifica")},
        {QStringLiteral("print"), QStringLiteral("stampa"), QStringLiteral("Stampa")},
        {QStringLiteral("view"), QStringLiteral("visualizza"), QStringLiteral("Visualizza")},
        {QStringLiteral("none"), QStringLiteral("nessuna"), QStringLiteral("Nessuna abilitazione")},
    };
    return levels;
}

QString MapRightLevel(const QString& value) {
    const QString wanted = value.trimmed();
    for (const RightLevel& level : RightLevels()) {
        if (wanted.compare(level.code, Qt::CaseInsensitive) == 0) return level.label;
        if (wanted.compare(level.label, Qt::CaseInsensitive) == 0) return level.code;
    }
    return QString();
}

QString StoredLevelLabel(const QString& stored) {
    if (stored.trimmed().isEmpty()) return QString();
    // Labels are not accepted here: a stored "stampa" gives "nessuna", where MapRightLevel would
    // give "print".
    for (const RightLevel& level : RightLevels())
        if (stored.trimmed().compare(level.code, Qt::CaseInsensitive) == 0) return level.label;
    return MapRightLevel(QStringLiteral("none"));
}

}  // namespace velmarp
