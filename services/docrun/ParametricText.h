#pragma once
// Fills a template with fields of a record: every "{Field}" becomes the
// field's value as Italian text (dates dd/MM/yyyy, decimal comma), trimmed;
// a placeholder naming no field becomes an empty text; a "{" without "}"
// and everything after it stay as written.

#include <QString>

namespace velmarp::db {
class Recordset;
}

namespace velmarp::services {

QString ElaboraStringaParametrica(const QString& text, const db::Recordset& record);

}  // namespace velmarp::services
