/*
 * Takes a statistic from the window's filter to a printed report or an on-screen view. The kind is
 * settled first, from the built-in list or from an extension's reply, and fixes the template,
 * title and subtitle. After the output dialog the rows are computed inside one database operation
 * under the workstation's IDPC, and the view's query and the report both find them by that same
 * key. Computing must therefore come before showing or printing.
 */
#include "prints/StatRun.h"

#include "call/cReport.h"
#include "core/Prompt.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "engine/FormulaLiteral.h"
#include "forms/FormHooks.h"
#include "lookup/ReportFileLookup.h"

namespace velmarp::reports {

QStringList StatFormulas(const QString& idpc, const QString& title, const QString& typeDescription,
                         const StatFilter& filter, const QString& contributionPercent, const QString& subtitle) {
    // The type's description leads only when a document type is filtered on: with "Fatture" the
    // text starts "Fatture - ", otherwise it is the filter's description alone.
    const QString selection =
        (filter.tipoDoc.trimmed().isEmpty() ? QString() : typeDescription + QStringLiteral(" - ")) +
        StatSelectionDescription(filter);
    QStringList formulas{FormulaAssignment(QStringLiteral("IDPC"), Value(idpc)),
                         FormulaAssignment(QStringLiteral("Title"), Value(title)),
                         FormulaAssignment(QStringLiteral("DataSelection"), Value(selection))};
    // Code 5 counts only among the statistics; the same code under commissions gets no such line.
    // A percent text of "4" gives "Di cui 4%".
    if (filter.mode == StatMode::Statistics && filter.code == 5)
        formulas << FormulaAssignment(QStringLiteral("ContributoDes"),
                                      Value(QStringLiteral("Di cui ") + contributionPercent + QStringLiteral("%")));
    if (!subtitle.isEmpty()) formulas << FormulaAssignment(QStringLiteral("subTitle"), Value(subtitle));
    return formulas;
}

QString MarginViewSql(const db::Dialect& d, const QString& idpc) {
    const QString dash = QStringLiteral("' - '");
    // All four texts go in through one arg() call, so a percent sign inside an inserted text, as
    // in "Margine%", is not taken for another place marker. Chained calls would scan the inserted
    // texts again.
    return QStringLiteral("SELECT Articolo AS Servizio, Descrizione, %1 AS Gruppo, %2 AS Linea, UM, QtaArrotondata AS Quantita, "
                          "Valore AS ValoreVenduto, ValoreRif AS CostoVenduto, Margine, PctMargine AS %3 "
                          "FROM zTEMP_Statistiche WHERE IDPC = %4 ORDER BY ID")
        .arg(d.concat({QStringLiteral("Gruppo"), dash, QStringLiteral("DesGruppo")}),
             d.concat({QStringLiteral("Linea"), dash, QStringLiteral("DesLinea")}), d.identifier(QStringLiteral("Margine%")),
             d.textLiteral(idpc));
}

bool RunStatistic(const PrintContext& context, StatFilter filter, const QString& typeDescription, int extensionItem,
                  QObject* window) {
    if (!context.connection || !context.report) return false;
    const bool statistics = filter.mode == StatMode::Statistics;
    const QString title = statistics ? QStringLiteral("Stampa statistiche") : QStringLiteral("Stampa provvigioni");
    std::optional<StatKind> kind;
    int outputOption = 0;  // 3: the result shown in a view, not printed
    if (extensionItem != 0) {
        QVariant reply;
        const int answer = forms::RaiseHook(
            {QStringLiteral("STATEXEC"), QVariant::fromValue<QObject*>(window), extensionItem}, &reply);
        const QVariantList fields = reply.toList();
        // The extension must answer 0 and put a non-zero value in field 0; an empty reply counts
        // as a refusal and ends the run silently.
        if (answer != 0 || fields.isEmpty() || fields.value(0).toInt() == 0) return false;
        // The filter is a copy, so the code from the reply steers the computation and the formulas
        // of this run without touching the caller's.
        filter.code = fields.value(4).toInt();
        kind = StatKindOf(filter.mode, filter.code, filter.partyType);
        if (!kind) {
            ShowMessage(QStringLiteral("La statistica scelta non indica un raggruppamento noto (codice %1).")
                            .arg(filter.code),
                        title, PromptIcon::Warning);
            return false;
        }
        kind->subtitle = fields.value(5).toString();
        outputOption = fields.value(3).toInt();
    } else {
        kind = StatKindOf(filter.mode, filter.code, filter.partyType);
    }
    if (!kind) return false;
    StatusCleared guard{context};
    cReport& report = *context.report;
    report.Init();
    report.Title = title;
    if (!report.GetReportOutput()) return false;
    context.status(QStringLiteral("Attendere: elaborazione in corso..."));
    db::Connection& c = *context.connection;
    QString percent;
    const bool filled = db::RunOperation(c, QStringLiteral("Visualizza/stampa statistiche"), [&] {
        FillStatistic(c, context.idpc, filter, context.currencyFormat);
        // Read within the same operation as the rows and kept outside the lambda, because the
        // formulas are built after the operation has ended.
        percent = ContributionServiceOf(c).percentText;
    });
    if (!filled) return false;
    if (outputOption == 3) {
        // Only the margins of the services have a view.
        if (!statistics || filter.code != 6 || !context.showView) return false;
        context.showView(MarginViewSql(c.dialect(), context.idpc), kind->title.isEmpty() ? title : kind->title);
        return true;
    }
    context.status(QStringLiteral("Attendere: elaborazione report in corso..."));
    // Must precede the formulas, which take their "Title" from report.Title; a kind without a
    // title keeps the general one.
    if (!kind->title.isEmpty()) report.Title = kind->title;
    const QStringList formulas =
        StatFormulas(context.idpc, report.Title, typeDescription, filter, percent, kind->subtitle);
    const QString path = FindReportFile(context.reportsPath, context.customCode, kind->file, false);
    if (path.isEmpty()) return false;
    short destination = DestinationNone;
    return report.StampaReport(path, QString(), formulas, destination, 0) == 0;
}

}  // namespace velmarp::reports
