/*
 * Appends one LOG row by a parameterised insert; a standard exception is reported here and goes no
 * further.
 */
#include "audit/AppLog.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"

namespace velmarp {

namespace {

// An absent reference is stored as NULL, so it stays distinct from a reference of 0.
template <class T>
Value optionalValue(const std::optional<T>& v) {
    return v ? Value(*v) : Value::null();
}

}  // namespace

void AppLOG(db::Connection& company, const QString& userName, const QString& workstation, const AppLogEntry& e) {
    try {
        // The eleven values follow the column order, and the three texts are cut here, before they
        // reach the database.
        company.execute(
            QStringLiteral("INSERT INTO LOG (Tipo, Data, utente, PCName, Operazione, ") +
                company.dialect().identifier(QStringLiteral("log")) +
                QStringLiteral(", RifN1, RifN2, RifN3, RifX1, RifX2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Value(e.Tipo), Value(Now()), Value(userName), Value(workstation.left(30)), Value(e.Operazione.left(50)),
             Value(e.log.left(200)), optionalValue(e.RifN1), optionalValue(e.RifN2), optionalValue(e.RifN3),
             optionalValue(e.RifX1), optionalValue(e.RifX2)});
    } catch (const std::exception& error) {
        MngError(error, QStringLiteral("AppLOG"));
    }
}

}  // namespace velmarp
