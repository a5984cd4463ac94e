#pragma once
// What "&Conferma" of the statistics window does: the output dialog, the
// statistic computed into the workstation's rows in one transaction, and its
// template printed with the title, the selection and the subtitle. Kinds an
// extension added are handed to it first ("STATEXEC").

#include <QString>

#include "prints/PrintContext.h"
#include "prints/StatFill.h"

class QObject;

namespace velmarp::db {
class Dialect;
}

namespace velmarp::reports {

// The formulas of a statistic's report.
QStringList StatFormulas(const QString& idpc, const QString& title, const QString& typeDescription,
                         const StatFilter& filter, const QString& contributionPercent, const QString& subtitle);

// The view of the services' margins (code 6) over the workstation's rows:
// service, description, group and line (code - description), unit,
// quantity to two decimals, "ValoreVenduto", "CostoVenduto", margin and
// "Margine%".
QString MarginViewSql(const db::Dialect& dialect, const QString& idpc);

// `extensionItem`: the item value of an entry an extension added (0: a
// built-in kind, whose code is filter.code); when its answer asks output
// option 3, the margins are shown in a view and nothing is printed. False
// when nothing was printed or shown.
bool RunStatistic(const PrintContext& context, StatFilter filter, const QString& typeDescription, int extensionItem,
                  QObject* window);

}  // namespace velmarp::reports
