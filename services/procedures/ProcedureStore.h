#pragma once
// Reading and writing generation procedures as the procedure editor and the
// billing-run window do: the 'DX' row of Tabelle and its override rows of
// TipiDocExt. Every write is one operation (one transaction, failures shown
// through MngError after the rollback) and answers whether it committed.

#include <QString>
#include <QStringList>
#include <optional>

namespace velmarp::db {
class Connection;
}

namespace velmarp::services {

struct GenerationProcedure {
    int code = 0;  // 0: not stored yet
    QString name;
    bool billsServices = false;  // "Genera da servizi"
    QStringList sourceTypes;     // in list order; empty for a services procedure
};

// What a procedure does with the documents of one source type (or, for
// "@SERV@", what a services run makes), under the editor's field names.
struct ProcedureTypeOptions {
    QString newDocTipo;   // str10a
    QString newDocCau;    // str10b
    QString newDocSerie;  // str10c
    QString movMagCau;    // str10d
    QString newDocDes;    // str255
    bool richiediEvasione = false;  // flg1
    QString regIvaTipo;   // str1a
    QString regIvaSerie;  // str1b
    int flags = 0;        // ProcedureFlagKeepWarehouses | ProcedureFlagCopyNotes
};

// The procedure `code`; nullopt when there is no such 'DX' row.
std::optional<GenerationProcedure> LoadGenerationProcedure(db::Connection& connection, int code);

// The stored override row of `type` under procedure `code`; nullopt without one.
std::optional<ProcedureTypeOptions> ReadTypeOverrides(db::Connection& connection, int code, const QString& type);
// The type's own settings: its TipiDoc row, with the VAT register type and
// series of the type it generates and no flags; nullopt when the type does
// not exist.
std::optional<ProcedureTypeOptions> ReadTypeDefaults(db::Connection& connection, const QString& type);
// What the editor shows for a type: its overrides, else its defaults.
std::optional<ProcedureTypeOptions> ReadTypeOptions(db::Connection& connection, int code, const QString& type);

// Writes the override row of `type` under procedure `code` (adding it when
// missing), stamped with the user.
bool SaveTypeOverrides(db::Connection& connection, const QString& userName, int code, const QString& type,
                       const ProcedureTypeOptions& options);
// Deletes the override row of `type` under procedure `code`, so the type's
// own settings apply again.
bool RestoreTypeDefaults(db::Connection& connection, int code, const QString& type);

// Writes the procedure whole. A new one (code 0) takes the next free number
// inside the same transaction, skipping a number another workstation takes
// meanwhile, and drops any override rows left under that number. Answers the
// stored code, 0 when nothing was written.
int SaveGenerationProcedure(db::Connection& connection, const QString& userName, const GenerationProcedure& procedure);

// Deletes the procedure's 'DX' row and all its override rows in one
// transaction; true when committed.
bool DeleteGenerationProcedure(db::Connection& connection, int code);

}  // namespace velmarp::services
