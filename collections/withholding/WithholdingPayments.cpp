/*
 * Takes Ritenute rows through the two steps of an F24 payment with single UPDATE statements.
 * Preparing stamps the open rows with the date the tax will be paid; registering finds them again
 * by state 5 and that same date, so the two calls must agree on the day. Both run their SQL inside
 * db::RunOperation and show their message only after it has returned, so no box waits inside the
 * operation.
 */
#include "withholding/WithholdingPayments.h"

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "db/StoredForms.h"

namespace velmarp::collections {

namespace {

// Shared by the count and the update, so a provisional run counts by the same test a definitive
// one moves by. It binds the first day, then the last moment of the last day: an entry paid on
// that day at 15:30 is still included.
const QString kOpenInRange = QStringLiteral("(Stato IS NULL OR Stato = 0) AND DataPag >= ? AND DataPag <= ?");

QString Day(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

int CountWithholdingsToPrepare(db::Connection& c, const QDate& from, const QDate& to) {
    return int(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM Ritenute WHERE ") + kOpenInRange,
                       {Value(from), Value(db::LastMomentOfDay(to))})
                   .integer(QStringLiteral("n")));
}

int PrepareWithholdingPayment(db::Connection& c, const QDate& from, const QDate& to, const QDate& paymentDate,
                              bool definitive) {
    int count = 0;
    const bool done = db::RunOperation(c, kWithholdingUpdateTitle, [&] {
        // The date in SET is the first placeholder, so paymentDate is bound before the two range
        // values. Moved rows no longer match the condition, so repeating the run does not pick
        // them up again.
        if (definitive)
            count = int(c.execute(QStringLiteral("UPDATE Ritenute SET Stato = 5, DataVers = ? WHERE ") + kOpenInRange,
                                  {Value(paymentDate), Value(from), Value(db::LastMomentOfDay(to))}));
        else
            count = CountWithholdingsToPrepare(c, from, to);
    });
    // A failed operation answers -1, which keeps it apart from 0, a run that found nothing.
    if (!done) return -1;
    if (count == 0)
        ShowMessage(QStringLiteral("Nessuna ritenuta da preparare con data pagamento dal %1 al %2.")
                        .arg(Day(from), Day(to)),
                    kWithholdingUpdateTitle);
    else if (definitive)
        ShowMessage(QStringLiteral("Ritenute preparate per il versamento del %1: %2.").arg(Day(paymentDate)).arg(count),
                    kWithholdingUpdateTitle);
    else
        ShowMessage(QStringLiteral("Elaborazione provvisoria: %1 ritenute da preparare per il versamento del %2.")
                        .arg(count)
                        .arg(Day(paymentDate)),
                    kWithholdingUpdateTitle);
    return count;
}

int RegisterWithholdingPayment(db::Connection& c, const QDate& paymentDate, const QString& details) {
    int count = 0;
    const bool done = db::RunOperation(c, kWithholdingUpdateTitle, [&] {
        // The day is matched as a range, so a DataVers that carries a time of day is found too.
        count = int(c.execute(QStringLiteral("UPDATE Ritenute SET Stato = 9, Estremi = ? "
                                             "WHERE Stato = 5 AND DataVers >= ? AND DataVers <= ?"),
                              {Value(details), Value(paymentDate), Value(db::LastMomentOfDay(paymentDate))}));
    });
    if (!done) return -1;
    if (count > 0)
        ShowMessage(QStringLiteral("Aggiornamento eseguito con successo!"), kWithholdingUpdateTitle);
    else
        ShowMessage(QStringLiteral("Nessuna ritenuta in stato 'preparato' con la data di versamento indicata."),
                    kWithholdingUpdateTitle);
    return count;
}

}  // namespace velmarp::collections
