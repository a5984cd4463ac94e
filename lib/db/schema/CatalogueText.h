#pragma once
// The text form of the schema catalogue: one small file per table (or group
// of tables), so that adding a table never touches a shared list.
//
//   # a comment
//   table TbClient                      (append "work" for a work table)
//     CodCli    TEXT(16) not null
//     RagSoc    TEXT(60) description "Ragione sociale"
//     Fido      CURRENCY default 0
//     Bloccato  BIT
//     "Partita IVA"  TEXT(11)             (a name with blanks between quotes)
//     IDCli     COUNTER
//     index PrimaryKey primary (CodCli)
//     index RagSoc unique (RagSoc, CodCli)
//   relation RelClientiBanche BancheCli(CodCli) -> TbClient(CodCli) cascade update cascade delete
//   view qry_Clienti
//     SELECT CodCli, RagSoc FROM TbClient
//
// Type words: SHORT, LONG, BIGINT, BYTE, COUNTER (an autoincrement LONG),
// SINGLE, DOUBLE, DECIMAL, CURRENCY, DATE, BIT, TEXT(n), MEMO, GUID, BINARY.
// Defaults: a number, 'text' (quotes doubled), true/false, 'YYYY-MM-DD[ HH:MM:SS]'.
// Indented lines belong to the table or view above them.

#include <QString>
#include <utility>
#include <vector>

#include "core/AppError.h"
#include "db/SchemaModel.h"

namespace velmarp::db {

// A catalogue text that does not parse or does not hold together; the
// message names the file and the line.
class CatalogueTextError : public AppError {
public:
    explicit CatalogueTextError(const QString& message) : AppError(3001, message) {}
};

struct CatalogueSource {
    QString fileName;  // for messages only
    QString text;
};

// Parses every source into one catalogue (version 0) and checks it: unique
// names, relations and indexes naming existing columns, one autoincrement
// column per table at most.
SchemaCatalogue ParseCatalogue(const std::vector<CatalogueSource>& sources);

// Reads every file of a folder (a resource folder works too) whose name ends
// with the suffix, in name order, and parses them together.
SchemaCatalogue LoadCatalogueFolder(const QString& folder, const QString& suffix = ".schema");

}  // namespace velmarp::db
