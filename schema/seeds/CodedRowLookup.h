#pragma once
// Whether the coded table (Tabelle) holds a row of that category and code.

#include <QString>

#include "db/Connection.h"

namespace velmarp::schema {

inline bool CodedRowExists(db::Connection& c, const QString& cat, const QString& cod) {
    return !c.query(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = ? AND Cod = ?"), {Value(cat), Value(cod)})
                .isEmpty();
}

}  // namespace velmarp::schema
