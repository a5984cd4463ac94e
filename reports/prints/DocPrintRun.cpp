/*
 * Prints the selected documents in one of two ways. Either the headers are queried and handed one
 * at a time to context.docPrint with the same layout, or the workstation's lines are filled by
 * FillDocList and one report runs over them. Both ways return false at once without a connection
 * or report object, set up the shared cReport and go on only when its output dialog is confirmed,
 * so nothing is queried or filled before that. The status text set along the way is cleared on
 * return.
 */
#include "prints/DocPrintRun.h"

#include <algorithm>

#include "call/cReport.h"
#include "core/Prompt.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "engine/FormulaLiteral.h"
#include "forms/FormHooks.h"
#include "lookup/ReportFileLookup.h"
#include "prints/DocListFill.h"

namespace velmarp::reports {

namespace {

const QString kTitle = QStringLiteral("Stampa documenti");

}  // namespace

bool PrintSelectedDocuments(const PrintContext& context, const DocSelection& selection, const QString& layout) {
    if (!context.connection || !context.report) return false;
    cReport& report = *context.report;
    StatusCleared guard{context};
    report.Init();
    report.Title = kTitle;
    report.AllowPDF = false;
    report.AllowEMAIL = false;
    if (!report.GetReportOutput()) return false;
    db::Connection& c = *context.connection;
    const db::Dialect& d = c.dialect();
    // The three parts go in through a single arg call, so a "%3" inside a filter value stays text;
    // chained calls would replace it with the order. The condition reads the aliases h, a and t,
    // which DocSelectionFrom defines.
    const db::Recordset documents =
        c.query(QStringLiteral("SELECT h.Esercizio, h.Numero, h.TipoDoc, h.SerieDoc, h.NumDoc FROM %1 WHERE %2 "
                               "ORDER BY %3")
                    .arg(DocSelectionFrom(), DocSelectionCondition(selection, d), DocSelectionOrder(selection, d)));
    if (documents.isEmpty()) {
        ShowMessage(QStringLiteral("Nessun documento da stampare nella selezione corrente!"), kTitle);
        return false;
    }
    if (layout.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Nessun report associato al tipo di documento corrente. Verificare l'esistenza "
                                   "del report nella procedura 'Tipi documento'."),
                    kTitle);
        return false;
    }
    // The office's own copy of the layout wins; a company without one prints the shipped layout.
    const QString path = FindReportFile(context.reportsPath, context.customCode, layout.trimmed(), false);
    if (path.isEmpty()) return false;
    // The copies confirmed in the output dialog print, and the session keeps them.
    const short copies = std::max<short>(1, report.DefaultCopies);
    if (context.keepPrinter) context.keepPrinter(report.DefaultPrinter, copies);
    const short destination = report.Destination;
    const bool batch = destination == DestinationPreview;
    if (batch) report.BeginPreviewBatch();
    bool printed = false;
    db::Recordset rows = documents;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        context.status(QStringLiteral("Stampa documento %1 %2%3 in corso...")
                           .arg(rows.value(QStringLiteral("TipoDoc")).toText(),
                                rows.value(QStringLiteral("SerieDoc")).toText(),
                                rows.value(QStringLiteral("NumDoc")).toText()));
        // Only 0 means printed. Without a docPrint function each document counts as failed with -1
        // and the question below is asked; yes moves on to the next document, no ends the loop.
        const long result = context.docPrint
                                ? context.docPrint(int(rows.integer(QStringLiteral("Esercizio"))),
                                                   rows.integer(QStringLiteral("Numero")), path, destination,
                                                   copies)
                                : -1;
        if (result == 0) {
            printed = true;
            continue;
        }
        if (!AskYesNo(QStringLiteral("Errore durante la stampa. Proseguire con la procedura?"), kTitle,
                      PromptIcon::Warning))
            break;
    }
    // The loop is left by break and not by return, so that a preview batch is closed here also
    // when the user stops after an error.
    if (batch) report.EndPreviewBatch();
    // One printed document is enough for true: if the second of three fails and the user stops
    // there, the result is still true.
    return printed;
}

bool PrintDocumentList(const PrintContext& context, int printType, const DocSelection& selection,
                       const QString& userTitle, const QString& typeDescription, QObject* window) {
    if (!context.connection || !context.report) return false;
    cReport& report = *context.report;
    StatusCleared guard{context};
    std::optional<DocListType> list = DocListTypeOf(printType);
    int listType = printType;
    if (printType > 900) {
        QVariant reply;
        // The extension answers through `reply`: field 0 is 0 when it has done the work itself,
        // field 1 is the layout file, field 2 the title and field 4 the list type to fill. A reply
        // of (1, "x.rpt", "Elenco", "", 2) fills the lines as the detail list but prints them with
        // x.rpt under its own title.
        const int answer = forms::RaiseHook(
            {QStringLiteral("PRTDOCEXEC"), QVariant::fromValue<QObject*>(window), printType}, &reply);
        if (answer != 0) return false;
        const QVariantList fields = reply.toList();
        if (fields.isEmpty() || fields.value(0).toInt() == 0) return false;  // the component did the work
        listType = fields.value(4).toInt();
        list = DocListTypeOf(listType);
        if (!list) {
            ShowMessage(QStringLiteral("L'opzione di stampa scelta non indica un elenco da stampare (tipo %1).")
                            .arg(fields.value(4).toString()),
                        kTitle, PromptIcon::Warning);
            return false;
        }
        list->file = fields.value(1).toString();
        list->title = fields.value(2).toString();
    }
    if (!list) return false;
    report.Init();
    report.Title = QStringLiteral("Stampa ") + list->title;
    if (!report.GetReportOutput()) return false;
    context.status(QStringLiteral("Elaborazione stampa in corso..."));
    const QString path = FindReportFile(context.reportsPath, context.customCode, list->file, false);
    db::Connection& c = *context.connection;
    // FillDocList needs one transaction around it and throws on a database error; a false result
    // stops here, before the report is run.
    const bool filled = db::RunOperation(c, kTitle, [&] {
        FillDocList(c, context.idpc, listType, selection, context.currencyFormat);
    });
    if (!filled || path.isEmpty()) return false;
    context.status(QStringLiteral("Stampa in corso..."));
    // Set before the formulas are built, because the Title formula reads report.Title; a blank
    // user title leaves "Stampa " plus the list's title.
    if (!userTitle.trimmed().isEmpty()) report.Title = userTitle.trimmed();
    report.ReportFormulas = QStringList{
        FormulaAssignment(QStringLiteral("IDPC"), Value(context.idpc)),
        FormulaAssignment(QStringLiteral("Title"), Value(report.Title)),
        FormulaAssignment(QStringLiteral("DataSelection"), Value(DocListDataSelection(typeDescription, selection)))};
    short destination = DestinationNone;
    return report.StampaReport(path, QString(), std::nullopt, destination, 0) == 0;
}

}  // namespace velmarp::reports
