/*
 * Builds the SELECT texts of the schedule and reminders pages, together with the options QueryRows
 * reads them by, and turns the ticks on those rows into conditions, identifiers, totals and saved
 * selections. ListDocumentsNotToRemind has to fill the closed-documents table for the workstation
 * before a reminders statement runs, because that statement excludes what the table lists. Work
 * tables are shared between workstations: rows carry the workstation in IDPC, and each routine
 * clears or reads just its own. Statements that wrap a page's SELECT name it q.
 */
#include "schedule/ScheduleRows.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/OperationRunner.h"
#include "db/StoredForms.h"
#include "db/TableInserter.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"

namespace velmarp::collections {

namespace {

// totalsOf reads these sums by position, so their order must stay that of the ScheduleTotals
// fields.
const QStringList kTotals{QStringLiteral("SUM(q.totale)"), QStringLiteral("SUM(q.pagato)"), QStringLiteral("SUM(q.residuo)")};

ScheduleTotals totalsOf(const std::function<Value(int)>& sum) {
    return {db::MoneyOf(sum(0)), db::MoneyOf(sum(1)), db::MoneyOf(sum(2))};
}

// The days past the due date and their mark, at `today`, of the rows "v" (DtScad, Saldata).
std::pair<QString, QString> overdueColumns(const db::Dialect& d, const QDate& today) {
    // Not overdue: settled, without a due date, or due today or later.
    const QString onTime = QStringLiteral("v.Saldata = %1 OR v.DtScad IS NULL OR v.DtScad >= %2")
                               .arg(d.boolLiteral(true), d.dateLiteral(today));
    // The settled and missing-date cases are decided first, so the day count is computed only for
    // rows with a past due date.
    const QString days = d.caseWhen(onTime, QStringLiteral("0"), d.daysTo(QStringLiteral("v.DtScad"), today));
    // -1 marks 1 to 30 days late, -2 anything later. With today 31 March, a due date of 1 March is
    // 30 days late and gets -1, while the last day of February gets -2. MarcaScaduta holds the
    // same limits and must change with this.
    const QString mark = QStringLiteral("CASE WHEN %1 THEN 0 WHEN %2 THEN -1 ELSE -2 END")
                             .arg(onTime, d.daysBetween(QStringLiteral("v.DtScad"), today.addDays(-30), today.addDays(-1)));
    return {days, mark};
}

// Amounts read as money, dates and flags as such on both engines.
QueryRowsOptions readOptions(const std::vector<const char*>& amounts, const std::vector<const char*>& dates,
                             const std::vector<const char*>& flags) {
    QueryRowsOptions options;
    // Rows due on the same day are ordered by document date, then by document number.
    options.defaultOrder = {QStringLiteral("DtScad"), QStringLiteral("DocData"), QStringLiteral("DocNr")};
    for (const char* amount : amounts) options.fieldTypes[QString::fromLatin1(amount)] = db::adCurrency;
    for (const char* date : dates) options.fieldTypes[QString::fromLatin1(date)] = db::adDate;
    for (const char* flag : flags) options.fieldTypes[QString::fromLatin1(flag)] = db::adBoolean;
    return options;
}

}  // namespace

// The counterpart in code of the ggscad column: due 1 March and read on 31 March gives 30. A due
// date of today still gives 0.
int GiorniScaduti(const QDate& due, bool settled, const QDate& today) {
    if (settled || !due.isValid() || due >= today) return 0;
    return int(due.daysTo(today));
}

// 30 days give -1 and 31 give -2, as in overdueColumns.
int MarcaScaduta(int days) { return days <= 0 ? 0 : days <= 30 ? -1 : -2; }

QString ScheduleSelect(const db::Dialect& d, const ScheduleFilter& filter, const QDate& today) {
    // Only the first letter counts, in upper case. This condition is present whatever the filter
    // holds, so the WHERE below is never left empty.
    QStringList where{QStringLiteral("v.TipoAnag = ") + d.textLiteral(filter.tipoAnag.left(1).toUpper())};
    if (!filter.codice.isEmpty()) where << QStringLiteral("v.CodAnag = ") + d.textLiteral(filter.codice);
    // The bound is the last moment of the day, so a due date stored with a time on that day is
    // still included.
    if (filter.dueBy.isValid())
        where << QStringLiteral("v.DtScad <= ") + d.dateTimeLiteral(db::LastMomentOfDay(filter.dueBy));
    if (!filter.includeSettled) where << QStringLiteral("v.Saldata = ") + d.boolLiteral(false);
    const auto [days, mark] = overdueColumns(d, today);
    // The mark fills %1 and the days %2, the reverse of the order overdueColumns returns them in.
    // The conditions are appended after the substitution, so a percent sign in a party code is not
    // taken for a placeholder.
    return QStringLiteral(
               "SELECT v.IDScad, v.IDRata, v.TipoAnag, %1 AS scaduta, v.CodAnag, v.Denominazione, v.Stato, "
               "v.documento, v.Rata, v.Rate, v.CodPag, v.TipoPag, v.DtScad AS dtscad, v.totale, v.pagato, v.dtpag, "
               "v.Saldata AS saldata, v.residuo, v.valuta, %2 AS ggscad, v.codagente, v.sospesa, v.dtsollecito, "
               "v.bancaappoggio, v.docesercizio, v.docnumreg, v.DocData, v.DocNr FROM _Scad_View v WHERE ")
               .arg(mark, days) +
           where.join(QStringLiteral(" AND "));
}

QueryRowsOptions ScheduleReadOptions() {
    QueryRowsOptions options =
        readOptions({"totale", "pagato", "residuo"}, {"dtscad", "dtpag", "dtsollecito", "DocData"}, {"saldata", "sospesa"});
    // ScheduleTotalsOf(rows) later picks these up by index from the aggregate values.
    options.aggregates = kTotals;
    return options;
}

namespace {

// The reminders page's statement; its due dates bounded as the day they fall
// on when `wholeRead`, a bound no index serves.
QString remindersSelect(const db::Dialect& d, const ReminderFilter& filter, const QDate& today,
                        const QString& workstation, bool wholeRead) {
    // More days than the calendar reaches back bound the due dates at its first day: none is that late.
    const QDate firstDay(1, 1, 1);
    // A missing or negative number of days counts as 0, which lists everything due before today.
    // With 10 days and today 31 March the bound is "before 21 March": a due date of 20 March is
    // listed, one of 21 March is not.
    const long long back = std::max(0LL, filter.days.value_or(0));
    const QString due = wholeRead ? d.dateOnly(QStringLiteral("v.DtScad")) : QStringLiteral("v.DtScad");
    QStringList where{due + QStringLiteral(" < ") +
                      d.dateLiteral(back > firstDay.daysTo(today) ? firstDay : today.addDays(-back))};
    if (!filter.codCli.isEmpty()) where << QStringLiteral("v.CodAnag = ") + d.textLiteral(filter.codCli);
    // A set read once, which each row is looked up in.
    where << QStringLiteral("(v.docesercizio, COALESCE(v.docnumreg, 0)) NOT IN (SELECT z.Esercizio, z.NumReg FROM %1 z "
                            "WHERE z.IDPC = %2)")
                 .arg(kClosedDocumentsTable, d.textLiteral(workstation));
    // A value in the filter ticks or unticks all rows alike. Without one, rows start ticked except
    // the suspended ones; a NULL sospesa falls to the ELSE and is ticked.
    const QString ticked =
        filter.ticked ? d.boolLiteral(*filter.ticked)
                      : d.caseWhen(QStringLiteral("v.sospesa = ") + d.boolLiteral(true), d.boolLiteral(false),
                                   d.boolLiteral(true));
    const auto [days, mark] = overdueColumns(d, today);
    // A reminder counter of 0 is turned into NULL, so "never reminded" reads as empty rather than
    // as a number.
    return QStringLiteral(
               "SELECT v.IDScad, v.IDRata, v.TipoAnag, %1 AS selected, %2 AS scaduta, v.CodAnag, v.Denominazione, "
               "v.Stato, v.email, v.documento, CASE WHEN v.sollecito <> 0 THEN v.sollecito END AS sollecito, "
               "v.dtsollecito, v.DtScad AS dtscad, %3 AS ggscad, v.valuta, v.totale, v.sospesa, v.docesercizio, "
               "v.docnumreg, v.DocData, v.DocNr FROM _Scad_DaSollecitare v WHERE ")
               .arg(ticked, mark, days) +
           where.join(QStringLiteral(" AND "));
}

}  // namespace

// Clearing and filling form one operation. Without the clearing, a document closed at an earlier
// run and reopened since would stay hidden from the reminders.
bool ListDocumentsNotToRemind(const documents::DocumentContext& context) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, QStringLiteral("Gestione solleciti"), [&] {
        db::ClearWorkRows(c, kClosedDocumentsTable, context.workstation);
        // The workstation written in the statement: without a parameter the
        // server plans it once for the session, and its views take long to plan.
        c.execute(QStringLiteral("INSERT INTO %1 (IDPC, Esercizio, NumReg) SELECT %2, Esercizio, NumReg "
                                 "FROM _Scad_DocChiusi")
                      .arg(kClosedDocumentsTable, c.dialect().textLiteral(context.workstation)));
    });
}

QString RemindersSelect(const db::Dialect& d, const ReminderFilter& filter, const QDate& today,
                        const QString& workstation) {
    // The due-date column is left bare here, so that an index on it can serve the pages.
    return remindersSelect(d, filter, today, workstation, false);
}

// The count and the pages must accept the same rows. They do, because the bound is a whole day: a
// due date of 20 March at 15:00 comes before 21 March with or without its time.
QueryRowsOptions RemindersReadOptions(const db::Dialect& d, const ReminderFilter& filter, const QDate& today,
                                      const QString& workstation) {
    QueryRowsOptions options = readOptions({"totale"}, {"dtscad", "dtsollecito", "DocData"}, {"selected", "sospesa"});
    // Most of an office's instalments to remind are long overdue: they are
    // counted reading the rows whole, while the pages follow the due dates'
    // index from the earliest.
    options.countSelect = remindersSelect(d, filter, today, workstation, true);
    // TickedCondition reads the kept values of this column, so the name must be the same in both
    // places.
    options.keptColumns = {QStringLiteral("selected")};
    return options;
}

// Starts from the tick the statement computes and corrects it by the kept values. With instalment
// 9 unticked and 7 ticked, the result is ((selected = true AND IDRata NOT IN (9)) OR IDRata IN
// (7)). An empty list adds no clause, since IN () is not valid SQL.
QString TickedCondition(const QueryRows& rows) {
    const db::Dialect& d = rows.connectionDialect();
    QStringList on, off;
    // The rows' one key is the instalment's IDRata.
    for (const auto& [id, ticked] : rows.keptValues(QStringLiteral("selected")))
        (ticked.toBool() ? on : off) << d.integerLiteral(id.toLongLong());
    const QString id = rows.columnExpression(QStringLiteral("IDRata"));
    QString condition = rows.columnExpression(QStringLiteral("selected")) + QStringLiteral(" = ") + d.boolLiteral(true);
    if (!off.isEmpty())
        condition = QStringLiteral("(%1 AND %2 NOT IN (%3))").arg(condition, id, off.join(QStringLiteral(", ")));
    if (!on.isEmpty()) condition = QStringLiteral("(%1 OR %2 IN (%3))").arg(condition, id, on.join(QStringLiteral(", ")));
    return condition;
}

std::vector<long long> TickedInstalments(db::Connection& c, QueryRows& rows) {
    std::vector<long long> ids;
    // Without rows the range below would end at -1.
    if (rows.dataRowCount() == 0) return ids;
    // The identifiers come back in the order of the rows on the page, unlike SelectionOf, which
    // sorts them by IDRata.
    c.forEachRow(QStringLiteral("SELECT q.IDRata FROM (%1) q WHERE %2 ORDER BY q.row_position")
                     .arg(rows.rangeSelect(0, rows.dataRowCount() - 1), TickedCondition(rows)),
                 {}, [&](const db::RowView& r) {
                     ids.push_back(r.value(0).toInt());
                     return true;
                 });
    return ids;
}

ScheduleTotals ScheduleTotalsOf(db::Connection& c, const QString& select, const QString& condition) {
    QString sql = QStringLiteral("SELECT %1 FROM (%2) q").arg(kTotals.join(QStringLiteral(", ")), select);
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    ScheduleTotals totals;
    c.forEachRow(sql, {}, [&](const db::RowView& r) {
        totals = totalsOf([&](int i) { return r.value(i); });
        // Sums without a GROUP BY give exactly one row, so reading stops after it.
        return false;
    });
    return totals;
}

ScheduleTotals ScheduleTotalsOf(const QueryRows& rows) {
    const std::vector<Value>& sums = rows.aggregateValues();
    // An index beyond the aggregates present gives an empty Value instead of reading past the end
    // of the vector.
    return totalsOf([&](int i) { return size_t(i) < sums.size() ? sums[size_t(i)] : Value(); });
}

bool SaveSelection(const documents::DocumentContext& context, const QString& table, const std::vector<long long>& ids) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, QStringLiteral("Salvataggio selezione"), [&] {
        // Clearing first makes the new list replace the old one; an empty list therefore leaves
        // the workstation with no selection.
        db::ClearWorkRows(c, table, context.workstation);
        // Written many to a statement: a long selection costs few round trips.
        db::TableInserter rows(c, table, {QStringLiteral("IDPC"), QStringLiteral("IDRata")});
        for (long long id : ids) rows.add({Value(context.workstation), Value(id)});
        // Rows still waiting in the inserter are written here; without this call the end of the
        // list could be lost.
        rows.flush();
    });
}

// Saves straight from a statement, so the identifiers never travel to the program and back. The
// select and the condition must carry their values as literals, because the workstation is the
// only parameter passed.
bool SaveSelection(const documents::DocumentContext& context, const QString& table, const QString& select,
                   const QString& condition) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, QStringLiteral("Salvataggio selezione"), [&] {
        db::ClearWorkRows(c, table, context.workstation);
        QString insert = QStringLiteral("INSERT INTO %1 (IDPC, IDRata) SELECT ?, q.IDRata FROM (%2) q").arg(table, select);
        if (!condition.isEmpty()) insert += QStringLiteral(" WHERE ") + condition;
        c.execute(insert, {Value(context.workstation)});
    });
}

// Reads back what either SaveSelection stored for this workstation. The order is by identifier;
// the order in which the rows were saved is not kept.
std::vector<long long> SelectionOf(const documents::DocumentContext& context, const QString& table) {
    std::vector<long long> ids;
    context.connection.forEachRow(QStringLiteral("SELECT IDRata FROM %1 WHERE IDPC = ? ORDER BY IDRata").arg(table),
                                  {Value(context.workstation)}, [&](const db::RowView& r) {
                                      ids.push_back(r.value(0).toInt());
                                      return true;
                                  });
    return ids;
}

}  // namespace velmarp::collections
