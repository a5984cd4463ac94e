#pragma once
// The payroll summary turned into services: the column-to-service mapping
// kept in `Tabelle` 'TSVN', the check pass that logs what would be recorded
// and every error that blocks the import, and the import pass.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>

#include "imports/ImportedServices.h"
#include "imports/PayrollSummary.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

inline const QString kPayrollLogName = QStringLiteral("imp.tesvana.log");
inline const QString kPayrollNote = QStringLiteral("->programma paghe");

// Item column (from 1) → service code.
using PayrollMapping = std::map<int, QString>;

PayrollMapping ReadPayrollMapping(db::Connection& c);
// Maps an item column (from PayrollFirstItemColumn on) to a service code.
void SavePayrollMapping(db::Connection& c, int column, const QString& headerText, const QString& codArt,
                        const QString& userName);

struct PayrollPassResult {
    int errors = 0;     // clients not found or held by several active clients, periods not recognised, damaged lines
    int services = 0;   // services recorded (import) or that would be (check)
    int skipped = 0;    // already recorded by an earlier import
};

class PayrollImport {
public:
    PayrollImport(const ServicesContext& context, const PayrollFile& file, PayrollMapping mapping, int year);

    // The log's head and the lists of columns imported and not imported.
    QStringList logHead(const QDateTime& when) const;
    // Walks the file without writing; its lines go to `log`.
    PayrollPassResult check(QStringList& log) const;
    // Records the services in one transaction under the import's lock, leaving
    // out those recorded by an earlier import; errors roll it all back and
    // reach the caller. A file that meets errors now (the registries changed
    // since the check) records nothing: only its errors are counted.
    PayrollPassResult import(QStringList& log) const;

private:
    PayrollPassResult walk(bool importing, QStringList& log, std::vector<NewService>* out) const;

    const ServicesContext& context_;
    const PayrollFile& file_;
    PayrollMapping mapping_;
    int year_;
};

// Writes the log anew, lines ending with CR LF; throws FileError.
void WritePayrollLog(const QString& path, const QStringList& lines);

}  // namespace velmarp::services
