#pragma once
// The audit log: one row of LOG in the company database per traceable event.

#include <QString>
#include <optional>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct AppLogEntry {
    QString Tipo;        // "DOC", "ANAGCLI" ...
    QString Operazione;  // stored with its first 50 characters
    QString log;         // stored with its first 200 characters
    std::optional<long long> RifN1, RifN2, RifN3;
    std::optional<QString> RifX1, RifX2;
};

// Appends the row with the time of now, the user (whole) and the first 30
// characters of the workstation. A failure is shown under "AppLOG" and the
// caller carries on; the row follows the caller's transaction, if any.
void AppLOG(db::Connection& company, const QString& userName, const QString& workstation, const AppLogEntry& entry);

}  // namespace velmarp
