#include "schedule/ScheduleRows.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/OperationRunner.h"
#include "db/StoredForms.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"

namespace velmarp::collections {

namespace {

const QString kColumns = QStringLiteral(
    "v.IDScad, v.IDRata, v.TipoAnag, v.CodAnag, v.Denominazione, v.Stato, v.documento, v.Rata, v.Rate, v.CodPag, "
    "v.TipoPag, v.DtScad, v.totale, v.pagato, v.residuo, v.dtpag, v.Saldata, v.valuta, v.codagente, v.sospesa, "
    "v.sollecito, v.dtsollecito, v.bancaappoggio, v.docesercizio, v.docnumreg");
const QString kOrder = QStringLiteral(" ORDER BY v.DtScad, v.DocData, v.DocNr, v.IDRata");
const QStringList kTotals{QStringLiteral("SUM(q.totale)"), QStringLiteral("SUM(q.pagato)"), QStringLiteral("SUM(q.residuo)")};

ScheduleTotals totalsOf(const std::function<Value(int)>& sum) {
    return {db::MoneyOf(sum(0)), db::MoneyOf(sum(1)), db::MoneyOf(sum(2))};
}

QDate dateOf(const Value& v) {
    const std::optional<QDateTime> dt = v.tryDateTime();
    return dt ? dt->date() : QDate();
}

ScheduleRow readRow(const db::RowView& r, const QDate& today, bool withEmail) {
    ScheduleRow row;
    row.IDScad = r.value(0).toInt();
    row.IDRata = r.value(1).toInt();
    row.TipoAnag = r.value(2).toText();
    row.CodAnag = r.value(3).toText();
    row.Denominazione = r.value(4).toText();
    row.Stato = r.value(5).toText();
    row.documento = r.value(6).toText();
    row.Rata = int(r.value(7).toInt());
    row.Rate = int(r.value(8).toInt());
    row.CodPag = r.value(9).toText();
    row.TipoPag = r.value(10).toText();
    row.dtscad = dateOf(r.value(11));
    row.totale = db::MoneyOf(r.value(12));
    row.pagato = db::MoneyOf(r.value(13));
    row.residuo = db::MoneyOf(r.value(14));
    row.dtpag = dateOf(r.value(15));
    row.saldata = r.value(16).toBool();
    row.valuta = r.value(17).toText();
    row.codagente = r.value(18).toText();
    row.sospesa = r.value(19).toBool();
    row.sollecito = int(r.value(20).toInt());
    row.dtsollecito = r.isNull(21) ? QDateTime() : r.value(21).toDateTime();
    row.bancaappoggio = r.value(22).toText();
    row.docesercizio = int(r.value(23).toInt());
    row.docnumreg = r.value(24).toInt();
    if (withEmail) row.email = r.value(25).toText();
    row.ggscad = GiorniScaduti(row.dtscad, row.saldata, today);
    row.scaduta = MarcaScaduta(row.ggscad);
    row.selected = !row.sospesa;
    return row;
}

std::vector<ScheduleRow> read(db::Connection& c, const QString& sql, const std::vector<Value>& params,
                              bool withEmail) {
    const QDate today = Today();
    std::vector<ScheduleRow> rows;
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        rows.push_back(readRow(r, today, withEmail));
        return true;
    });
    return rows;
}

}  // namespace

int GiorniScaduti(const QDate& due, bool settled, const QDate& today) {
    if (settled || !due.isValid() || due >= today) return 0;
    return int(due.daysTo(today));
}

int MarcaScaduta(int days) { return days <= 0 ? 0 : days <= 30 ? -1 : -2; }

QString ScheduleSelect(const db::Dialect& d, const ScheduleFilter& filter, const QDate& today) {
    QStringList where{QStringLiteral("v.TipoAnag = ") + d.textLiteral(filter.tipoAnag.left(1).toUpper())};
    if (!filter.codice.isEmpty()) where << QStringLiteral("v.CodAnag = ") + d.textLiteral(filter.codice);
    if (filter.dueBy.isValid())
        where << QStringLiteral("v.DtScad <= ") + d.dateTimeLiteral(db::LastMomentOfDay(filter.dueBy));
    if (!filter.includeSettled) where << QStringLiteral("v.Saldata = ") + d.boolLiteral(false);
    // Not overdue: settled, without a due date, or due today or later.
    const QString onTime = QStringLiteral("v.Saldata = %1 OR v.DtScad IS NULL OR v.DtScad >= %2")
                               .arg(d.boolLiteral(true), d.dateLiteral(today));
    const QString days = d.caseWhen(onTime, QStringLiteral("0"), d.daysTo(QStringLiteral("v.DtScad"), today));
    const QString mark = QStringLiteral("CASE WHEN %1 THEN 0 WHEN %2 THEN -1 ELSE -2 END")
                             .arg(onTime, d.daysBetween(QStringLiteral("v.DtScad"), today.addDays(-30), today.addDays(-1)));
    return QStringLiteral(
               "SELECT v.IDScad, v.IDRata, v.TipoAnag, %1 AS scaduta, v.CodAnag, v.Denominazione, v.Stato, "
               "v.documento, v.Rata, v.Rate, v.CodPag, v.TipoPag, v.DtScad AS dtscad, v.totale, v.pagato, v.dtpag, "
               "v.Saldata AS saldata, v.residuo, v.valuta, %2 AS ggscad, v.codagente, v.sospesa, v.dtsollecito, "
               "v.bancaappoggio, v.docesercizio, v.docnumreg, v.DocData, v.DocNr FROM _Scad_View v WHERE ")
               .arg(mark, days) +
           where.join(QStringLiteral(" AND "));
}

QueryRowsOptions ScheduleReadOptions() {
    QueryRowsOptions options;
    options.defaultOrder = {QStringLiteral("DtScad"), QStringLiteral("DocData"), QStringLiteral("DocNr")};
    for (const char* amount : {"totale", "pagato", "residuo"}) options.fieldTypes[QString::fromLatin1(amount)] = db::adCurrency;
    for (const char* date : {"dtscad", "dtpag", "dtsollecito", "DocData"}) options.fieldTypes[QString::fromLatin1(date)] = db::adDate;
    for (const char* flag : {"saldata", "sospesa"}) options.fieldTypes[QString::fromLatin1(flag)] = db::adBoolean;
    options.aggregates = kTotals;
    return options;
}

ScheduleTotals ScheduleTotalsOf(db::Connection& c, const QString& select, const QString& condition) {
    QString sql = QStringLiteral("SELECT %1 FROM (%2) q").arg(kTotals.join(QStringLiteral(", ")), select);
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    ScheduleTotals totals;
    c.forEachRow(sql, {}, [&](const db::RowView& r) {
        totals = totalsOf([&](int i) { return r.value(i); });
        return false;
    });
    return totals;
}

ScheduleTotals ScheduleTotalsOf(const QueryRows& rows) {
    const std::vector<Value>& sums = rows.aggregateValues();
    return totalsOf([&](int i) { return size_t(i) < sums.size() ? sums[size_t(i)] : Value(); });
}

std::vector<ScheduleRow> ScadSolleciti(db::Connection& c, std::optional<long long> days, const QString& codCli) {
    // More days than the calendar reaches back bound the due dates at its first day: none is that late.
    const QDate today = Today();
    const QDate firstDay(1, 1, 1);
    const long long back = std::max(0LL, days.value_or(0));
    QString where = QStringLiteral(" WHERE v.dtscad < ?");
    std::vector<Value> params{Value(back > firstDay.daysTo(today) ? firstDay : today.addDays(-back))};
    if (!codCli.isEmpty()) {
        where += QStringLiteral(" AND v.CodAnag = ?");
        params.push_back(Value(codCli));
    }
    return read(c, QStringLiteral("SELECT ") + kColumns + QStringLiteral(", v.email FROM _Scad_Solleciti v") + where + kOrder,
                params, true);
}

bool SaveSelection(const documents::DocumentContext& context, const QString& table, const std::vector<long long>& ids) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, QStringLiteral("Salvataggio selezione"), [&] {
        db::ClearWorkRows(c, table, context.workstation);
        const QString insert = QStringLiteral("INSERT INTO %1 (IDPC, IDRata) VALUES (?, ?)").arg(table);
        for (long long id : ids) c.execute(insert, {Value(context.workstation), Value(id)});
    });
}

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
