#pragma once
// What the services procedures need of the session: the documents' context
// (company connection, user, workstation identifier, default currency and
// current fiscal year) and the workstation name of per-workstation work tables.

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::services {

struct ServicesContext {
    documents::DocumentContext documents;
    QString workstationName;  // names the per-workstation work tables

    db::Connection& connection() const { return documents.connection; }
    int esercizio() const { return documents.currentFiscalYear; }
};

}  // namespace velmarp::services
