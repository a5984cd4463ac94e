#pragma once
// The audit log: one row of LOG per audited event, stamped with the time,
// the user and the workstation.

#include <QString>
#include <optional>

#include "db/WriteSending.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

struct AuditEntry {
    QString tipo;        // "DOC" ...
    QString operazione;  // kept to 50 characters
    QString log;         // kept to 200 characters
    std::optional<long long> rifN1, rifN2, rifN3;
    std::optional<QString> rifX1, rifX2;
};

// Appends the row, sent as `sending` says; DbError when it cannot be written.
void WriteAuditLog(const DocumentContext& context, const AuditEntry& entry,
                   db::Sending sending = db::Sending::Now);

}  // namespace velmarp::documents
