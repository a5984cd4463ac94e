/*
 * Works out how much a document still has to claim through the due dates of the notes its rows
 * name, and on which instalments. NamedDocuments gathers those notes, each flagged for holding due
 * dates, and both public functions judge that map through AllHoldDueDates.
 * InstalmentsOwedThroughNotes then totals the notes' instalments, ranks the document behind the
 * ones made earlier on the same notes, and spreads what remains over the open instalments.
 * Everything is read from the database and nothing is written.
 */
#include "records/NoteInstalmentsOwed.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "calc/Currencies.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "records/BilledRows.h"

namespace velmarp::documents {

namespace {

// The documents the rows of (esercizio, numero) name, each with whether it holds due dates.
std::map<DocumentKeyPair, bool> NamedDocuments(db::Connection& c, int esercizio, long long numero) {
    std::map<DocumentKeyPair, bool> named;
    // Rows with RifNumero 0 name no document, and a row naming its own document is left out, so a
    // document never counts as its own note. DISTINCT gives one line per named document however
    // many rows point at it.
    c.forEachRow(QStringLiteral("SELECT DISTINCT m.RifEsercizio, m.RifNumero, CASE WHEN EXISTS (SELECT 1 FROM Scadenze "
                                "s WHERE s.Esercizio = m.RifEsercizio AND s.NumRegMag = m.RifNumero) THEN 1 ELSE 0 END "
                                "FROM MovimentiMagazzino m WHERE m.Esercizio = ? AND m.Numero = ? AND m.RifNumero <> 0 "
                                "AND NOT (m.RifEsercizio = m.Esercizio AND m.RifNumero = m.Numero)"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     named[{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))}] = db::IntegerOf(v.value(2)) != 0;
                     return true;
                 });
    return named;
}

// With `held` true this asks whether every document holds due dates, with false whether none does;
// a mixture fails both. The empty check is needed because all_of is true of an empty map, and a
// document naming nothing must not pass.
bool AllHoldDueDates(const std::map<DocumentKeyPair, bool>& named, bool held) {
    return !named.empty() &&
           std::all_of(named.begin(), named.end(), [held](const auto& document) { return document.second == held; });
}

// The condition, on the header aliased `h`, of a credit note.
const char* const kCreditNoteHeader =
    "EXISTS (SELECT 1 FROM TipiDoc k WHERE k.Codice = h.TipoDoc AND k.Categoria = 'NC')";

// What a document asks (its total less its withholding), in its currency,
// read from the columns of kAskedColumns from `at` on.
Money AskedOf(const DocumentContext& context, const db::RowView& v, int at) {
    // The withholding goes through AmountInDocumentCurrency before being subtracted, so both terms
    // are in one currency. A zero rate gives nothing to convert by, and the withholding is then
    // subtracted as stored.
    const Money withholding = db::MoneyOf(v.value(at + 1));
    const Decimal8 rate = db::DecimalOf(v.value(at + 3));
    return db::MoneyOf(v.value(at)) -
           (rate.isZero() ? withholding
                          : AmountInDocumentCurrency(context, withholding, db::TextOf(v.value(at + 2)), rate));
}

// AskedOf reads these four by position, so their order must match its offsets. They also shift
// what follows them in a SELECT: after h.ID they fill columns 1 to 4, which puts the flag of the
// first query at 5.
const char* const kAskedColumns = "h.Totale, h.c_TotRit, h.CodVal, h.Cambio";

// The order tuple compares the due date first; the note's key, NRata and IDRec break ties, so that
// instalments due on the same day come out in the same sequence at each call.
struct OpenInstalment {
    std::tuple<QDateTime, int, long long, long long, long long> order;  // due date, note, NRata, IDRec
    OwedInstalment owed;
};

}  // namespace

// `!creditNote` picks the test: an invoice passes when every named document holds due dates, a
// credit note when none does.
bool DueDatesAskedElsewhere(db::Connection& connection, int esercizio, long long numero, bool creditNote) {
    return AllHoldDueDates(NamedDocuments(connection, esercizio, numero), !creditNote);
}

// Example: the notes' instalments ask 1000 and leave 300 open, so 700 is paid. Earlier documents
// ask 400 and this one 500: 400 + 500 - 700 leaves 200 owed, within both 500 and the 300 open.
// With two open instalments of 150, the first is stated for 150 and the second for 50.
std::optional<std::vector<OwedInstalment>> InstalmentsOwedThroughNotes(const DocumentContext& context, int esercizio,
                                                                       long long numero) {
    db::Connection& c = context.connection;
    // The document: its ID, what it asks, whether it holds due dates of its own or is a credit note.
    std::optional<long long> id;
    // Set for a credit note or a document with due dates of its own; either way the notes'
    // instalments do not speak for it.
    bool apart = false;
    Money asks;
    c.forEachRow(QStringLiteral("SELECT h.ID, %1, CASE WHEN %2 OR EXISTS (SELECT 1 FROM Scadenze o WHERE o.Esercizio = "
                                "h.Esercizio AND o.NumRegMag = h.Numero) THEN 1 ELSE 0 END FROM MovMagTestata h WHERE "
                                "h.Esercizio = ? AND h.Numero = ?")
                     .arg(QLatin1String(kAskedColumns), QLatin1String(kCreditNoteHeader)),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     id = db::IntegerOf(v.value(0));
                     asks = AskedOf(context, v, 1);
                     apart = db::IntegerOf(v.value(5)) != 0;
                     return false;
                 });
    // A document that is not stored leaves `id` empty and gets the same answer as one standing
    // apart.
    if (!id || apart) return std::nullopt;
    const std::map<DocumentKeyPair, bool> notes = NamedDocuments(c, esercizio, numero);
    if (!AllHoldDueDates(notes, true)) return std::nullopt;

    // What the notes' instalments ask, and those left open.
    Money asked, open;
    std::vector<OpenInstalment> instalments;
    // What the documents billing the notes before this one ask, their credit notes' credits taken off.
    std::map<DocumentKeyPair, Money> earlier;
    for (const auto& named : notes) {
        const DocumentKeyPair& note = named.first;
        // The instalment's full amount enters `asked` before any test, so one that is paid or
        // settled still counts and shows up as paid in asked - open.
        c.forEachRow(QStringLiteral("SELECT r.IDRec, r.DataScad, r.Tipo, r.Importo, r.Pagato, r.flg1, r.NRata FROM "
                                    "Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
                                    "WHERE s.Esercizio = ? AND s.NumRegMag = ?"),
                     {Value(note.first), Value(note.second)}, [&](const db::RowView& v) {
                         const Money amount = db::MoneyOf(v.value(3));
                         asked += amount;
                         // An instalment flagged flg1 has nothing left, whatever Pagato says. One
                         // paid beyond its amount is skipped below too, so the excess never lowers
                         // `open`: 120 paid on 100 counts as 100.
                         const Money left = db::BooleanOf(v.value(5)) ? Money() : amount - db::MoneyOf(v.value(4));
                         if (left <= Money()) return true;
                         open += left;
                         OpenInstalment i;
                         i.owed = {db::IntegerOf(v.value(0)), db::DateTimeOf(v.value(1)), db::TextOf(v.value(2)), left};
                         i.order = {i.owed.dataScad, note.first, note.second, db::IntegerOf(v.value(6)), i.owed.idRata};
                         instalments.push_back(std::move(i));
                         return true;
                     });
        // "Earlier" means a lower header ID than this document's. Credit notes are kept out here
        // because their amounts are subtracted separately below.
        c.forEachRow(QStringLiteral("SELECT DISTINCT h.Esercizio, h.Numero, %1 FROM MovMagTestata h JOIN "
                                    "MovimentiMagazzino m ON m.Esercizio = h.Esercizio AND m.Numero = h.Numero WHERE "
                                    "m.RifEsercizio = ? AND m.RifNumero = ? AND h.ID < ? AND NOT %2")
                         .arg(QLatin1String(kAskedColumns), QLatin1String(kCreditNoteHeader)),
                     {Value(note.first), Value(note.second), Value(*id)}, [&](const db::RowView& v) {
                         // Keyed by document, so an invoice billing two of the notes is found
                         // twice but counted once.
                         earlier[{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))}] = AskedOf(context, v, 2);
                         return true;
                     });
    }
    Money before;
    // Also keyed by document: a credit note naming two of the earlier invoices is deducted once.
    // The query sets no limit on its ID, so a credit note made after this document counts as well.
    std::map<DocumentKeyPair, Money> credits;
    for (const auto& [document, documentAsks] : earlier) {
        before += documentAsks;
        c.forEachRow(QStringLiteral("SELECT DISTINCT h.Esercizio, h.Numero, %1 FROM MovMagTestata h JOIN "
                                    "MovimentiMagazzino m ON m.Esercizio = h.Esercizio AND m.Numero = h.Numero WHERE "
                                    "m.RifEsercizio = ? AND m.RifNumero = ? AND %2")
                         .arg(QLatin1String(kAskedColumns), QLatin1String(kCreditNoteHeader)),
                     {Value(document.first), Value(document.second)}, [&](const db::RowView& v) {
                         credits[{int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1))}] = AskedOf(context, v, 2);
                         return true;
                     });
    }
    for (const auto& [credit, creditAsks] : credits) before -= creditAsks;

    // Whatever the instalments no longer leave open is taken as paid, whether collected or
    // settled.
    const Money paid = asked - open;
    // The upper bound is raised to zero for a document asking a negative amount, since std::clamp
    // requires its bounds in order.
    Money owed = std::clamp(before + asks - paid, Money(), std::max(asks, Money()));
    owed = std::min(owed, open);
    // Sorting must precede the spread below, which uses up `owed` from the front.
    std::sort(instalments.begin(), instalments.end(),
              [](const OpenInstalment& a, const OpenInstalment& b) { return a.order < b.order; });
    std::vector<OwedInstalment> stated;
    for (OpenInstalment& i : instalments) {
        if (owed <= Money()) break;
        // Only the last instalment reached can be cut down; those after it are not stated.
        i.owed.amount = std::min(i.owed.amount, owed);
        owed -= i.owed.amount;
        stated.push_back(std::move(i.owed));
    }
    // An empty list means nothing is owed any more, which callers must keep apart from nullopt,
    // the answer when the notes do not ask this document's money.
    return stated;
}

}  // namespace velmarp::documents
