#pragma once
// What the company upgrade does to the catalogue's views, its relations and
// the work tables of a company database, inside the upgrade's transaction.

#include <QString>
#include <QStringList>
#include <vector>

#include "db/Connection.h"
#include "db/SchemaModel.h"

namespace velmarp::updater {

// Drops the catalogue's views the database holds, those reading others first
// (never CASCADE: a company's own view reading one stops the upgrade). They
// are created again from the catalogue, so a changed view is replaced.
// The company's own views stay.
void DropCatalogueViews(db::Connection& company, const db::SchemaCatalogue& catalogue);

// Drops every table whose name begins with "zTEMP_" (work tables hold no
// lasting data; the catalogue's are created again where they live in the file).
void DropWorkTables(db::Connection& company);

struct BrokenRelation {
    QString name;
    int64_t rows = 0;  // rows of the referring table without their related row
};
// The catalogue's relations the database lacks that its rows would break.
std::vector<BrokenRelation> RelationsBrokenByRows(db::Connection& company, const db::SchemaCatalogue& catalogue);

}  // namespace velmarp::updater
