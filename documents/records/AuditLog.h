#pragma once
// The audit log: one row of LOG per audited event, stamped with the time,
// the user and the workstation.

#include <QString>
#include <optional>

#include "records/DocumentContext.h"

namespace velmarp::documents {

struct AuditEntry {
    QString tipo;        // "DOC" ...
    QString operazione;  // kept to 50 characters
    QString log;         // kept to 200 characters
    std::optional<long long> rifN1, rifN2, rifN3;
    std::optional<QString> rifX1, rifX2;
};

// When the row is sent: at once, or with the next statement that needs an
// answer (inside a transaction on a server; see Connection::executeDeferred).
enum class AuditSend { Now, WithNext };

// Appends the row; DbError when it cannot be written (with `WithNext`, thrown
// by the statement it travels with, at the latest the commit).
void WriteAuditLog(const DocumentContext& context, const AuditEntry& entry, AuditSend send = AuditSend::Now);

}  // namespace velmarp::documents
