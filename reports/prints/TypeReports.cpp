/*
 * Reads the print layouts listed for a document type and returns them in numeric order, with a
 * stand-by title where a row has none.
 */
#include "prints/TypeReports.h"

#include <algorithm>

#include "db/Connection.h"
#include "db/RowView.h"

namespace velmarp::reports {

std::vector<TypeReport> ReadTypeReports(db::Connection& connection, const QString& type, const QString& untitled) {
    std::vector<TypeReport> out;
    connection.forEachRow(
        QStringLiteral("SELECT CodSub, str50a, str255 FROM TipiDocExt WHERE Codice = ? AND Tipo = 'REPORT' ORDER BY CodSub"),
        {Value(type)}, [&](const db::RowView& r) {
            bool ok = false;
            const int number = r.value(0).toText().trimmed().toInt(&ok);
            const QString title = r.isNull(1) ? QString() : r.value(1).toText();
            out.push_back({ok ? number : 0, title.trimmed().isEmpty() ? untitled : title,
                           r.isNull(2) ? QString() : r.value(2).toText()});
            return true;
        });
    // The query orders the sub-codes as text, which puts "10" before "2"; sorting by number gives
    // 2, 10. Being stable, it leaves rows with equal numbers, such as several without a number
    // (all 0), in the query's order.
    std::stable_sort(out.begin(), out.end(), [](const TypeReport& a, const TypeReport& b) { return a.number < b.number; });
    return out;
}

}  // namespace velmarp::reports
