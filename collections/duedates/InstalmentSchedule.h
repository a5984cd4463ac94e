#pragma once
// The instalment schedule: a document's amounts turned into dated instalments
// by its payment terms or by its payment plan.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/FixedDecimal.h"
#include "duedates/DueDateRecords.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

inline constexpr int ScheduleUnknownTerms = -2;
inline constexpr int SchedulePlanMismatch = 157;

// Fills `rate` with the instalments (NRata from 1) and answers 0; answers
// ScheduleUnknownTerms with no instalments when the terms do not exist, and
// SchedulePlanMismatch with the plan's instalments when the plan does not add
// up to the document. Terms of type "PA" give 0 and no instalments. Messages
// for the user are added to `warnings`, to be shown once the caller's work is
// done. Database errors are thrown.
int CalcolaRate(const documents::DocumentContext& context, const QString& codPag, const QDate& dataIni,
                Money imponibile, Money imposta, Money totale, Money spese, const QString& codVal,
                std::vector<RataScadenza>& rate, long long pianoPag, QStringList& warnings);

// `date` moved by `days`: whole calendar months when days is a multiple of 30
// (the month's last day when the day does not exist), else days.
QDate MoveByTermDays(const QDate& date, int days);

// `value` rounded half up to `decimals` (0 to 4) places.
Money RoundToDecimals(Money value, int decimals);

}  // namespace velmarp::collections
