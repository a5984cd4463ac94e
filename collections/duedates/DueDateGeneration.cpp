/*
 * Turns a stored document or an accounting registration into a header in Scadenze with its
 * instalments in ScadRighe. CreaScadenze runs Generate as one operation; Generate finds the
 * registrations already there, loads the source, has the schedule computed, and only then takes a
 * number, removes the old rows and stores the new ones. A schedule that is refused therefore
 * leaves the tables as they were. Amounts stay unsigned until StoreRegistration applies the sign.
 */
#include "duedates/DueDateGeneration.h"

#include "CollectionsLog.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "duedates/DueDateSources.h"
#include "duedates/InstalmentSchedule.h"
#include "records/NoteInstalmentsOwed.h"
#include "records/OperationResult.h"

namespace velmarp::collections {

namespace {

const QString kTitle = QStringLiteral("Generazione scadenze documento");

Money Signed(Money m, int sign) { return sign < 0 ? -m : m; }

// The registrations of the year whose `column` holds `number`. Sorted on
// "Numero + 0" so that SQLite finds them through the column's index instead
// of walking the whole year in key order to spare the sort.
std::vector<long long> RegistrationsBy(db::Connection& c, int esercizio, const QString& column, long long number) {
    // `column` becomes part of the SQL text and is not a bound value, so pass only literal column
    // names, as the callers here do.
    db::Recordset rs = c.query(
        QStringLiteral("SELECT Numero FROM Scadenze WHERE Esercizio = ? AND %1 = ? ORDER BY Numero + 0").arg(column),
        {Value(esercizio), Value(number)});
    std::vector<long long> numbers;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) numbers.push_back(rs.integer("Numero"));
    return numbers;
}

// Deletes the instalments before the header they hang on. An empty list does nothing, so callers
// need not test whether older registrations exist.
void RemoveRegistrations(db::Connection& c, int esercizio, const std::vector<long long>& numbers) {
    for (long long numero : numbers) {
        c.executeDeferred(QStringLiteral("DELETE FROM ScadRighe WHERE Esercizio = ? AND Numero = ?"),
                          {Value(esercizio), Value(numero)});
        c.executeDeferred(QStringLiteral("DELETE FROM Scadenze WHERE Esercizio = ? AND Numero = ?"),
                          {Value(esercizio), Value(numero)});
    }
}


// Inserts the row, or rewrites the columns of the row already under that key.
void WriteHeader(db::Connection& c, int esercizio, long long numero, QStringList columns, std::vector<Value> values) {
    // `columns` and `values` are matched by position: the two lists must have the same length and
    // order. Neither may contain Esercizio or Numero, which are added here.
    const db::Dialect& d = c.dialect();
    const bool exists = !c.query(QStringLiteral("SELECT Numero FROM Scadenze WHERE Esercizio = ? AND Numero = ?"),
                                 {Value(esercizio), Value(numero)})
                             .isEmpty();
    if (exists) {
        QStringList sets;
        for (const QString& column : columns) sets << d.identifier(column) + QStringLiteral(" = ?");
        // The key goes last because the two placeholders of the WHERE clause follow those of the
        // SET list.
        values.insert(values.end(), {Value(esercizio), Value(numero)});
        c.executeDeferred(
            QStringLiteral("UPDATE Scadenze SET %1 WHERE Esercizio = ? AND Numero = ?").arg(sets.join(", ")), values);
        return;
    }
    // Both lists grow by the key in the same order, so the position match still holds for the
    // INSERT.
    columns << QStringLiteral("Esercizio") << QStringLiteral("Numero");
    values.insert(values.end(), {Value(esercizio), Value(numero)});
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    c.executeDeferred(
        QStringLiteral("INSERT INTO Scadenze (%1) VALUES (%2)").arg(d.identifiers(columns), marks.join(", ")), values);
}

// What is known of the registration apart from its amounts. `numero` stays 0 until Generate takes
// one just before storing; a 0 in `numReg` or `numRegMag` means no link on that side; `sign` is 1
// or -1.
struct Registration {
    int esercizio = 0;
    long long numero = 0;
    long long numReg = 0;
    long long numRegMag = 0;
    int sign = 1;
};

void StoreRegistration(const documents::DocumentContext& context, const Registration& r, const ScadenzeSource& s,
                       const std::vector<RataScadenza>& rate) {
    db::Connection& c = context.connection;
    // The sign is applied before the conversion, so each c_ column is derived from the signed
    // amount. With sign -1, a total of 100 at rate 1.5 is stored as TotScad -100 and c_TotScad
    // -150.
    const Money imponibile = Signed(s.Imponibile, r.sign), imposta = Signed(s.Imposta, r.sign),
                spese = Signed(s.Spese, r.sign), totale = Signed(s.Totale, r.sign);
    WriteHeader(
        c, r.esercizio, r.numero,
        {"CodPag", "CodBanca", "CodAgente", "DataIni", "CodVal", "Cambio", "TotImp", "TotIVA", "TotSpese", "TotScad",
         "c_TotImp", "c_TotIva", "c_TotSpese", "c_TotScad", "NumReg", "NumRegMag", "Tipo", "CodAnag", "Causale",
         "SerieDoc", "NumDoc", "DataDoc", "Documento", "User", "Time", "Mode"},
        {Value(s.CodPag), Value(s.CodBanca), Value(s.CodAgente), Value(s.DataIni), Value(s.CodVal), Value(s.Cambio),
         Value(imponibile), Value(imposta), Value(spese), Value(totale), Value(InCompanyCurrency(imponibile, s.Cambio)),
         Value(InCompanyCurrency(imposta, s.Cambio)), Value(InCompanyCurrency(spese, s.Cambio)),
         Value(InCompanyCurrency(totale, s.Cambio)), Value(r.numReg), Value(r.numRegMag), Value(s.Tipo),
         Value(s.CodAnag), Value(s.Causale), Value(s.SerieDoc), Value(s.NumDoc), Value(s.DataDoc), Value(s.Documento),
         Value(context.userName.left(20)), Value(Now()), Value(2)});
    qCDebug(lcCollections).noquote() << QStringLiteral("Salvataggio testata scadenza - Esercizio=%1 Numreg=%2")
                                            .arg(r.esercizio)
                                            .arg(r.numero);

    // Compared without regard to case, since Tipo is copied from the source row as it is written
    // there.
    const bool clientTransfer = s.Tipo.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0;
    for (const RataScadenza& rata : rate) {
        // The schedule leaves the instalment's rate at 0, which stands for the header's rate.
        const Decimal8 cambio = rata.Cambio.isZero() ? s.Cambio : rata.Cambio;
        const Money importo = Signed(rata.Importo, r.sign), pagato = Signed(rata.Pagato, r.sign);
        // The bank is written on an instalment only when it is a bank transfer and the party is a
        // client; other instalments get an empty BancaAppoggio.
        const bool bankTransfer = rata.Tipo == PaymentTypeBankTransfer && clientTransfer;
        c.executeDeferred(
            QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, DataPag, CodVal, Cambio, "
                           "Importo, Pagato, c_Importo, c_Pagato, Sollecito, flg1, Flg2, flg3, Note, BancaAppoggio, "
                           "%1, %2, Mode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2)")
                .arg(c.dialect().identifier(QStringLiteral("User")), c.dialect().identifier(QStringLiteral("Time"))),
            {Value(r.esercizio), Value(r.numero), Value(rata.NRata), Value(rata.Tipo), Value(rata.DataScad),
             Value(rata.DataPag), Value(rata.CodVal), Value(cambio), Value(importo), Value(pagato),
             Value(InCompanyCurrency(importo, s.Cambio)), Value(InCompanyCurrency(pagato, s.Cambio)),
             Value(rata.Sollecito), Value(rata.flg1), Value(rata.Flg2), Value(rata.flg3), Value(rata.Note),
             Value(bankTransfer ? s.CodBanca : QString()), Value(context.userName.left(20)), Value(Now())});
        qCDebug(lcCollections).noquote()
            << QStringLiteral("Salvataggio rata scadenza - Esercizio=%1 Numreg=%2 Rata=%3")
                   .arg(r.esercizio)
                   .arg(r.numero)
                   .arg(rata.NRata);
    }
}

int Generate(const documents::DocumentContext& context, int esercizio, long long numRegCont, long long numRegMag,
             int nSegno, QStringList& warnings) {
    db::Connection& c = context.connection;
    // Only the direction of nSegno counts: a negative value becomes -1, and zero or a positive one
    // becomes 1, so a value such as -3 cannot scale the amounts.
    Registration r{esercizio, 0, numRegCont, numRegMag, nSegno < 0 ? -1 : 1};
    std::vector<long long> old;
    std::optional<ScadenzeSource> source;
    if (numRegCont != 0) {
        // The document's own due dates win here: they receive the accounting number and nothing is
        // recomputed, so instalments already settled or edited keep their state. Without any, the
        // registration's due dates are built further down.
        if (numRegMag != 0 && !RegistrationsBy(c, esercizio, QStringLiteral("NumRegMag"), numRegMag).empty()) {
            c.execute(QStringLiteral("UPDATE Scadenze SET NumReg = ? WHERE Esercizio = ? AND NumRegMag = ?"),
                      {Value(numRegCont), Value(esercizio), Value(numRegMag)});
            return 0;
        }
        old = RegistrationsBy(c, esercizio, QStringLiteral("NumReg"), numRegCont);
        source = RegistrationSource(context, esercizio, numRegCont, numRegMag);
    } else if (numRegMag != 0) {
        old = RegistrationsBy(c, esercizio, QStringLiteral("NumRegMag"), numRegMag);
        // The accounting link lives only in the header about to be replaced, so it is read now and
        // carried into the new one. Otherwise regenerating from the document would reset NumReg to
        // 0. The oldest number supplies it when there are several.
        if (!old.empty()) {
            db::Recordset link =
                c.query(QStringLiteral("SELECT NumReg FROM Scadenze WHERE Esercizio = ? AND Numero = ?"),
                        {Value(esercizio), Value(old.front())});
            r.numReg = link.integer("NumReg");
        }
        source = DocumentSource(context, esercizio, numRegMag);
    } else {
        return 0;
    }
    // No document or registration is left to bill, so its old due dates go too and no number is
    // taken.
    if (!source) {
        RemoveRegistrations(c, esercizio, old);
        return 0;
    }

    std::vector<RataScadenza> rate;
    const int schedule = CalcolaRate(context, source->CodPag, source->DataIni, source->Imponibile, source->Imposta,
                                     source->Totale, source->Spese, source->CodVal, rate, source->PianoPag, warnings);
    // Returned as an answer, not thrown, and placed before the first delete: the old registration
    // survives unknown terms or a plan that does not add up.
    if (schedule != 0) return schedule;
    // Terms that make no instalment leave the document none; so does a
    // document whose money the due dates of the documents it bills ask, and a
    // credit note of documents holding none (it would ask back money nothing asks).
    if (rate.empty() || (numRegCont == 0 && documents::DueDatesAskedElsewhere(c, esercizio, numRegMag, r.sign < 0))) {
        RemoveRegistrations(c, esercizio, old);
        return 0;
    }
    // Taken only when there is something to store, so the returns above use up no number. It also
    // precedes the removal: when no number can be had, the exception comes before any old row is
    // deleted.
    r.numero = TakeRegistrationNumber(context, esercizio);
    RemoveRegistrations(c, esercizio, old);
    StoreRegistration(context, r, *source, rate);
    return 0;
}

}  // namespace

long long TakeRegistrationNumber(const documents::DocumentContext& context, int esercizio) {
    const long long numero = documents::RecuperoNuovoNumeroRegistrazione(context, documents::CounterMode::Take,
                                                                         esercizio, CounterDueDateRegistrations);
    // Zero is refused like a negative number, because Generate uses 0 for a registration that has
    // no number yet.
    if (numero <= 0)
        throw AppError(3260, QStringLiteral("Attenzione: impossibile recuperare un numero di registrazione valido!"));
    return numero;
}

// The code has two origins: `failure` comes from the operation itself and takes precedence, while
// `answer` is the schedule's refusal. Zero therefore means that both went through. Warnings are
// added to whatever the caller's list already holds, and they are handed over for a refused
// schedule as well, where they explain the mismatch.
int CreaScadenze(const documents::DocumentContext& context, int esercizio, long long numRegCont, long long numRegMag,
                 int nSegno, QStringList* warnings) {
    QStringList messages;
    int answer = 0;
    const int failure = documents::RunOperationForResult(context.connection, kTitle, [&] {
        // Cleared inside the body so that, if it were run more than once, the warnings would not
        // be repeated.
        messages.clear();
        answer = Generate(context, esercizio, numRegCont, numRegMag, nSegno, messages);
    });
    if (warnings) *warnings << messages;
    return failure != 0 ? failure : answer;
}

}  // namespace velmarp::collections
