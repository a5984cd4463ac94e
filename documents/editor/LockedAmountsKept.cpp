/*
 * Checks that saving a document with locked amounts leaves the money of its rows as stored.
 * ReadLockedRows reads the stored rows that carry an amount, and LockedAmountsRefusal compares
 * them in order with the rows about to be saved, giving a message or an empty text.
 */
#include "editor/LockedAmountsKept.h"

#include <QStringList>
#include <optional>

#include "calc/AmountMath.h"
#include "db/Connection.h"
#include "db/TypedValue.h"

namespace velmarp::documents {

namespace {

const QString kLocked = QStringLiteral(
    "Gli importi del documento sono bloccati perché le sue scadenze risultano saldate o modificate: %1 Per "
    "cambiarli annullare prima i pagamenti nello Scadenziario. Impossibile salvare il documento.");

// Either amount is enough, so a row with a zero taxable amount but a total still counts.
bool hasAmount(const RowAmounts& a) { return !a.taxable.isZero() || !a.total.isZero(); }

}  // namespace

std::vector<LockedRow> ReadLockedRows(db::Connection& c, int esercizio, long long numero) {
    std::vector<LockedRow> rows;
    c.forEachRow(QStringLiteral("SELECT NumRiga, Articolo, Descrizione, TotImp, TotRiga FROM MovimentiMagazzino "
                                "WHERE Esercizio = ? AND Numero = ? ORDER BY OrdRiga, NumRiga"),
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

// Walks both lists once. Stored 10, 20 against saved 10, 5, 20 keeps both and reports 5 as added.
// Saved 20, 10 keeps only the 10, so the second stored row is reported: swapping rows with
// different amounts is refused too.
QString LockedAmountsRefusal(const std::vector<LockedRow>& stored, const std::vector<RowAmounts>& saved) {
    // A row worked out again from its prices may move by less than a cent.
    const auto same = [](const RowAmounts& a, const RowAmounts& b) {
        return SameToTheCent(a.taxable, b.taxable) && SameToTheCent(a.total, b.total);
    };
    // The stored rows met in order among the rows saved; a row saved that is
    // not the next stored one is added (or a stored one changed).
    size_t kept = 0;
    std::optional<RowAmounts> added;
    for (const RowAmounts& a : saved) {
        if (!hasAmount(a)) continue;
        if (kept < stored.size() && same(stored[kept].amounts, a)) ++kept;
        else if (!added) added = a;
    }
    // Tested before the added row, because a changed amount shows up as both a missing and an
    // added row, and naming the stored row tells the user which one to restore.
    if (kept < stored.size())
        return kLocked.arg(QStringLiteral("la riga %1 (%2) non può essere eliminata né cambiare importo.")
                               .arg(stored[kept].numRiga)
                               .arg(stored[kept].label));
    if (added) return kLocked.arg(QStringLiteral("non si può aggiungere una riga di %1.").arg(added->total.toItalian(2)));
    return {};
}

}  // namespace velmarp::documents
