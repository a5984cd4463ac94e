/*
 * Prints the clients' open instalments: after the output dialog, ChooseOpenInstalments refills the
 * workstation's rows in the work table, and the report then receives the same IDPC as a formula.
 * The rows must be in place before StampaReport runs.
 */
#include "prints/OpenInstalmentsPrint.h"

#include "call/cReport.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/WorkTables.h"
#include "engine/FormulaLiteral.h"
#include "lookup/ReportFileLookup.h"

namespace velmarp::reports {

namespace {
const QString kSelection = QStringLiteral("zTEMP_ScadPrtSel");
}

int ChooseOpenInstalments(db::Connection& c, const QString& idpc) {
    // Clearing first keeps an earlier choice of this workstation from mixing with the new one.
    db::ClearWorkRows(c, kSelection, idpc);
    // The one parameter is the workstation, repeated on each row: two open instalments 12 and 15
    // for PC1 insert (PC1, 12) and (PC1, 15) and answer 2. IDRata ends the order to settle ties.
    return int(c.execute(QStringLiteral("INSERT INTO %1 (IDPC, IDRata) SELECT ?, IDRata FROM _Scad_View WHERE TipoAnag = 'C' "
                                        "AND Saldata = %2 ORDER BY DtScad, DocData, DocNr, IDRata")
                             .arg(kSelection, c.dialect().boolLiteral(false)),
                         {Value(idpc)}));
}

bool StampaScadenziario(const PrintContext& context, int kind) {
    if (!context.connection || !context.report) return false;
    cReport& report = *context.report;
    StatusCleared guard{context};
    report.Init();
    report.Title = QStringLiteral("Stampa scadenziario");
    // Any kind other than 0 or 1 has no file, so nothing is printed.
    const QString file = kind == 0 ? QStringLiteral("scadenze.codice.tot.rpt")
                         : kind == 1 ? QStringLiteral("scadenze.codice.rpt")
                                     : QString();
    const QString path = file.isEmpty() ? QString() : FindReportFile(context.reportsPath, context.customCode, file, false);
    if (!report.GetReportOutput()) return false;
    context.status(QStringLiteral("Stampa in corso..."));
    db::Connection& c = *context.connection;
    if (!db::RunOperation(c, report.Title, [&] { ChooseOpenInstalments(c, context.idpc); })) return false;
    if (context.keepPrinter) context.keepPrinter(report.DefaultPrinter, report.DefaultCopies);
    if (path.isEmpty()) return false;
    short destination = DestinationNone;
    return report.StampaReport(path, QString(),
                               QStringList{FormulaAssignment(QStringLiteral("IDPC"), Value(context.idpc))}, destination,
                               0) == 0;
}

}  // namespace velmarp::reports
