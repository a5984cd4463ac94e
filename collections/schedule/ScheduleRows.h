#pragma once
// The rows of the schedule view and of the reminders page, read from
// _Scad_View with the days past the due date worked out from today's date
// (the injected clock), their totals, and the per-workstation selection
// tables that prints and reminder runs read. The schedule page is a
// statement the grid reads a page at a time; its totals and the selection of
// its visible rows are worked out in the database under the grid's condition.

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

struct ScheduleRow {
    long long IDScad = 0;
    long long IDRata = 0;
    QString TipoAnag;
    QString CodAnag;
    QString Denominazione;
    QString Stato;
    QString documento;
    int Rata = 0;
    int Rate = 0;
    QString CodPag;
    QString TipoPag;
    QDate dtscad;
    Money totale;  // company currency
    Money pagato;
    Money residuo;
    QDate dtpag;
    bool saldata = false;
    QString valuta;
    int ggscad = 0;   // days past the due date; 0 when settled or not yet due
    int scaduta = 0;  // 0, -1 (up to 30 days overdue) or -2 (beyond)
    QString codagente;
    bool sospesa = false;
    int sollecito = 0;
    QDateTime dtsollecito;
    QString bancaappoggio;
    int docesercizio = 0;
    long long docnumreg = 0;
    QString email;          // reminders only: the client's address
    bool selected = false;  // reminders only: ticked unless suspended
};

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

// The clients' open instalments to remind: overdue by more than `days` (any
// overdue when none), of client `codCli` (every client when empty), ticked
// unless suspended.
std::vector<ScheduleRow> ScadSolleciti(db::Connection& connection, std::optional<long long> days, const QString& codCli);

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
