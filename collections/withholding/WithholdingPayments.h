#pragma once
// The F24 payments of the withholding entries (Ritenute): the preparation
// moves the open entries of a payment-date range to state 5 with the date
// the tax will be paid; the registration moves the prepared entries of that
// date to state 9 with the details of the payment made. Each is one
// operation: a failure is rolled back, then shown.

#include <QDate>
#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::collections {

inline const QString kWithholdingUpdateTitle = QStringLiteral("Aggiornamento ritenute");

// The open entries (state 0 or none) paid from `from` to `to`, days included.
int CountWithholdingsToPrepare(db::Connection& connection, const QDate& from, const QDate& to);

// Provisional: counts the entries and says how many would be prepared.
// Definitive: moves them to state 5 with `paymentDate` and says how many.
// Answers the number of entries (moved or to move); -1 when the update failed.
int PrepareWithholdingPayment(db::Connection& connection, const QDate& from, const QDate& to,
                              const QDate& paymentDate, bool definitive);

// The prepared entries (state 5) of `paymentDate` move to state 9 with
// `details`; says "Aggiornamento eseguito con successo!" when some moved,
// else that none matched. Answers the rows moved; -1 when the update failed.
int RegisterWithholdingPayment(db::Connection& connection, const QDate& paymentDate, const QString& details);

}  // namespace velmarp::collections
