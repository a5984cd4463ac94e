/*
 * Gives a stored document a new number and date, and looks up whether a document is already
 * registered in accounting. Renumbering works in two passes. The first reads, checks and asks
 * everything without holding locks; the second opens a transaction, locks the series' counter and
 * the header, and repeats the checks before writing. Header, due dates, counter, audit log and the
 * extensions' answer belong to that one transaction, so a refusal at its end undoes them all. A
 * refusal inside travels as an exception and is shown once the transaction is over.
 */
#include "admin/DocRenumber.h"

#include <functional>
#include <optional>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "admin/NumberingSeries.h"
#include "core/Clock.h"
#include "core/InputBox.h"
#include "core/Prompt.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "editor/StoredDocument.h"
#include "lookups/ReportedRead.h"
#include "records/AuditLog.h"
#include "records/DocumentStates.h"
#include "records/ScheduleLabel.h"
#include "text/TypedEntry.h"

namespace velmarp::documents {

namespace {

const QString kTitle = QStringLiteral("Cambio numero documento");
const QString kBoxTitle = QStringLiteral("Modifica numero documento");

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// A step that reads: an error is shown, and retried when the user asks.
template <class T>
std::optional<T> readStep(db::Connection& c, const std::function<T()>& read) {
    T value{};
    // The value is assigned inside the callback, so a retry overwrites what a failed attempt left.
    // An empty optional means that the read failed, never that it found nothing.
    if (RunReportedRead(c, kTitle, [&] { value = read(); }) != 0) return std::nullopt;
    return value;
}

// What the user saw when the dialog began. The transaction compares a fresh copy with it, because
// the bounds, messages and counter calls are all worked out from these values.
struct Header {
    bool exists = false;
    int stato = 0;
    QString tipoDoc, serieDoc;
    long long numDoc = 0;
    QDate dataDoc;
    bool completedRows = false;
};

// Serves both passes: without the lock for the first checks, and with it inside the transaction,
// where the dialect's clause holds the header row. A missing document returns with exists false
// and the other fields at their defaults.
Header readHeader(db::Connection& c, int esercizio, long long numReg, bool locked) {
    Header h;
    const db::Recordset r = c.query(QStringLiteral("SELECT Stato, TipoDoc, SerieDoc, NumDoc, DataDoc FROM MovMagTestata "
                                                   "WHERE Esercizio = ? AND Numero = ?") +
                                        (locked ? c.dialect().forUpdate() : QString()),
                                    {Value(esercizio), Value(numReg)});
    if (r.isEmpty()) return h;
    h.exists = true;
    h.stato = int(r.integer(QStringLiteral("Stato")));
    h.tipoDoc = r.text(QStringLiteral("TipoDoc"));
    h.serieDoc = r.text(QStringLiteral("SerieDoc"));
    h.numDoc = r.integer(QStringLiteral("NumDoc"));
    h.dataDoc = r.dateTime(QStringLiteral("DataDoc")).date();
    // The CASE yields exactly one row, 0 or 1, however many rows the document has; the callback
    // returns false to stop after it.
    c.forEachRow(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM MovimentiMagazzino WHERE Esercizio = ? AND "
                                "Numero = ? AND Stato > 0) THEN 1 ELSE 0 END"),
                 {Value(esercizio), Value(numReg)}, [&](const db::RowView& row) {
                     h.completedRows = row.value(0).toInt() != 0;
                     return false;
                 });
    return h;
}

// The numbering the document's type takes its numbers from, and the types
// that share it: a number, and the order of the dates, of any of them counts
// for all, as in the editor's save.
struct Numbering {
    QString code;         // the counter's numbering type
    QString description;  // the document type's, as the due dates name it
    QStringList types;
};

Numbering readNumbering(db::Connection& c, const QString& tipoDoc) {
    const db::Recordset type =
        c.query(QStringLiteral("SELECT Descrizione, TipoDocNum FROM TipiDoc WHERE Codice = ?"), {Value(tipoDoc)});
    Numbering n;
    // A type that is missing or names no numbering of its own counts under its own code.
    n.code = type.isEmpty() || type.text(QStringLiteral("TipoDocNum")).isEmpty() ? tipoDoc
                                                                                  : type.text(QStringLiteral("TipoDocNum"));
    n.description = type.isEmpty() ? QString() : type.text(QStringLiteral("Descrizione"));
    n.types = NumberingTypes(c, n.code);
    // Guarantees that the document's own type is searched and that the IN list built from these
    // types is never empty.
    if (!n.types.contains(tipoDoc, Qt::CaseInsensitive)) n.types << tipoDoc;
    return n;
}

struct Bounds {
    QDate lower, upper;
    // Both ends are allowed, so a document may carry the same date as its neighbour.
    bool contains(const QDate& d) const { return d >= lower && d <= upper; }
};

// The dates of the neighbouring numbers of the series in the numbering (the
// document itself counts under its old number), else the bounds of the
// document's fiscal year.
Bounds dateBounds(db::Connection& c, int esercizio, const Numbering& n, const Header& h, long long newNumber) {
    // With number 10 dated 5 March and 14 dated 9 March, the new number 12 may take any date from
    // 5 to 9 March. This holds too when 14 is the document being renumbered, as its stored row
    // takes part in the search.
    const db::Dialect& d = c.dialect();
    const QString series = QStringLiteral("SELECT DataDoc FROM MovMagTestata WHERE TipoDoc IN (%1) AND Esercizio = ? "
                                          "AND SerieDoc = ? AND ")
                               .arg(db::ParameterMarks(size_t(n.types.size())));
    // The order must follow the question marks: the types, the fiscal year, the series, then the
    // new number. Both neighbour queries use the same list.
    std::vector<Value> params;
    for (const QString& t : n.types) params.push_back(Value(t));
    params.insert(params.end(), {Value(esercizio), Value(h.serieDoc), Value(newNumber)});
    // Descending order with a limit of one picks the nearest lower number; the query for the upper
    // neighbour sorts ascending for the same reason.
    const db::Recordset below =
        c.query(d.limit(series + QStringLiteral("NumDoc < ? ORDER BY NumDoc DESC, Numero DESC"), 1), params);
    const db::Recordset above = c.query(d.limit(series + QStringLiteral("NumDoc > ? ORDER BY NumDoc, Numero"), 1), params);
    const db::Recordset year =
        c.query(QStringLiteral("SELECT esczdatini, esczdatfin FROM TbEsercizi WHERE escznum = ?"), {Value(esercizio)});
    Bounds b;
    // Each side falls back on its own: the first number of a series takes its lower bound from the
    // start of the year and its upper one from the next document.
    b.lower = !below.isEmpty() ? below.dateTime(QStringLiteral("DataDoc")).date()
                               : year.isEmpty() ? QDate() : year.dateTime(QStringLiteral("esczdatini")).date();
    b.upper = !above.isEmpty() ? above.dateTime(QStringLiteral("DataDoc")).date()
                               : year.isEmpty() ? QDate() : year.dateTime(QStringLiteral("esczdatfin")).date();
    return b;
}

QString alreadyExists(const Header& h, long long newNumber) {
    return QStringLiteral("Il documento %1 %2%3 è già esistente! La modifica non verrà effettuata.")
        .arg(h.tipoDoc, h.serieDoc)
        .arg(newNumber);
}

const QString kDateOutOfBounds = QStringLiteral("La data specificata non è valida per la numerazione impostata!");

// What ends the transaction without an error: a message to show after the
// rollback (none for a veto).
struct Refused {
    QString message;
};

// Extensions answer inside the transaction: nothing they ask is shown.
class NoPromptsWhileHeld {
public:
    // The previous prompter is kept by pointer and put back by the destructor, also when the
    // extension call throws.
    NoPromptsWhileHeld() : previous_(&CurrentPrompter()) { SetPrompter(nullptr); }
    ~NoPromptsWhileHeld() { SetPrompter(previous_); }

private:
    Prompter* previous_;
};

void warn(const QString& text) { ShowMessage(text, QString(), PromptIcon::Warning); }

// A document whose e-invoice was written: its file carries the number the
// renumbering would change. The user chooses; closing the box answers No.
bool goOnDespiteTheEInvoice(const XmlExportMark& mark) {
    const PromptRequest request{
        kBoxTitle,
        QStringLiteral("Attenzione: il file XML della fattura elettronica del documento è già stato generato (%1 del "
                       "%2) e riporta il numero attuale: dopo la modifica andrà generato di nuovo.\n"
                       "Proseguire ugualmente?")
            .arg(mark.fileName, mark.when.toString(QStringLiteral("dd/MM/yyyy hh:mm"))),
        PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::No};
    return CurrentPrompter().ask(request) == PromptAnswer::Yes;
}

}  // namespace

// Every cancel, refusal or failed read answers RenumberNotDone, and RenumberDone is returned only
// after the transaction has completed. All questions are asked before it begins.
int DocCambiaNumero(const DocumentContext& context, int esercizio, long long numReg) {
    if (!host::MayWrite(QStringLiteral("vendite\\docmgr"), QStringLiteral("vendite\\doccambianumero"))) {
        warn(host::OperationDeniedText(QStringLiteral("vendite\\docmgr"), QStringLiteral("edit"),
                                       QStringLiteral("vendite\\doccambianumero")));
        return RenumberNotDone;
    }
    db::Connection& c = context.connection;
    const std::optional<Header> read =
        readStep<Header>(c, [&] { return readHeader(c, esercizio, numReg, false); });
    if (!read) return RenumberNotDone;
    const Header h = *read;
    if (!h.exists) {
        warn(QStringLiteral("Documento non esistente!"));
        return RenumberNotDone;
    }
    // Only a document in state new may be renumbered, and a single row with a state above 0 blocks
    // it as well, even when the header itself is still new.
    if (h.stato != DocStateNew) {
        warn(QStringLiteral("Documento completato! Impossibile modificarne la numerazione."));
        return RenumberNotDone;
    }
    if (h.completedRows) {
        warn(QStringLiteral("Una o più righe del documento risultano completate! Impossibile modificare la "
                            "numerazione del documento."));
        return RenumberNotDone;
    }

    // Two optionals are nested here: the outer one is empty when the read failed, the inner one
    // when no e-invoice file was ever written. Only a mark that exists raises the question.
    const std::optional<std::optional<XmlExportMark>> exported = readStep<std::optional<XmlExportMark>>(
        c, [&] { return LatestXmlExport(c, esercizio, numReg); });
    if (!exported) return RenumberNotDone;
    if (*exported && !goOnDespiteTheEInvoice(**exported)) return RenumberNotDone;
    const std::optional<Numbering> numbering = readStep<Numbering>(c, [&] { return readNumbering(c, h.tipoDoc); });
    if (!numbering) return RenumberNotDone;

    const std::optional<QString> numberText = InputBox(QStringLiteral("Digitare il nuovo numero per il documento:"),
                                                       kBoxTitle, QString::number(h.numDoc));
    // A cancelled box becomes 0, so it leaves silently through the same test as an entry below 1.
    const long long newNumber = numberText ? ShownWhole(*numberText) : 0;
    if (newNumber < 1) return RenumberNotDone;
    // The series' counter is kept one number ahead of the new one.
    if (newNumber >= HighestStoredNumber) {
        warn(QStringLiteral("Numero documento non valido: il numero deve essere compreso tra 1 e %1.")
                 .arg(NumberLimitText(HighestStoredNumber - 1)));
        return RenumberNotDone;
    }
    // This early check spares the user the remaining questions. It is not binding, since another
    // workstation can still take the number until the counter is locked.
    const std::optional<bool> used = readStep<bool>(
        c, [&] { return NumberTakenInNumbering(c, esercizio, numbering->types, h.serieDoc, newNumber); });
    if (!used) return RenumberNotDone;
    if (*used) {
        warn(alreadyExists(h, newNumber));
        return RenumberNotDone;
    }
    const std::optional<Bounds> bounds =
        readStep<Bounds>(c, [&] { return dateBounds(c, esercizio, *numbering, h, newNumber); });
    if (!bounds) return RenumberNotDone;

    QDate newDate;
    // A date out of bounds is explained and asked again, whereas a cancelled box or an entry that
    // cannot be read as a date ends the whole operation.
    for (;;) {
        const std::optional<QString> answer = InputBox(
            QStringLiteral("Digitare la nuova data per il documento (la data deve essere compresa tra il %1 e il %2:")
                .arg(dateText(bounds->lower), dateText(bounds->upper)),
            kBoxTitle, dateText(h.dataDoc));
        const std::optional<QDate> date = answer ? ReadDateEntry(*answer, Today()) : std::nullopt;
        if (!date) return RenumberNotDone;
        if (bounds->contains(*date)) {
            newDate = *date;
            break;
        }
        warn(kDateOutOfBounds);
    }

    // The last question. Nothing is locked yet, so other workstations do not wait while the user
    // decides.
    if (!AskYesNo(QStringLiteral("Procedere con la variazione del numero documento %1%2 del %3 con il n. %4%5 del %6")
                      .arg(h.serieDoc)
                      .arg(h.numDoc)
                      .arg(dateText(h.dataDoc), h.serieDoc)
                      .arg(newNumber)
                      .arg(dateText(newDate))))
        return RenumberNotDone;

    bool done = false;
    // Refused is thrown out of the callback so that the transaction ends without being committed;
    // it is caught here, outside it, where showing a message holds no lock.
    try {
        done = db::RunOperation(c, kTitle, [&] {
            // The series' counter row is locked first: two workstations
            // renumbering in one series pass here one after the other, and
            // each checks what the other has committed.
            RecuperoNuovoNumeroDocumento(context, CounterMode::Peek, esercizio, numbering->code, h.serieDoc);
            // Read again under lock, because the header may have been completed, deleted or
            // renumbered while the questions were open.
            const Header now = readHeader(c, esercizio, numReg, true);
            if (!now.exists || now.stato != DocStateNew || now.completedRows || now.numDoc != h.numDoc ||
                now.serieDoc != h.serieDoc)
                throw Refused{QStringLiteral("Il documento è stato modificato da un'altra postazione! La modifica non "
                                             "verrà effettuata.")};
            // The same tests as before the questions, now binding: the counter row is held, so
            // another renumbering in this series cannot slip in between the check and the update.
            if (NumberTakenInNumbering(c, esercizio, numbering->types, h.serieDoc, newNumber))
                throw Refused{alreadyExists(h, newNumber)};
            if (!dateBounds(c, esercizio, *numbering, h, newNumber).contains(newDate)) throw Refused{kDateOutOfBounds};

            const db::Dialect& d = c.dialect();
            // One value at midnight serves the document date, the registration date and the due
            // dates, so the three stay equal.
            const QDateTime when(newDate, QTime(0, 0));
            c.execute(QStringLiteral("UPDATE MovMagTestata SET NumDoc = ?, DataDoc = ?, DataReg = ?, %1 = ?, %2 = ? "
                                     "WHERE Esercizio = ? AND Numero = ?")
                          .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time"))),
                      {Value(newNumber), Value(when), Value(when), Value(context.userName.left(20)), Value(Now()),
                       Value(esercizio), Value(numReg)});
            // The due dates name the document by its number, which may now be given to another one.
            c.execute(QStringLiteral("UPDATE Scadenze SET NumDoc = ?, DataDoc = ?, Documento = ? "
                                     "WHERE Esercizio = ? AND NumRegMag = ?"),
                      {Value(newNumber), Value(when),
                       Value(ScheduleDocumentText(numbering->description, newNumber, h.serieDoc, newDate)),
                       Value(esercizio), Value(numReg)});
            // The old number is returned before the counter is read, so that the Peek below
            // already sees the effect of the return.
            RecuperoNuovoNumeroDocumento(context, CounterMode::GiveBack, esercizio, numbering->code, h.serieDoc,
                                         h.numDoc);
            const long long next =
                RecuperoNuovoNumeroDocumento(context, CounterMode::Peek, esercizio, numbering->code, h.serieDoc);
            // The counter only moves forward here. With 15 as the next number, choosing 20 stores
            // 21 and choosing 15 stores 16, while 12 fills a gap and leaves the counter alone.
            if (newNumber >= next)
                StoreSeriesNumber(context, numbering->code, CalendarYearOfFiscalYear(c, esercizio), h.serieDoc,
                                  newNumber + 1);

            AuditEntry entry;
            entry.tipo = QStringLiteral("DOC");
            entry.operazione = kTitle;
            entry.log = QStringLiteral("Modifica numerazione documento %1 dal n. %2%3 del %4 al n. %5%6 del %7")
                            .arg(h.tipoDoc, h.serieDoc)
                            .arg(h.numDoc)
                            .arg(dateText(h.dataDoc), h.serieDoc)
                            .arg(newNumber)
                            .arg(dateText(newDate));
            // The entry refers to the document by fiscal year and registration number, which the
            // renumbering leaves unchanged.
            entry.rifN1 = esercizio;
            entry.rifN2 = numReg;
            WriteAuditLog(context, entry);

            // The extensions are called after all the writes, so they find the new number stored
            // and receive the old one as an argument. An answer of 0, or none at all, lets the
            // change stand; any other undoes it.
            int answer = host::NoExtensionAnswered;
            {
                // The inner block ends the silence straight after the call, before a veto is
                // thrown.
                NoPromptsWhileHeld quiet;
                answer = host::Host().RaiseHook({QStringLiteral("DocCambiaNumero"), esercizio, numReg, h.numDoc});
            }
            if (answer != 0 && answer != host::NoExtensionAnswered) throw Refused{};
        });
    } catch (const Refused& refused) {
        // An extension's veto carries no message, so it ends without a warning.
        if (!refused.message.isEmpty()) warn(refused.message);
        return RenumberNotDone;
    }
    if (!done) return RenumberNotDone;
    ShowMessage(QStringLiteral("Numero documento modificato con successo!"), QString(), PromptIcon::Information);
    return RenumberDone;
}

// Looks for an accounting entry, not marked automatic, with the same year, series and number. The
// parameters are taken by position: fiscal year, series, document number. Modes other than 0
// answer 0 without a query, and sRetMsg is written only when an entry is found.
int DocCheck(db::Connection& connection, int checkMode, QString& sRetMsg, const QVariantList& params) {
    if (checkMode != 0) return 0;
    const QString serie = params.value(1).toString();
    const long long numero = params.value(2).toLongLong();
    // When several entries match, the ordering and the limit report the one with the lowest
    // number.
    const db::Recordset r = connection.query(
        connection.dialect().limit(QStringLiteral("SELECT MCNumero FROM MovCoTestata WHERE MCDEsercizio = ? AND "
                                                  "MCAutom = 0 AND MCSerDocum = ? AND MCNumDocum = ? ORDER BY MCNumero"),
                                   1),
        {Value(params.value(0).toLongLong()), Value(serie), Value(numero)});
    if (r.isEmpty()) return 0;
    sRetMsg = QStringLiteral("Attenzione! Il documento %1%2 è stato già registrato con il movimento n° %3")
                  .arg(serie)
                  .arg(numero)
                  .arg(r.integer(QStringLiteral("MCNumero")));
    return RenumberNotDone;
}

}  // namespace velmarp::documents
