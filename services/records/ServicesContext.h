#pragma once
// What the services procedures need of the session: the documents' context
// (company connection, user, workstation identifier, default currency), the
// workstation name of per-workstation work tables and the current fiscal year.

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::services {

struct ServicesContext {
    documents::DocumentContext documents;
    QString workstationName;  // names the per-workstation work tables
    int esercizio = 0;        // the current fiscal year's number

    db::Connection& connection() const { return documents.connection; }
};

}  // namespace velmarp::services
