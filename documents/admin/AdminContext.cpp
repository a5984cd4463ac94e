/*
 * Builds the document context from the host's open connection, session and accounting settings,
 * throwing error 3704 without a connection and taking EUR when no currency is set.
 */
#include "admin/AdminContext.h"

#include "ProgramHost.h"
#include "db/DbError.h"

namespace velmarp::documents {

DocumentContext OpenCompanyContext() {
    host::ProgramHost& h = host::Host();
    db::Connection* c = h.CompanyConnection();
    if (!c) throw db::DbError(3704, QStringLiteral("Nessuna azienda aperta"));
    const ConfigContabile& ctx = h.Context();
    return DocumentContext{*c, h.Session().UserName, h.Session().IDPC,
                           ctx.CodValuta.isEmpty() ? QStringLiteral("EUR") : ctx.CodValuta, ctx.Esercizio};
}

}  // namespace velmarp::documents
