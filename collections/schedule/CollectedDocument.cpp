/*
 * Resolves a due-date header to the client document registered under its NumRegMag and locks that
 * document's header, with the lookup and the lock in one statement.
 */
#include "schedule/CollectedDocument.h"

#include "db/Connection.h"

namespace velmarp::collections {

// A NULL or blank TipoGestioneIncassi falls back to category 'PF', and a NumRegMag of 0 matches no
// document.
std::optional<std::pair<int, long long>> LockCollectedDocument(db::Connection& c, int esercizio, long long scadenza) {
    const db::Recordset r = c.query(
        QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE Esercizio = ? AND Numero = (SELECT NumRegMag "
                       "FROM Scadenze WHERE Esercizio = ? AND Numero = ? AND NumRegMag <> 0) AND TipoControparte = 'C' "
                       "AND TipoDoc IN (SELECT Codice FROM TipiDoc WHERE Categoria = COALESCE(NULLIF(TRIM((SELECT "
                       "MAX(TipoGestioneIncassi) FROM Ditta)), ''), 'PF'))") +
            c.dialect().forUpdate(),
        {Value(esercizio), Value(esercizio), Value(scadenza)});
    if (r.isEmpty()) return std::nullopt;
    return std::pair{int(r.integer("Esercizio")), r.integer("Numero")};
}

}  // namespace velmarp::collections
