/*
 * Answers from one row of TbEsercizi, using the flag for the year itself and the presence of a
 * date for its stock.
 */
#include "lookups/FiscalYearClosing.h"

#include "db/Connection.h"

namespace velmarp::documents {

namespace {
constexpr int kClosedYearFlag = 2;
}

bool ControlloEsercizioChiuso(const DocumentContext& context, int esercizio, bool stock, QDateTime& closingDate) {
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT esczflag, dtChiusuraMag FROM TbEsercizi WHERE escznum = ?"), {Value(esercizio)});
    if (r.isEmpty()) return false;
    if (!stock) return r.integer(QStringLiteral("esczflag")) == kClosedYearFlag;
    const QDateTime closing = r.dateTime(QStringLiteral("dtChiusuraMag"));
    // `closingDate` is written only past this test, so the caller's value survives every false
    // answer.
    if (!closing.isValid()) return false;
    closingDate = closing;
    return true;
}

}  // namespace velmarp::documents
