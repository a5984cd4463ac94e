#include "editor/LockedAmountsKept.h"

#include <QStringList>

#include "calc/AmountMath.h"
#include "db/Connection.h"
#include "db/TypedValue.h"

namespace velmarp::documents {

namespace {

const QString kLocked = QStringLiteral(
    "Gli importi del documento sono bloccati perché le sue scadenze risultano saldate o modificate: %1 Per "
    "cambiarli annullare prima i pagamenti nello Scadenziario. Impossibile salvare il documento.");

bool hasAmount(const RowAmounts& a) { return !a.taxable.isZero() || !a.total.isZero(); }

}  // namespace

std::vector<LockedRow> ReadLockedRows(db::Connection& c, int esercizio, long long numero) {
    std::vector<LockedRow> rows;
    c.forEachRow(QStringLiteral("SELECT NumRiga, Articolo, Descrizione, TotImp, TotRiga FROM MovimentiMagazzino "
                                "WHERE Esercizio = ? AND Numero = ? ORDER BY NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     LockedRow row{v.value(0).toInt(),
                                   QStringList{db::TextOf(v.value(1)), db::TextOf(v.value(2))}
                                       .join(QLatin1Char(' '))
                                       .trimmed(),
                                   {db::MoneyOf(v.value(3)), db::MoneyOf(v.value(4))}};
                     if (hasAmount(row.amounts)) rows.push_back(std::move(row));
                     return true;
                 });
    return rows;
}

QString LockedAmountsRefusal(const std::vector<LockedRow>& stored, const std::vector<RowAmounts>& saved) {
    std::vector<RowAmounts> amounts;
    for (const RowAmounts& a : saved)
        if (hasAmount(a)) amounts.push_back(a);
    for (size_t i = 0; i < stored.size(); ++i) {
        const RowAmounts& was = stored[i].amounts;
        // A row worked out again from its prices may move by less than a cent.
        if (i < amounts.size() && SameToTheCent(was.taxable, amounts[i].taxable) &&
            SameToTheCent(was.total, amounts[i].total))
            continue;
        return kLocked.arg(QStringLiteral("la riga %1 (%2) non può essere eliminata né cambiare importo.")
                               .arg(stored[i].numRiga)
                               .arg(stored[i].label));
    }
    if (amounts.size() > stored.size())
        return kLocked.arg(QStringLiteral("non si può aggiungere una riga di %1.")
                               .arg(amounts[stored.size()].total.toItalian(2)));
    return {};
}

}  // namespace velmarp::documents
