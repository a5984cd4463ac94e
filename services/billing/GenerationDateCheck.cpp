/*
 * Checks a date against the limits stored for a fiscal year and words the refusal.
 */
#include "billing/GenerationDateCheck.h"

#include "db/Connection.h"

namespace velmarp::services {

QString GenerationDateRefusal(db::Connection& c, int esercizio, const QDateTime& date) {
    const db::Recordset y = c.query(
        QStringLiteral("SELECT esczanno, esczdatini, esczdatfin FROM TbEsercizi WHERE escznum = ?"), {Value(esercizio)});
    // Only the days are compared, so any time on the first or last day is inside. A missing year
    // or an invalid date counts as outside, and its place in the message stays empty.
    const bool inside = !y.isEmpty() && date.isValid() && date.date() >= y.dateTime("esczdatini").date() &&
                        date.date() <= y.dateTime("esczdatfin").date();
    if (inside) return QString();
    return QStringLiteral("Attenzione: La data di creazione documenti %1 non rientra nell'esercizio corrente [%2]. "
                          "Cambiare l'esercizio di competenza prima di generare i nuovi documenti.")
        .arg(date.isValid() ? date.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
             y.isEmpty() ? QString() : QString::number(y.integer("esczanno")));
}

}  // namespace velmarp::services
