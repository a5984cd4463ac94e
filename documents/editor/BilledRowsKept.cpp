/*
 * Compares what documents bill of each other's rows before and after a save, and words the refusal
 * in Italian when the save may not stand. The link is RifEsercizio, RifNumero and RifNumRiga on a
 * row of MovimentiMagazzino, which name the row it bills. For a document whose rows are billed,
 * ReadStoredRowsBilled takes a snapshot before the rows are rewritten, and SavedRowNumbers and
 * BilledRowRefusal work from it. For a document that bills fee notes, NoteRowsBilledBy is read
 * before the save and NoteRowBillingRefusal reads the database again once the rows are written.
 * Nothing here writes to the database.
 */
#include "editor/BilledRowsKept.h"

#include <QStringList>
#include <algorithm>
#include <set>

#include "calc/AmountMath.h"
#include "calc/OwnCurrency.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "records/BilledRows.h"

namespace velmarp::documents {

namespace {

// Ends both refusals of BilledRowRefusal. The amount is all that is billed when the row is gone,
// but only the shortfall when the row was lowered.
const QString kCreditOnly = QStringLiteral(
    "Una fattura emessa si riduce solo con una nota di credito: emettere una nota di credito di %1.");

// Reads four columns in a row from `first` on, so a query that uses it must select TipoDoc,
// SerieDoc, NumDoc and DataDoc in that order. Series and number are joined without a space: A and
// 12 give "N° A12".
QString labelOf(const db::RowView& v, int first) {
    return QStringLiteral("%1 N° %2%3 del %4")
        .arg(db::TextOf(v.value(first)), db::TextOf(v.value(first + 1)))
        .arg(v.value(first + 2).toInt())
        .arg(v.value(first + 3).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
}

// "<type> N° <series><number> del <date>" of each document, other than the
// row's own and `besides`, whose rows name row `numRiga` of (esercizio, numero).
QString documentsNaming(db::Connection& c, int esercizio, long long numero, long long numRiga,
                        const DocumentKeyPair& besides = {}) {
    QStringList labels;
    // DISTINCT names a document once even when several of its rows bill the same row. Esercizio
    // and Numero are selected, though labelOf does not read them, because a DISTINCT query may
    // sort only by what it selects.
    c.forEachRow(QStringLiteral("SELECT DISTINCT h.TipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc, h.Esercizio, h.Numero "
                                "FROM MovimentiMagazzino m JOIN MovMagTestata h ON h.Esercizio = m.Esercizio AND "
                                "h.Numero = m.Numero WHERE m.RifEsercizio = ? AND m.RifNumero = ? AND m.RifNumRiga = ? "
                                "AND NOT (m.Esercizio = ? AND m.Numero = ?) AND NOT (m.Esercizio = ? AND m.Numero = ?) "
                                "ORDER BY h.Esercizio, h.Numero"),
                 {Value(esercizio), Value(numero), Value(numRiga), Value(esercizio), Value(numero),
                  Value(besides.first), Value(besides.second)},
                 [&](const db::RowView& v) {
                     labels << labelOf(v, 0);
                     return true;
                 });
    return labels.join(QStringLiteral(", "));
}

QString documentLabel(db::Connection& c, int esercizio, long long numero) {
    // Stays empty when the document has no header.
    QString label;
    c.forEachRow(QStringLiteral("SELECT TipoDoc, SerieDoc, NumDoc, DataDoc FROM MovMagTestata WHERE Esercizio = ? AND "
                                "Numero = ?"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     label = labelOf(v, 0);
                     return false;
                 });
    return label;
}

// Whether `figure` lies beyond `limit` by a cent or more (half of it
// rounded up) on the side of a row of amount `amount`, below for a negative
// row: a row worked out again may move by less.
bool beyond(Money figure, Money limit, Money amount) {
    // The sign of `amount` turns the comparison round. For a row of -50, a figure of -60 against a
    // limit of -50 gives -50 - (-60) = 10, which is beyond; for a row of 50, a figure of 50.004
    // gives 0.004, which rounds to nothing and is not.
    const Money by = RoundAmount(amount.isNegative() ? limit - figure : figure - limit, 2, AmountRounding::HalfUp);
    return by > Money();
}

// The stored rows of (esercizio, numero): their taxable in the document's
// own currency (as what is billed of them), labels and highest number.
StoredRowsBilled rowsOf(db::Connection& c, int esercizio, long long numero) {
    // feeNote and billed keep their defaults here. ReadStoredRowsBilled fills them in;
    // NoteRowBillingRefusal needs only the taxable and the labels of a note.
    StoredRowsBilled stored;
    stored.esercizio = esercizio;
    stored.numero = numero;
    c.forEachRow(QStringLiteral("SELECT m.NumRiga, m.c_TotImp, m.Articolo, m.Descrizione, m.TotImp, h.Cambio FROM "
                                "MovimentiMagazzino m JOIN MovMagTestata h ON h.Esercizio = m.Esercizio AND h.Numero = "
                                "m.Numero WHERE m.Esercizio = ? AND m.Numero = ? ORDER BY m.NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     const long long numRiga = v.value(0).toInt();
                     // The header's Cambio decides which of the two stored amounts is read: TotImp
                     // for a document in another currency, c_TotImp otherwise. NoteRowsBilledBy
                     // makes the same choice, and the two must agree or the comparisons would mix
                     // currencies.
                     stored.taxable[numRiga] = db::MoneyOf(v.value(InOtherCurrency(db::DecimalOf(v.value(5))) ? 4 : 1));
                     // Trimmed because the join leaves a stray space when the article or the
                     // description is empty.
                     stored.labels[numRiga] =
                         QStringList{db::TextOf(v.value(2)), db::TextOf(v.value(3))}.join(QLatin1Char(' ')).trimmed();
                     stored.lastNumber = std::max(stored.lastNumber, numRiga);
                     return true;
                 });
    return stored;
}

}  // namespace

// Must run before the rows are rewritten, since the old amounts, labels and highest number come
// from the stored rows. feeNote is only reported: BilledRowRefusal does not look at it, so the
// caller decides whether that check applies.
StoredRowsBilled ReadStoredRowsBilled(db::Connection& c, int esercizio, long long numero) {
    StoredRowsBilled stored = rowsOf(c, esercizio, numero);
    stored.feeNote = IsFeeNote(c, esercizio, numero);
    stored.billed = BilledOfRows(c, esercizio, numero);
    return stored;
}

std::vector<long long> SavedRowNumbers(const StoredRowsBilled& stored, const std::vector<long long>& loaded) {
    std::vector<long long> numbers;
    // An entry of zero in `billed` still keeps the old numbers, although BilledRowRefusal passes
    // over it.
    if (stored.billed.empty()) {
        for (size_t i = 0; i < loaded.size(); ++i) numbers.push_back(static_cast<long long>(i) + 1);
        return numbers;
    }
    std::set<long long> kept;
    // Counting starts from the highest number stored, not the highest loaded, so the number of a
    // row just deleted is not handed to a new one. With rows 1, 2 and 3 stored and 1, 0, 3, 3
    // loaded, the result is 1, 4, 3, 5.
    long long next = stored.lastNumber;
    for (long long number : loaded) {
        // A number the document no longer holds, or already kept by a row above, is a row added.
        const bool keeps = number > 0 && stored.taxable.count(number) && kept.insert(number).second;
        numbers.push_back(keeps ? number : ++next);
    }
    return numbers;
}

QString BilledRowRefusal(db::Connection& c, const StoredRowsBilled& stored, const std::map<long long, Money>& written) {
    // Goes by row number and stops at the first row refused, so the user sees one reason at a
    // time.
    for (const auto& [numRiga, billed] : stored.billed) {
        if (billed.isZero()) continue;
        // The number goes in first and the three texts together in one call, so a percent sign in
        // an article's description is not taken for a placeholder.
        const QString row = QStringLiteral("La riga %1 (%2) è fatturata per %3 da %4")
                                .arg(numRiga)
                                .arg(stored.labels.count(numRiga) ? stored.labels.at(numRiga) : QString(),
                                     billed.toItalian(2),
                                     documentsNaming(c, stored.esercizio, stored.numero, numRiga));
        const auto now = written.find(numRiga);
        if (now == written.end())
            return row + QStringLiteral(": non può essere eliminata. ") + kCreditOnly.arg(billed.toItalian(2));
        const auto was = stored.taxable.find(numRiga);
        // A row billed but not found among the stored ones counts as having been zero.
        const Money then = was == stored.taxable.end() ? Money() : was->second;
        // A row already short of what is billed of it may stay as it is, or come nearer.
        if (beyond(billed, now->second, billed) && beyond(then, now->second, billed))
            return row + QStringLiteral(": non può scendere a %1. ").arg(now->second.toItalian(2)) +
                   kCreditOnly.arg((billed - now->second).toItalian(2));
    }
    return {};
}

std::map<NoteRowKey, Money> NoteRowsBilledBy(db::Connection& c, int esercizio, long long numero) {
    // Several rows of the document may bill the same note row, so their amounts add up under one
    // key: rows of 60 and 40 give 100.
    std::map<NoteRowKey, Money> billed;
    // In the note's currency, as what is billed of its rows.
    c.forEachRow(QStringLiteral("SELECT m.RifEsercizio, m.RifNumero, m.RifNumRiga, m.c_TotImp, m.TotImp, h.Cambio FROM "
                                "MovimentiMagazzino m JOIN MovMagTestata h ON h.Esercizio = m.RifEsercizio AND "
                                "h.Numero = m.RifNumero WHERE m.Esercizio = ? AND m.Numero = ? AND m.RifNumRiga <> 0 "
                                "AND NOT (m.RifEsercizio = m.Esercizio AND m.RifNumero = m.Numero) AND ") +
                     FeeNoteHeader(),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     const Money amount = db::MoneyOf(v.value(InOtherCurrency(db::DecimalOf(v.value(5))) ? 4 : 3));
                     billed[{int(v.value(0).toInt()), v.value(1).toInt(), v.value(2).toInt()}] += amount;
                     return true;
                 });
    return billed;
}

QString NoteRowBillingRefusal(db::Connection& c, int esercizio, long long numero,
                              const std::map<NoteRowKey, Money>& before) {
    // The note rows this save bills otherwise than before, by note.
    std::map<DocumentKeyPair, std::map<long long, std::pair<Money, Money>>> changed;  // NumRiga: before, now
    // Reads the rows as just written, so `before` has to be taken before the save. Note rows
    // billed for the same amount as before are left out, so a document that was already over the
    // limit can still be saved for other changes.
    for (const auto& [key, now] : NoteRowsBilledBy(c, esercizio, numero)) {
        const auto was = before.find(key);
        const Money then = was == before.end() ? Money() : was->second;
        if (now != then) changed[{std::get<0>(key), std::get<1>(key)}][std::get<2>(key)] = {then, now};
    }
    for (const auto& [note, rows] : changed) {
        // Grouping by note lets these two reads run once for each note rather than once for each
        // row. The figure already includes this document's new rows.
        const std::map<long long, Money> figure = BilledOfRows(c, note.first, note.second);
        const StoredRowsBilled noteRows = rowsOf(c, note.first, note.second);
        for (const auto& [numRiga, amounts] : rows) {
            const auto row = noteRows.taxable.find(numRiga);
            const auto billed = figure.find(numRiga);
            if (row == noteRows.taxable.end() || billed == figure.end()) continue;
            const Money amount = row->second;
            // Takes both a rise and a total beyond the row. On a note row of 100 with 70 billed by
            // others, going from 20 to 40 makes 110 and is refused; with the same 70, going from
            // 40 to 35 still makes 105 but passes, being a step down.
            const bool overbilled =
                beyond(amounts.second, amounts.first, amount) && beyond(billed->second, amount, amount);
            // Lowered below nothing: the document would give back what others billed of the row.
            const bool underbilled =
                beyond(amounts.first, amounts.second, amount) && beyond(Money(), amounts.second, amount);
            if (!overbilled && !underbilled) continue;
            // This document's own row numbers, as saved, for the message; their count chooses the
            // Italian singular or plural.
            QStringList ours;
            c.forEachRow(QStringLiteral("SELECT NumRiga FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? AND "
                                        "RifEsercizio = ? AND RifNumero = ? AND RifNumRiga = ? ORDER BY NumRiga"),
                         {Value(esercizio), Value(numero), Value(note.first), Value(note.second), Value(numRiga)},
                         [&](const db::RowView& v) {
                             ours << QString::number(v.value(0).toInt());
                             return true;
                         });
            const bool many = ours.size() > 1;
            // labels.at cannot throw here: rowsOf fills labels and taxable together, and the row
            // was found in taxable above.
            const QString bills =
                QStringLiteral("%1 %2 del documento %3 %4 della riga %5 (%6) di %7")
                    .arg(many ? QStringLiteral("Le righe") : QStringLiteral("La riga"), ours.join(QStringLiteral(", ")),
                         many ? QStringLiteral("fatturano") : QStringLiteral("fattura"), amounts.second.toItalian(2),
                         QString::number(numRiga), noteRows.labels.at(numRiga),
                         documentLabel(c, note.first, note.second));
            if (underbilled)
                return bills + QStringLiteral(": meno di niente, perché %1 quanto ne fatturano %2. Una fattura emessa "
                                              "si riduce solo con una nota di credito. Impossibile salvare il "
                                              "documento.")
                                   .arg(many ? QStringLiteral("ne detraggono") : QStringLiteral("ne detrae"),
                                        documentsNaming(c, note.first, note.second, numRiga, {esercizio, numero}));
            // Takes this document's share out of the total to get what the others left. With a row
            // of 100, a total of 110 and 40 billed here, 100 - (110 - 40) leaves 30.
            const Money leaves = amount - (billed->second - amounts.second);
            return bills + QStringLiteral(", che ne lascia da fatturare %1: un documento non può fatturare più di quanto "
                                          "la riga della nota lascia da fatturare. Impossibile salvare il documento.")
                               .arg(leaves.toItalian(2));
        }
    }
    return {};
}

}  // namespace velmarp::documents
