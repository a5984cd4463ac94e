/*
 * Reads the payment types straight from Tabelle and joins each code and description into one text,
 * such as "01: Contanti".
 */
#include "tables/PaymentTypes.h"

#include "db/Connection.h"
#include "db/TypedValue.h"

namespace velmarp {

QStringList CaricaTipiPagamento(db::Connection& company) {
    QStringList items;
    // Desc is a reserved word in SQL, so the column name goes through the dialect's identifier
    // quoting.
    company.forEachRow(QStringLiteral("SELECT Cod, %1 FROM Tabelle WHERE Cat = 'TP' ORDER BY Cod")
                           .arg(company.dialect().identifier(QStringLiteral("Desc"))),
                       {}, [&](const db::RowView& r) {
                           items << r.value(0).toText() + QStringLiteral(": ") + db::TextOf(r.value(1));
                           return true;
                       });
    return items;
}

}  // namespace velmarp
