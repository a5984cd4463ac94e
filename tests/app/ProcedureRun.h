#pragma once
// Test support: a stored generation procedure run over chosen documents, as
// the billing-run window runs it, and the procedure that turns invoices into
// credit notes.

#include <QDateTime>
#include <gtest/gtest.h>

#include "db/Connection.h"
#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"
#include "files/Workstation.h"
#include "procedures/ProcedureStore.h"
#include "records/DocumentContext.h"

namespace velmarp::test {

// The procedure "Note di credito da fatture" (invoices into credit notes),
// saved the first time it is asked for; answers its code.
inline int CreditNoteProcedure(db::Connection& c) {
    const db::Recordset stored =
        c.query(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND Memo1 = 'FATT|' ORDER BY Cod"));
    if (!stored.isEmpty()) return stored.text("Cod").toInt();
    c.execute(QStringLiteral("UPDATE TipiDoc SET FlgNewDoc = ? WHERE Codice = 'FATT'"), {Value(true)});
    const int code = services::SaveGenerationProcedure(
        c, QStringLiteral("admin"), {0, QStringLiteral("Note di credito da fatture"), false, {QStringLiteral("FATT")}});
    services::ProcedureTypeOptions options;
    options.newDocTipo = QStringLiteral("NC");
    options.newDocCau = QStringLiteral("NCV");  // the causal a credit note takes
    EXPECT_TRUE(services::SaveTypeOverrides(c, QStringLiteral("admin"), code, QStringLiteral("FATT"), options));
    return code;
}

// Runs `procedure` over the document of header ID `id` on `date`, as the
// billing-run window runs it; false when it took nothing or failed.
inline bool RunProcedureOver(const documents::DocumentContext& context, const QString& procedure, long long id,
                             const QDateTime& date) {
    const services::ServicesContext ctx{context, WorkstationName()};
    services::ParametriGenerazione run;
    run.procedure = procedure;
    run.groupByParty = -1;
    run.generationDate = date;
    run.ids = {id};
    run.selectByIds = true;
    QString refusal;
    services::DocumentsRunInput input;
    input.sources = services::SelectSourceDocuments(ctx, run, refusal);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    if (input.sources.empty()) return false;
    input.lines = services::LoadSourceRows(ctx, input.sources);
    input.generationDate = run.generationDate;
    services::DocumentsRunCollaborators with = services::StandardDocumentsRunCollaborators();
    with.progress = [](int, const QString&, double) {};
    const services::DocumentsRunOutcome out = services::GenerateDocuments(ctx, input, with);
    EXPECT_FALSE(out.error) << out.error->description.toStdString();
    return !out.error;
}

}  // namespace velmarp::test
