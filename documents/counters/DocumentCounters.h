#pragma once
// Registration counters (Contatori) and document numbers (TblNumeri), read
// and changed under the counter row's lock: peek shows the next number, take
// hands it out and advances the counter, give back undoes the last take.
//
// Called inside the caller's transaction (a save, a billing run), the row
// stays locked until that transaction ends, so a rolled-back save leaves the
// counter where it was; a failure is thrown on to the caller's operation.
// Called alone, each call is its own transaction and a failure is shown
// (retry runs the call again) and answered with -1.

#include <QDate>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "records/DocumentContext.h"

namespace velmarp::documents {

enum class CounterMode { Peek = 0, Take = 1, GiveBack = 2 };

struct CounterRow;

inline constexpr long long NoNumber = -1;

// The highest number a counter or a document number holds: their columns are
// 32-bit integers (the server refuses more; SQLite would keep it).
inline constexpr long long HighestStoredNumber = 2147483647;
// "2.147.483.647": how a message names a number limit.
QString NumberLimitText(long long limit);

// Counter kinds of Contatori.
inline const QString CounterRegistration = QStringLiteral("MVMG");
inline const QString CounterDueDates = QStringLiteral("SCAD");
inline const QString CounterAccounting = QStringLiteral("MVCO");  // holds the last number used
inline const QString CounterCertificates = QStringLiteral("CE");
inline const QString CounterEInvoice = QStringLiteral("FTEL");

// The Contatori counter `kind` of fiscal year `esercizio`. Peek: the stored
// value n; take: n, storing n + 1; give back: stores n - 1 when that equals
// `currentNumber`, and answers the stored value after the call. A missing row
// is created with 1 ('MVCO': 0); a row at 0 hands out 1 (but 'MVCO').
long long RecuperoNuovoNumeroRegistrazione(const DocumentContext& context, CounterMode mode, int esercizio,
                                           const QString& kind, long long currentNumber = 0);

// The TblNumeri counter of numbering type `tipoDocNum`, the calendar year of
// fiscal year `esercizio` and series `serie`, with the same modes. A fiscal
// year that does not exist is an error (never the year 0).
long long RecuperoNuovoNumeroDocumento(const DocumentContext& context, CounterMode mode, int esercizio,
                                       const QString& tipoDocNum, const QString& serie, long long currentNumber = 0);

// True when a header of the fiscal year has this type, series and number
// (read through the document-number index). Throws on a database error.
bool DocumentNumberUsed(db::Connection& connection, int esercizio, const QString& tipoDoc, const QString& serieDoc,
                        long long numDoc);

// The types of numbering `numbering`: those whose TipoDocNum is it, or whose
// own code is it when they have no TipoDocNum. Several types sharing one
// counter take their numbers from one sequence. Throws on a database error.
QStringList NumberingTypes(db::Connection& connection, const QString& numbering);

// The numbering a document type takes its numbers from: its TipoDocNum, or
// its own code when it has none (or is not stored). Throws on a database error.
QString NumberingOfType(db::Connection& connection, const QString& tipoDoc);

// True when a header of the fiscal year with this series and number has any
// of `types` (a numbering's, read once for a run by NumberingTypes): a number
// held by any of them is taken for all. Throws on a database error.
bool NumberTakenInNumbering(db::Connection& connection, int esercizio, const QStringList& types,
                            const QString& serieDoc, long long numDoc);

// True when no header of the fiscal year has this type, series and number.
// A check that fails (after the error is shown) answers false: not free.
bool ControlloNumeroDocumento(const DocumentContext& context, int esercizio, const QString& tipoDoc,
                              const QString& serieDoc, long long numDoc);

// The types sharing the numbering document type `tipoDoc` takes its numbers
// from, `tipoDoc` among them. Throws on a database error.
QStringList TypesOfTheNumberingOf(db::Connection& connection, const QString& tipoDoc);

// How the date of document `numDoc` of the series breaks the order of the
// document dates over `types` (a numbering's): numbered after the last
// document, it is dated before it (`lastDate` is that document's date); or,
// numbered among the documents held, it is dated after one numbered later or
// before one numbered earlier (`lastDate` invalid). Nothing when it keeps
// the order. Throws on a database error.
struct DateOrderBreak {
    QDate lastDate;
};
std::optional<DateOrderBreak> DocumentDateOrderBreak(db::Connection& connection, int esercizio,
                                                     const QStringList& types, const QString& serieDoc,
                                                     long long numDoc, const QDate& dataDoc);

// Where document `numDoc` of the series stands in the numbering over
// `types`: whether a document of it holds that number already and, when
// `dataDoc` is given and the number is free, how that date breaks the order
// of the document dates (as DocumentDateOrderBreak answers). A number beyond
// the last document's is known free without a look-up of its own. Throws on
// a database error.
struct NumberingPlace {
    bool taken = false;
    std::optional<DateOrderBreak> dateOrder;
};
NumberingPlace PlaceInNumbering(db::Connection& connection, int esercizio, const QStringList& types,
                                const QString& serieDoc, long long numDoc, const std::optional<QDate>& dataDoc);

// How a run's result list words a break of the date order.
QString DateOrderBreakText(const DateOrderBreak& order);

// True when the date keeps the order of the document dates of the series
// over every type of the type's numbering, or the user chose to go on after
// the warning (a question, never a refusal: a document may be dated before
// one numbered earlier).
bool ControlloSequenzaDocumenti(const DocumentContext& context, int esercizio, const QString& tipoDoc,
                                const QString& serieDoc, long long numDoc, const QDate& dataDoc);

// The counter rows of one long run (a billing run), for a context whose
// runCounters points here: each row is read under its lock the first time
// the run takes from it, its numbers are then handed out in memory, and
// write() stores each changed row's final value once, right before the run
// commits: on a server the writes travel with the run's next statement or
// its commit, and fail there. The rows stay locked until the run's transaction ends, so no other
// workstation takes a number meanwhile, and a run that rolls back leaves
// every counter as it was. Outside a transaction the counters are used as
// without a run.
class RunCounters {
public:
    explicit RunCounters(db::Connection& connection) : connection_(connection) {}

    // Inside the run's transaction: the final values, written once.
    void write();

private:
    friend class CounterRows;
    struct Held {
        std::shared_ptr<const CounterRow> row;
        long long value = 0;
        bool changed = false;
    };
    db::Connection& connection_;
    std::map<QString, Held> held_;  // by table and key
};

// The calendar year of a fiscal year; DbError when the year does not exist.
int CalendarYearOfFiscalYear(db::Connection& connection, int esercizio);

}  // namespace velmarp::documents
