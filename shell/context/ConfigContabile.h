#pragma once
// Loading the company and fiscal-year context of the session, and the
// fiscal-year look-ups by date and calendar year.

#include <QDate>
#include <QString>

#include "context/FiscalYearContext.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct AppSession;

// Reloads the whole context from the company database for the session's
// company; also sets the session's company name, temporary folder (the
// program folder when the company names none), custom print code and work
// date. Missing data shows its message and leaves the no-year values; a
// database error goes to the error reporter step by step. A NULL year number
// counts as no year.
void CaricaConfigContabile(db::Connection& company, AppSession& session, ConfigContabile& context,
                           const QString& programFolder);

// The number of the fiscal year that holds the date (compared as a day), with
// its first and last day; 0 and the dates untouched when none.
int EsercizioDaData(db::Connection& company, const QDate& date, QDate& first, QDate& last);
// The first and last day and calendar year of a year number; 1/1/1900 twice and 0 when missing.
void EsercizioInfo(db::Connection& company, int number, QDate& first, QDate& last, int& calendarYear);
// The number of the first fiscal year of that calendar year, 0 when none.
int EsercizioDaAnno(db::Connection& company, int calendarYear);

}  // namespace velmarp
