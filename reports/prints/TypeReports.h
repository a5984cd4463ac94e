#pragma once
// The layouts a document type lists for printing: its 'REPORT' rows of
// TipiDocExt, in the order of the number their sub-code holds (a text: "",
// "2", "10"), each with its title and layout file.

#include <QString>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

struct TypeReport {
    int number = 0;  // the sub-code's number, 0 when it holds none
    QString title;   // `untitled` when the row has none
    QString file;
};

std::vector<TypeReport> ReadTypeReports(db::Connection& connection, const QString& type,
                                        const QString& untitled = QStringLiteral("<report non definito>"));

}  // namespace velmarp::reports
