/*
 * Looks up, reads and saves the yearly counters kept in Contatori, one row per fiscal year and
 * counter name. A fixed table describes the three kinds; callers find one by mode or command key
 * and hand it to SaveRegistrationCounter, which takes the row's name and description from it. Only
 * the warehouse registration counter is compared with numbers already in use.
 */
#include "admin/RegistrationCounter.h"

#include <array>

#include "admin/NumberingSeries.h"
#include "core/Prompt.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"

namespace velmarp::documents {

namespace {

// Built once on first use and kept for the life of the program, so the pointers the two lookups
// return stay valid and must not be deleted.
const std::array<RegistrationCounterKind, 3>& kinds() {
    static const std::array<RegistrationCounterKind, 3> all{{
        {0, QStringLiteral("magazzino\\numerazione"), CounterRegistration, QStringLiteral("Movimenti di magazzino"),
         QStringLiteral("Progressivi numerazione movimenti di magazzino"),
         QStringLiteral(" movimentazioni di magazzino;")},
        {3, QStringLiteral("contab\\numregriba"), QStringLiteral("RIBA"),
         QStringLiteral("Distinte presentazione Ri.Ba."),
         QStringLiteral("Progressivo numerazione distinte presentazione Ri.Ba."), QStringLiteral(" distinte Ri.Ba.;")},
        {4, QStringLiteral("contab\\numregass"), QStringLiteral("ASS"), QStringLiteral("Assegni"),
         QStringLiteral("Progressivo numerazione titoli"), QStringLiteral(" titoli;")},
    }};
    return all;
}

// Takes the whole fiscal year, whatever the document type or series, because registration numbers
// are looked up by year alone. A year with no movements gives NULL from MAX, returned as 0.
long long highestRegistration(db::Connection& c, int esercizio) {
    long long highest = 0;
    c.forEachRow(QStringLiteral("SELECT MAX(Numero) FROM MovMagTestata WHERE Esercizio = ?"), {Value(esercizio)},
                 [&](const db::RowView& r) {
                     highest = r.value(0).isNull() ? 0 : r.value(0).toInt();
                     return false;
                 });
    return highest;
}

}  // namespace

// Modes other than 0, 3 and 4 give nullptr, so the caller must test the result before using it.
const RegistrationCounterKind* RegistrationCounterOfMode(int mode) {
    for (const RegistrationCounterKind& k : kinds())
        if (k.mode == mode) return &k;
    return nullptr;
}

// Letter case is ignored, but the rest of the key must match whole, backslash included; an unknown
// key gives nullptr.
const RegistrationCounterKind* RegistrationCounterOfKey(const QString& key) {
    for (const RegistrationCounterKind& k : kinds())
        if (k.commandKey.compare(key, Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

// An empty optional means the year has no row for this counter, which keeps it distinct from a
// stored 0.
std::optional<long long> ReadRegistrationCounter(db::Connection& connection, int esercizio, const QString& quale) {
    const db::Recordset r = connection.query(
        QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = ? AND CTQuale = ?"),
        {Value(esercizio), Value(quale)});
    if (r.isEmpty()) return std::nullopt;
    return r.integer(QStringLiteral("CTUltimoNumero"));
}

bool SaveRegistrationCounter(const DocumentContext& context, const RegistrationCounterKind& kind, int esercizio,
                             long long number) {
    if (number < 1) {
        ShowMessage(QStringLiteral("Il numero di registrazione deve essere necessariamente maggiore di 0!"), QString(),
                    PromptIcon::Warning);
        return false;
    }
    // The next registration stores one more than the counter holds.
    if (number >= HighestStoredNumber) {
        // The limit itself is refused, so the message names the largest accepted value, one below
        // it.
        ShowMessage(QStringLiteral("Il numero di registrazione non può superare %1!")
                        .arg(NumberLimitText(HighestStoredNumber - 1)),
            QString(), PromptIcon::Warning);
        return false;
    }
    const QString title = QStringLiteral("Salvataggio numerazione");
    db::Connection& c = context.connection;
    // The RIBA and ASS counters skip this test and are saved without a question. For the warehouse
    // counter, with 120 as the highest registration, 120 asks and 121 does not.
    if (kind.quale == CounterRegistration) {
        long long used = 0;
        if (!db::RunOperation(c, title, [&] { used = highestRegistration(c, esercizio); })) return false;
        if (number <= used && !ConfirmNumberAlreadyUsed()) return false;
    }
    return db::RunOperation(c, title, [&] {
        const std::vector<Value> key{Value(esercizio), Value(kind.quale)};
        // Read under the dialect's lock, in the same operation as the write, to choose between
        // adding the row and updating it.
        const db::Recordset row = c.query(
            QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = ? AND CTQuale = ?") +
                c.dialect().forUpdate(),
            key);
        // Both branches write the description, so an existing row takes on the current text of its
        // kind along with the new number.
        if (row.isEmpty())
            c.execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTDescrizione, CTUltimoNumero) "
                                     "VALUES (?, ?, ?, ?)"),
                      {key[0], key[1], Value(kind.descrizione), Value(number)});
        else
            c.execute(QStringLiteral("UPDATE Contatori SET CTDescrizione = ?, CTUltimoNumero = ? WHERE CTEsercizio = ? "
                                     "AND CTQuale = ?"),
                      {Value(kind.descrizione), Value(number), key[0], key[1]});
    });
}

}  // namespace velmarp::documents
