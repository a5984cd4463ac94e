#pragma once
// Generation procedures: a 'DX' row of Tabelle (number, name, source types,
// whether it bills services) with, per source type, an optional TipiDocExt
// row of Tipo 'DX' overriding the type's processing settings; a services
// procedure keeps its settings in the row whose Codice is "@SERV@".
// Before a documents run, the shared work table zTEMP_TipiDoc receives for
// this workstation one row per source type with the overrides applied.

#include <QString>
#include <QStringList>
#include <optional>

#include "records/ServicesContext.h"

namespace velmarp::services {

inline const QString ServicesProcedureRow = QStringLiteral("@SERV@");
inline const QString ProcedureCategory = QStringLiteral("DX");

// Flags of an override row.
inline constexpr int ProcedureFlagKeepWarehouses = 1;  // "Non separare per depositi differenti"
inline constexpr int ProcedureFlagCopyNotes = 2;       // "Riporta note documento"

// What a services run reads of its procedure's "@SERV@" row.
struct ServicesProcedureSettings {
    QString targetType;  // str10a
    QString causal;      // str10b
    QString series;      // str10c
};

// The "@SERV@" row of procedure `procedure`; nullopt when there is none.
std::optional<ServicesProcedureSettings> ReadServicesProcedure(db::Connection& connection, const QString& procedure);

// The party type a services run bills ("C" or "F"): the TipoControparte of
// the causal its documents are written with (the procedure's causal, else the
// target type's CodCauMag); "C" when there is no causal or its party type is
// neither "C" nor "F".
QString BilledPartyType(db::Connection& connection, const ServicesProcedureSettings& settings);

// The party type of the documents a documents procedure reads: "F" when the
// causal (CodCauMag) of every source type is of suppliers, else "C".
QString SourcePartyType(db::Connection& connection, const QStringList& sourceTypes);

// The type codes of a quoted list ("'NOTA','FATT'") or of a procedure's
// Memo1 ("NOTA|FATT|"); blanks and empty entries are dropped.
QStringList ParseTypeList(const QString& text);

// Creates zTEMP_TipiDoc from the catalogue when it is missing: 0, or the
// number of the error (shown under "Creazione tabella temporanea [name]";
// retry repeats). Any other table name does nothing and answers 0.
int CreazioneTabellaTemporanea(const ServicesContext& context, const QString& table);

// Rewrites this workstation's rows of zTEMP_TipiDoc for the source types of
// procedure `procedure`: each existing type's row of TipiDoc with the
// procedure's override (when it has one) applied. 0 when done; the error
// number when the work table could not be created (after the message).
// Errors while filling are thrown on to the calling run.
int PreparazioneTipiDocTemp(const ServicesContext& context, const QStringList& sourceTypes, const QString& procedure);

}  // namespace velmarp::services
