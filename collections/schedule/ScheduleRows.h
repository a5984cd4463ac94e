#pragma once
// The rows of the schedule view and of the reminders page, read from
// _Scad_View and _Scad_Solleciti with the days past the due date worked out
// from today's date (the injected clock), their totals, and the
// per-workstation selection tables that prints and reminder runs read. Both
// pages are statements the grid reads a page at a time; their totals and the
// selection of their visible (or ticked) rows are worked out in the database
// under the grid's condition.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"
#include "grid/QueryRows.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

inline const QString kSelectionTable = QStringLiteral("zTEMP_ScadPrtSel");
inline const QString kReminderSelectionTable = QStringLiteral("zTEMP_ScadPrtSel2");
// The documents the reminders page leaves out, listed per workstation.
inline const QString kClosedDocumentsTable = QStringLiteral("zTEMP_ScadChiusi");

// Days past `due` at `today`: 0 when settled or not yet due.
int GiorniScaduti(const QDate& due, bool settled, const QDate& today);
// The overdue mark of those days: 0, -1 up to 30 days, -2 beyond.
int MarcaScaduta(int days);

struct ScheduleFilter {
    QString tipoAnag = QStringLiteral("C");
    QString codice;  // empty: every party
    QDate dueBy;     // invalid: any due date
    bool includeSettled = false;
};

// The statement of the schedule page: the filter's instalments, one row per
// IDRata, with `ggscad` and `scaduta` worked out at `today` as
// GiorniScaduti and MarcaScaduta do. Its columns are named as the grid's
// keys, with DocData and DocNr for the order.
QString ScheduleSelect(const db::Dialect& dialect, const ScheduleFilter& filter, const QDate& today);
inline const QStringList kScheduleKeys{QStringLiteral("IDRata")};
// Ordered by due date, document date, number (then IDRata), the amounts
// read as money and the dates and flags as such on both engines; the rows
// are summed (ScheduleTotalsOf) as they are counted.
QueryRowsOptions ScheduleReadOptions();

// The reminders page's filters: the clients' open instalments to remind
// overdue by more than `days` (any overdue when none), of client `codCli`
// (every client when empty). Each is ticked unless suspended, or every one
// or none as `ticked` says.
struct ReminderFilter {
    std::optional<long long> days;
    QString codCli;
    std::optional<bool> ticked;
};

// Lists, for the workstation's reminders page, the documents it leaves out
// (_Scad_DocChiusi): worked out once as the page is read, so that its rows
// and its count look each document up instead. False (after the error was
// shown under "Gestione solleciti") when nothing was listed.
bool ListDocumentsNotToRemind(const documents::DocumentContext& context);
// The statement of the reminders page (the rows of _Scad_Solleciti under the
// filter, the documents it leaves out as the workstation's list has them),
// one row per IDRata, its columns named as the grid's keys (`selected` the
// tick, `ggscad` and `scaduta` as the schedule page's, `sollecito` blank
// when none was sent), with DocData and DocNr for the order.
QString RemindersSelect(const db::Dialect& dialect, const ReminderFilter& filter, const QDate& today,
                        const QString& workstation);
// Ordered by due date, document date, number (then IDRata), dates and flags
// read as such on both engines; the rows of the same filter counted.
QueryRowsOptions RemindersReadOptions(const db::Dialect& dialect, const ReminderFilter& filter, const QDate& today,
                                      const QString& workstation);
// The condition (over the statement's columns as "q") of the rows ticked:
// `selected` as read, or as the user set it on the rows since.
QString TickedCondition(const QueryRows& rows);
// The instalments of the ticked rows among those the grid's condition keeps,
// in the order shown, pages not read included. Throws DbError.
std::vector<long long> TickedInstalments(db::Connection& connection, QueryRows& rows);

struct ScheduleTotals {
    Money totale;
    Money pagato;
    Money residuo;
    ScheduleTotals& operator+=(const ScheduleTotals& other) {
        totale += other.totale;
        pagato += other.pagato;
        residuo += other.residuo;
        return *this;
    }
};

// The sums of the statement's rows meeting `condition` (over its columns as
// "q"; empty for all), exact. Throws DbError.
ScheduleTotals ScheduleTotalsOf(db::Connection& connection, const QString& select, const QString& condition);
// The same of the rows a grid reads with ScheduleReadOptions, under its
// condition, summed as they were counted.
ScheduleTotals ScheduleTotalsOf(const QueryRows& rows);

// Replaces the workstation's rows of a selection table with these
// instalments, in one transaction. False (after the error was shown under
// "Salvataggio selezione") when nothing was saved.
bool SaveSelection(const documents::DocumentContext& context, const QString& table, const std::vector<long long>& ids);
// The same with the instalments of the statement's rows meeting `condition`
// (over its columns as "q"; empty for all), copied in the database.
bool SaveSelection(const documents::DocumentContext& context, const QString& table, const QString& select,
                   const QString& condition);

// The instalments of a selection table for the workstation, in id order.
std::vector<long long> SelectionOf(const documents::DocumentContext& context, const QString& table);

}  // namespace velmarp::collections
