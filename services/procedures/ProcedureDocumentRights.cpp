/*
 * Turns a procedure code into the list of document types its run touches and hands that list to
 * the document-rights check, so the stored settings decide which rights a run needs.
 */
#include "procedures/ProcedureDocumentRights.h"

#include "procedures/GenerationProcedures.h"
#include "procedures/ProcedureStore.h"
#include "records/DocumentRights.h"

namespace velmarp::services {

QStringList ProcedureDocumentTypes(db::Connection& connection, int code) {
    const std::optional<GenerationProcedure> procedure = LoadGenerationProcedure(connection, code);
    if (!procedure) return {};
    QStringList types;
    const auto add = [&types](const QString& type) {
        if (!type.trimmed().isEmpty() && !types.contains(type.trimmed(), Qt::CaseInsensitive)) types << type.trimmed();
    };
    if (procedure->billsServices) {
        if (const auto settings = ReadServicesProcedure(connection, QString::number(code))) add(settings->targetType);
        return types;
    }
    for (const QString& source : procedure->sourceTypes) {
        add(source);
        // ReadTypeOptions falls back on the type's own defaults, so a source without an override
        // row still adds what it makes: NOTA generating FATT adds both.
        if (const auto options = ReadTypeOptions(connection, code, source)) add(options->newDocTipo);
    }
    return types;
}

bool CheckMayWriteProcedureDocuments(db::Connection& connection, int code, const QString& title) {
    return documents::CheckMayWriteDocumentTypes(ProcedureDocumentTypes(connection, code), title);
}

}  // namespace velmarp::services
