/*
 * Appends one row to LOG, taking the time from the clock and the user and workstation from the
 * context, and lets the caller's `sending` decide how the statement goes out.
 */
#include "records/AuditLog.h"

#include "core/Clock.h"
#include "db/Connection.h"

namespace velmarp::documents {

void WriteAuditLog(const DocumentContext& context, const AuditEntry& entry, db::Sending sending) {
    // A reference that was not given is stored as NULL, so it stays distinct from a real 0 or an
    // empty text.
    auto optNumber = [](const std::optional<long long>& n) { return n ? Value(*n) : Value::null(); };
    auto optText = [](const std::optional<QString>& s) { return s ? Value(*s) : Value::null(); };
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    const QString sql = QStringLiteral("INSERT INTO %1 (Data, utente, PCName, Tipo, Operazione, %2, RifN1, RifN2, "
                                       "RifN3, RifX1, RifX2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(d.identifier(QStringLiteral("LOG")), d.identifier(QStringLiteral("log")));
    // Values are bound by position: these eleven must keep the order of the column list above.
    const std::vector<Value> params{Value(Now()), Value(context.userName.left(20)), Value(context.workstation.left(30)),
                                    Value(entry.tipo.left(10)), Value(entry.operazione.left(50)),
                                    Value(entry.log.left(200)), optNumber(entry.rifN1), optNumber(entry.rifN2),
                                    optNumber(entry.rifN3), optText(entry.rifX1), optText(entry.rifX2)};
    db::Write(c, sql, params, sending);
}

}  // namespace velmarp::documents
