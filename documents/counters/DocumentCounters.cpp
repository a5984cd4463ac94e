/*
 * Hands out registration and document numbers from counter rows in the database, and checks
 * numbers and dates against the documents already stored. A counter row holds the next number to
 * give; each request locks the row, applies a mode to its value and stores the result if it
 * changed. Inside a run with its own counters the row is locked and read once, later requests work
 * on the value in memory, and RunCounters::write sends the final values. The checks treat all
 * document types sharing a numbering as one series, except DocumentNumberUsed, which looks at a
 * single type.
 */
#include "counters/DocumentCounters.h"

#include <QDate>
#include <functional>

#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OperationRunner.h"
#include "db/WriteSending.h"
#include "errors/ErrorReporter.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

// One counter row: its table, key and what a new row starts with.
struct CounterRow {
    QString table;
    // Columns and values run in parallel: the value at each position is bound to the placeholder
    // of the column at the same position.
    QStringList keyColumns;
    std::vector<Value> keyValues;
    QString numberColumn;
    // What a newly added row stores, which is also the first number it hands out.
    long long firstValue = 1;
    bool zeroHandsOutOne = false;  // Contatori rows copied into a new year with 0
    bool stampNewRow = false;
    QString title;
    QString unavailableText;
};

// Completes a counter row's key inside the operation (a look-up that may
// fail) and may settle the mode there.
using CounterPrepare = std::function<void(CounterRow&, CounterMode&)>;

// What a run's counters do with the rows they hold.
class CounterRows {
public:
    static long long step(RunCounters& counters, const DocumentContext& context, CounterRow& row, CounterMode mode,
                          long long currentNumber, const QString& runKey, const CounterPrepare& prepare);
};

namespace {

const QString kAskAgain = QStringLiteral("Attendere qualche istante e ripetere la procedura.");

// A type of its own lets runCounter tell a row that could not be added from other errors, and
// answer with a warning instead of a failed operation.
class CounterUnavailable : public AppError {
public:
    explicit CounterUnavailable(const QString& text) : AppError(3260, text) {}
};

QString keyCondition(const db::Dialect& d, const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns) parts << d.identifier(c) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// The for-update clause keeps other workstations from reading the same number for update until
// this transaction ends. No value means the row does not exist yet.
std::optional<long long> readLocked(db::Connection& c, const CounterRow& row) {
    const db::Dialect& d = c.dialect();
    db::Recordset rs = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                                   .arg(d.identifier(row.numberColumn), d.identifier(row.table),
                                        keyCondition(d, row.keyColumns), d.forUpdate()),
                               row.keyValues);
    if (rs.isEmpty()) return std::nullopt;
    return rs.value(0).toInt();
}

// The new number is bound first and the key values after it, matching the SET and WHERE
// placeholders. `sending` lets a run pass its stores along with the next statement.
void store(db::Connection& c, const CounterRow& row, long long value, db::Sending sending = db::Sending::Now) {
    const db::Dialect& d = c.dialect();
    std::vector<Value> params{Value(value)};
    params.insert(params.end(), row.keyValues.begin(), row.keyValues.end());
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                            .arg(d.identifier(row.table), d.identifier(row.numberColumn), keyCondition(d, row.keyColumns));
    db::Write(c, sql, params, sending);
}

// Adds the missing row in a savepoint, so that a row another workstation
// added meanwhile costs only the savepoint. False when the store failed.
bool addRow(const DocumentContext& context, const CounterRow& row) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    QStringList columns = row.keyColumns;
    columns << row.numberColumn;
    std::vector<Value> values = row.keyValues;
    values.emplace_back(row.firstValue);
    if (row.stampNewRow) {
        columns << QStringLiteral("User") << QStringLiteral("Time") << QStringLiteral("Mode");
        values.insert(values.end(), {Value(context.userName.left(20)), Value(Now()), Value(2)});
    }
    QStringList marks;
    // Counted after the stamp columns are in, so that there is one mark for each column.
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    try {
        db::Transaction savepoint = c.transaction();
        c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(d.identifier(row.table), d.identifiers(columns), marks.join(QStringLiteral(", "))),
                  values);
        savepoint.commit();
        return true;
    } catch (const db::DbError&) {
        // The error is not passed on because it may only mean that another workstation added the
        // same row first; the caller finds out by reading again.
        return false;
    }
}

// The row's stored value, read under its lock; a missing row is added first.
long long lockedValue(const DocumentContext& context, const CounterRow& row) {
    db::Connection& c = context.connection;
    std::optional<long long> stored = readLocked(c, row);
    if (!stored) {
        const bool added = addRow(context, row);
        // The second read is needed whichever way the insert went: it locks the row and takes the
        // value actually stored, which may come from another workstation and already have moved
        // on.
        stored = readLocked(c, row);
        // Still no row after a failed insert means no number can be had now, and the user is asked
        // to try again. A row that was added yet cannot be read is reported as a database error.
        if (!stored && !added) throw CounterUnavailable(row.unavailableText);
        if (!stored) throw db::DbError(db::ErrNoCurrentRecord, row.unavailableText);
    }
    return *stored;
}

// The mode applied to the stored value `n`: what the call answers and what
// the row holds afterwards.
struct Step {
    long long answer;
    long long stored;
};

// With 7 stored, Peek answers 7 and Take answers 7 and leaves 8. GiveBack of 7 with 8 stored puts
// 7 back, as it was the last number taken. GiveBack of 5 with 8 stored changes nothing and answers
// 8, because going back to 5 would hand out 6 and 7 a second time.
Step applyMode(const CounterRow& row, long long n, CounterMode mode, long long currentNumber) {
    // A stored 0 is treated as 1 before the mode is applied, so Take answers 1 and leaves 2.
    if (row.zeroHandsOutOne && n == 0) n = 1;
    switch (mode) {
    case CounterMode::Peek: return {n, n};
    case CounterMode::Take: return {n, n + 1};
    case CounterMode::GiveBack:
        if (n - 1 == currentNumber) return {currentNumber, currentNumber};
        return {n, n};
    }
    return {n, n};
}

long long counterStep(const DocumentContext& context, const CounterRow& row, CounterMode mode,
                      long long currentNumber) {
    const long long n = lockedValue(context, row);
    const Step step = applyMode(row, n, mode, currentNumber);
    // Compared with the value as read, not as adjusted: a stored 0 read as 1 is written back even
    // by a Peek.
    if (step.stored != n) store(context.connection, row, step.stored);
    return step.answer;
}

// `prepare` completes the row's key inside the operation (a look-up that may
// fail); `runKey` names the row among a run's counters.
long long runCounter(const DocumentContext& context, CounterRow row, CounterMode mode, long long currentNumber,
                     const QString& runKey, const CounterPrepare& prepare = {}) {
    // The run's counters are used only inside a transaction, since the values they hold rely on
    // row locks that last until it ends.
    if (context.runCounters && context.connection.inTransaction())
        return CounterRows::step(*context.runCounters, context, row, mode, currentNumber, runKey, prepare);
    long long result = NoNumber;
    bool unavailable = false;
    const bool nested = context.connection.inTransaction();
    // `prepare` may turn GiveBack into Peek; the mode asked for is kept so that each pass of the
    // operation starts from it again.
    const CounterMode asked = mode;
    const bool done = db::RunOperation(context.connection, row.title, [&] {
        result = NoNumber;
        unavailable = false;
        mode = asked;
        if (prepare) prepare(row, mode);
        try {
            result = counterStep(context, row, mode, currentNumber);
        } catch (const CounterUnavailable&) {
            if (nested) throw;  // the caller's operation shows it once its locks are gone
            unavailable = true;
        }
    });
    // Shown after RunOperation has returned, so that the message does not wait for an answer
    // inside the operation.
    if (unavailable) {
        ShowMessage(row.unavailableText, row.title, PromptIcon::Warning);
        return NoNumber;
    }
    return done ? result : NoNumber;
}

}  // namespace

QString NumberLimitText(long long limit) { return FormatAsText(Value(limit), QStringLiteral("#,##0")); }

// A missing fiscal year is an error rather than a default, as without the calendar year the
// document counter has no valid key.
int CalendarYearOfFiscalYear(db::Connection& connection, int esercizio) {
    db::Recordset rs = connection.query(QStringLiteral("SELECT esczanno FROM TbEsercizi WHERE escznum = ?"),
                                        {Value(esercizio)});
    if (rs.isEmpty())
        throw db::DbError(db::ErrNoCurrentRecord,
                          QStringLiteral("Esercizio %1 inesistente.").arg(esercizio));
    return int(rs.value(0).toInt());
}

long long RecuperoNuovoNumeroRegistrazione(const DocumentContext& context, CounterMode mode, int esercizio,
                                           const QString& kind, long long currentNumber) {
    const bool accounting = kind.compare(CounterAccounting, Qt::CaseInsensitive) == 0;
    // The braces fill CounterRow in the order its fields are declared, so a field added or moved
    // there must be matched here. The accounting counter starts at 0 and answers a stored 0 as it
    // is; the other kinds start at 1 and read 0 as 1.
    CounterRow row{QStringLiteral("Contatori"),
                   {QStringLiteral("CTEsercizio"), QStringLiteral("CTQuale")},
                   {Value(esercizio), Value(kind)},
                   QStringLiteral("CTUltimoNumero"),
                   accounting ? 0 : 1,
                   !accounting,
                   false,
                   QStringLiteral("Recupero nuovo numero registrazione"),
                   QStringLiteral("Attenzione: impossibile recuperare un numero di registrazione valido!\n") + kAskAgain};
    return runCounter(context, row, mode, currentNumber, QStringLiteral("%1|%2").arg(esercizio).arg(kind));
}

long long RecuperoNuovoNumeroDocumento(const DocumentContext& context, CounterMode mode, int esercizio,
                                       const QString& tipoDocNum, const QString& serie, long long currentNumber) {
    const QString title = QStringLiteral("Recupero nuovo numero documento");
    // The year stays empty here and is filled in by the function passed to runCounter, because
    // finding it takes a query that belongs inside the operation.
    CounterRow row{QStringLiteral("TblNumeri"),
                   {QStringLiteral("TipoDoc"), QStringLiteral("Anno"), QStringLiteral("Serie")},
                   {Value(tipoDocNum), Value(), Value(serie)},
                   QStringLiteral("NrDoc"),
                   1,
                   false,
                   true,
                   title,
                   QStringLiteral("Attenzione: impossibile recuperare un numero documento valido!\n") + kAskAgain};
    const QString runKey = QStringLiteral("%1|%2|%3").arg(esercizio).arg(tipoDocNum, serie);
    return runCounter(context, row, mode, currentNumber, runKey, [&](CounterRow& r, CounterMode& m) {
        r.keyValues[1] = Value(CalendarYearOfFiscalYear(context.connection, esercizio));
        // A number that a document of the numbering still holds is not given
        // back: the counter would propose it again.
        if (m != CounterMode::GiveBack) return;
        // The numbering's own code is added when no document type carries it, so that documents
        // stored under that code are checked too.
        QStringList types = NumberingTypes(context.connection, tipoDocNum);
        if (!types.contains(tipoDocNum, Qt::CaseInsensitive)) types << tipoDocNum;
        // Changing to Peek leaves the counter where it is and answers its present value instead of
        // the number offered back.
        if (NumberTakenInNumbering(context.connection, esercizio, types, serie, currentNumber)) m = CounterMode::Peek;
    });
}

// Looks at this one document type only; NumberTakenInNumbering covers types that share their
// numbers.
bool DocumentNumberUsed(db::Connection& connection, int esercizio, const QString& tipoDoc, const QString& serieDoc,
                        long long numDoc) {
    bool used = false;
    connection.forEachRow(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM MovMagTestata WHERE Esercizio = ? "
                                         "AND TipoDoc = ? AND SerieDoc = ? AND NumDoc = ?) THEN 1 ELSE 0 END"),
                          {Value(esercizio), Value(tipoDoc), Value(serieDoc), Value(numDoc)},
                          [&](const db::RowView& r) {
                              used = r.value(0).toInt() != 0;
                              return false;
                          });
    return used;
}

// A type without a TipoDocNum, null or empty, numbers under its own code. If type A has TipoDocNum
// B and type B has none, the numbering B returns both.
QStringList NumberingTypes(db::Connection& connection, const QString& numbering) {
    const QString typeNumbering =
        connection.dialect().coalesce(QStringLiteral("NULLIF(TipoDocNum, '')"), QStringLiteral("Codice"));
    QStringList types;
    connection.forEachRow(QStringLiteral("SELECT Codice FROM TipiDoc WHERE %1 = ?").arg(typeNumbering), {Value(numbering)},
                          [&](const db::RowView& r) {
                              types << r.value(0).toText();
                              return true;
                          });
    return types;
}

// A type that is not in TipiDoc, or has a blank TipoDocNum, is its own numbering.
QString NumberingOfType(db::Connection& connection, const QString& tipoDoc) {
    const db::Recordset r = connection.query(
        QStringLiteral("SELECT TipoDocNum FROM TipiDoc WHERE Codice = ?"), {Value(tipoDoc)});
    const QString numbering = r.isEmpty() ? QString() : r.text(QStringLiteral("TipoDocNum")).trimmed();
    return numbering.isEmpty() ? tipoDoc : numbering;
}

bool NumberTakenInNumbering(db::Connection& connection, int esercizio, const QStringList& types,
                            const QString& serieDoc, long long numDoc) {
    // An empty list would produce an IN () without marks, and without types no document can hold
    // the number.
    if (types.isEmpty()) return false;
    // Each type named, so that the look-up goes by the document-number index: a
    // type list the server works out inside it can make it scan every header.
    std::vector<Value> params;
    for (const QString& t : types) params.push_back(Value(t));
    // Exactly three values follow the types; the size less 3 below is the number of marks for IN
    // and must change along with this list.
    params.insert(params.end(), {Value(esercizio), Value(serieDoc), Value(numDoc)});
    bool used = false;
    connection.forEachRow(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM MovMagTestata WHERE TipoDoc IN (%1) "
                                         "AND Esercizio = ? AND SerieDoc = ? AND NumDoc = ?) THEN 1 ELSE 0 END")
                              .arg(db::ParameterMarks(params.size() - 3)),
                          params, [&](const db::RowView& r) {
                              used = r.value(0).toInt() != 0;
                              return false;
                          });
    return used;
}

// True means the number is free. After an error the check is repeated as long as the answer is to
// retry; any other answer returns false, as if the number were taken.
bool ControlloNumeroDocumento(const DocumentContext& context, int esercizio, const QString& tipoDoc,
                              const QString& serieDoc, long long numDoc) {
    for (;;) {
        try {
            return !DocumentNumberUsed(context.connection, esercizio, tipoDoc, serieDoc, numDoc);
        } catch (const AppError& e) {
            if (MngError(e, QStringLiteral("Controllo numero documento")) != ErrAnswerRetry) return false;
        }
    }
}

QStringList TypesOfTheNumberingOf(db::Connection& connection, const QString& tipoDoc) {
    QStringList types = NumberingTypes(connection, NumberingOfType(connection, tipoDoc));
    // Keeps the type itself in the list even when TipiDoc does not know it.
    if (!types.contains(tipoDoc, Qt::CaseInsensitive)) types << tipoDoc;
    return types;
}

namespace {

// The documents of a numbering's series: their condition and its values.
struct NumberingSeries {
    QString condition;
    std::vector<Value> keys;
};

// The keys follow the placeholders of the condition: fiscal year, types, series. Queries that add
// conditions of their own must put their values after these.
NumberingSeries SeriesOf(int esercizio, const QStringList& types, const QString& serieDoc) {
    // The order runs over every type of the numbering: an invoice and a
    // credit note sharing one sequence of numbers share its dates too.
    NumberingSeries series{QStringLiteral("Esercizio = ? AND TipoDoc IN (%1) AND SerieDoc = ?")
                               .arg(db::ParameterMarks(size_t(types.size()))),
                           {Value(esercizio)}};
    for (const QString& t : types) series.keys.push_back(Value(t));
    series.keys.push_back(Value(serieDoc));
    return series;
}

// The series' document of the highest number; empty when it holds none.
db::Recordset LastOfSeries(db::Connection& c, const NumberingSeries& series) {
    // Numero decides between documents that share the highest NumDoc, so the date compared is that
    // of the one with the higher Numero.
    return c.query(
        c.dialect().limit(
            QStringLiteral("SELECT NumDoc, DataDoc FROM MovMagTestata WHERE %1 ORDER BY NumDoc DESC, Numero DESC")
                .arg(series.condition),
            1),
        series.keys);
}

// Looks for a document that breaks the rule that dates do not go back as numbers rise. After a
// last document 10 of 15 March, number 11 dated 14 March is a break that carries the last date,
// while 15 March is in order. A number not above the highest is compared with its neighbours on
// both sides, and a break there carries no date.
std::optional<DateOrderBreak> OrderBreakAfter(db::Connection& c, const NumberingSeries& series,
                                              const db::Recordset& last, long long numDoc, const QDate& dataDoc) {
    const db::Dialect& d = c.dialect();
    if (last.isEmpty()) return std::nullopt;
    if (numDoc > last.integer(QStringLiteral("NumDoc"))) {
        const QDate lastDate = last.dateTime(QStringLiteral("DataDoc")).date();
        if (dataDoc < lastDate) return DateOrderBreak{lastDate};
        return std::nullopt;
    }
    // Whole days are compared even if DataDoc has a time. For number 8 on 10 March, number 7 at
    // 15:00 that day is in order, number 7 on 11 March is not, and neither is number 9 on 9 March.
    // Documents with the same number are left out by the strict comparisons.
    const QDateTime day(dataDoc, QTime(0, 0));
    const QDateTime nextDay(dataDoc.addDays(1), QTime(0, 0));
    std::vector<Value> params = series.keys;
    params.insert(params.end(), {Value(numDoc), Value(nextDay), Value(numDoc), Value(day)});
    const db::Recordset out = c.query(
        d.limit(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE %1 AND ((NumDoc < ? AND DataDoc >= ?) OR "
                               "(NumDoc > ? AND DataDoc < ?)) ORDER BY NumDoc, Numero")
                    .arg(series.condition),
                1),
        params);
    if (out.isEmpty()) return std::nullopt;
    return DateOrderBreak{};
}

}  // namespace

std::optional<DateOrderBreak> DocumentDateOrderBreak(db::Connection& c, int esercizio, const QStringList& types,
                                                     const QString& serieDoc, long long numDoc, const QDate& dataDoc) {
    const NumberingSeries series = SeriesOf(esercizio, types, serieDoc);
    return OrderBreakAfter(c, series, LastOfSeries(c, series), numDoc, dataDoc);
}

// Answers both whether the number is taken and whether the date fits, reading the last document
// once for the two. Without a date only the first is checked. A taken number ends the check, so
// its date order is not examined.
NumberingPlace PlaceInNumbering(db::Connection& c, int esercizio, const QStringList& types, const QString& serieDoc,
                                long long numDoc, const std::optional<QDate>& dataDoc) {
    if (!dataDoc) return {NumberTakenInNumbering(c, esercizio, types, serieDoc, numDoc), std::nullopt};
    const NumberingSeries series = SeriesOf(esercizio, types, serieDoc);
    const db::Recordset last = LastOfSeries(c, series);
    // A number beyond the series' highest is held by no document of it.
    const bool beyondLast = last.isEmpty() || (!last.value(QStringLiteral("NumDoc")).isNull() &&
                                               numDoc > last.integer(QStringLiteral("NumDoc")));
    if (!beyondLast && NumberTakenInNumbering(c, esercizio, types, serieDoc, numDoc)) return {true, std::nullopt};
    return {false, OrderBreakAfter(c, series, last, numDoc, *dataDoc)};
}

QString DateOrderBreakText(const DateOrderBreak& order) {
    // An invalid date marks a break found among existing numbers, where there is no last date to
    // show.
    if (!order.lastDate.isValid()) return QStringLiteral("data fuori sequenza rispetto ai documenti della numerazione");
    return QStringLiteral("data precedente a quella dell'ultimo documento della numerazione (%1)")
        .arg(order.lastDate.toString(QStringLiteral("dd/MM/yyyy")));
}

// True means go on: either the dates are in order or the user accepted the break. The prompt's
// preset answer is No.
bool ControlloSequenzaDocumenti(const DocumentContext& context, int esercizio, const QString& tipoDoc,
                                const QString& serieDoc, long long numDoc, const QDate& dataDoc) {
    const QString title = QStringLiteral("Controllo documenti");
    auto ask = [&](const QString& text) {
        PromptRequest request{title, text, PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::No};
        return CurrentPrompter().ask(request) == PromptAnswer::Yes;
    };
    try {
        db::Connection& c = context.connection;
        const std::optional<DateOrderBreak> order =
            DocumentDateOrderBreak(c, esercizio, TypesOfTheNumberingOf(c, tipoDoc), serieDoc, numDoc, dataDoc);
        if (!order) return true;
        if (order->lastDate.isValid())
            return ask(QStringLiteral("Attenzione: data del nuovo documento fuori sequenza! (ultima data %1)\n"
                                      "Proseguire ugualmente?")
                           .arg(order->lastDate.toString(QStringLiteral("dd/MM/yyyy"))));
        return ask(QStringLiteral("Attenzione: data del documento fuori sequenza!\nProseguire ugualmente?\n"
                                  "(si consiglia di verificare la progressività della date documento per evitare "
                                  "problematiche contabili)."));
    } catch (const AppError& e) {
        // After an error has been reported the document may go on, unlike in
        // ControlloNumeroDocumento, where an error can end in false.
        MngError(e, QStringLiteral("Controllo sequenza documenti"));
        return true;
    }
}

// The first request for a row locks it and copies its value into the run; later ones do not touch
// the table. With 7 stored, three Takes answer 7, 8 and 9, and the table receives 10 once, from
// RunCounters::write.
long long CounterRows::step(RunCounters& counters, const DocumentContext& context, CounterRow& row, CounterMode mode,
                            long long currentNumber, const QString& runKey, const CounterPrepare& prepare) {
    // Upper case makes keys that differ only in case share one held value; held apart, they would
    // hand out the same numbers twice.
    const QString key = row.table.toUpper() + QLatin1Char('|') + runKey.toUpper();
    auto it = counters.held_.find(key);
    if (it == counters.held_.end()) {
        // Has to come before the read, because it completes the key the row is found by.
        if (prepare) prepare(row, mode);
        const long long value = lockedValue(context, row);
        it = counters.held_.emplace(key, RunCounters::Held{std::make_shared<const CounterRow>(row), value, false}).first;
    } else if (prepare && mode == CounterMode::GiveBack) {
        // For a row already held, `prepare` is needed only to decide whether the number may be
        // given back. It works on a copy, as the held row is constant and has its key already.
        CounterRow again = *it->second.row;
        prepare(again, mode);
    }
    RunCounters::Held& held = it->second;
    const Step s = applyMode(row, held.value, mode, currentNumber);
    if (s.stored != held.value) {
        held.value = s.stored;
        held.changed = true;
    }
    return s.answer;
}

// Numbers taken during the run reach the table only through this call, so it must come before the
// transaction is committed. Rows that were only looked at are skipped, and clearing the mark keeps
// a second call from sending the same value again.
void RunCounters::write() {
    for (auto& [key, held] : held_) {
        if (!held.changed) continue;
        store(connection_, *held.row, held.value, db::Sending::WithNext);
        held.changed = false;
    }
}

}  // namespace velmarp::documents
