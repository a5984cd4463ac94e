/*
 * Swaps one VAT code for another in the client, service, recorded-service and stock-movement
 * tables, with a preview that counts the effect first. The preview and the run choose the open
 * pro-forma documents through the same openProformas and WhyNoteIsLeft, so on unchanged data they
 * agree on which documents are rewritten and which are left. RunVatReplacement reads the new rate
 * before it opens its transaction, then updates the ticked targets in a single RunOperation body.
 * The arithmetic on documents is passed in as DocumentRecalc, which the run calls in the order
 * rows, totals, due dates. The preview also gathers the document types from which
 * VatReplacementKeys derives the rights to check before the run.
 */
#include "catalogue/VatReplacement.h"

#include <vector>

#include "catalogue/ReplacementLog.h"
#include "KeyRights.h"
#include "ProgramHost.h"
#include "register/RegisterGrids.h"
#include "core/AppError.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"

namespace velmarp::registries {

namespace {

// The open pro-forma documents holding a row of the code, by fiscal year and registration number.
std::vector<LoggedDocument> openProformas(db::Connection& c, const QString& code) {
    // The whole list is built before it is returned, so the caller can update rows of a document
    // while no query on the same tables is still being read. EXISTS yields a document once however
    // many of its rows hold the code: three matching rows still make one entry.
    std::vector<LoggedDocument> docs;
    c.forEachRow(QStringLiteral("SELECT %1 FROM MovMagTestata t INNER JOIN TipiDoc d ON d.Codice = t.TipoDoc "
                                "WHERE d.Categoria = 'PF' AND t.Stato = 0 AND EXISTS (SELECT r.NumRiga FROM "
                                "MovimentiMagazzino r WHERE r.Esercizio = t.Esercizio AND r.Numero = t.Numero AND "
                                "r.CodIVA = ?) ORDER BY t.Esercizio, t.Numero")
                     .arg(kLoggedDocumentColumns),
                 {Value(code)}, [&](const db::RowView& r) {
                     docs.push_back(ReadLoggedDocument(r));
                     return true;
                 });
    return docs;
}

long long countOf(db::Connection& c, const QString& sql, const std::vector<Value>& params) {
    // Reads the first column of the first row without testing for one, so the SQL must be of a
    // kind that returns a row in every case, as COUNT(*) does with 0.
    return c.query(sql, params).value(0).toInt();
}

// The rows of the document that now hold the new code, worked out again at the new rate.
void recomputeRows(db::Connection& c, const LoggedDocument& doc, const QString& code, const DocumentRecalc& recalc) {
    // The row numbers are gathered before the first recalculation, which works on the same stored
    // rows. The selection is by code alone, so a row that already held the new code before the
    // replacement is worked out again too.
    std::vector<long long> rows;
    c.forEachRow(QStringLiteral("SELECT NumRiga FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? AND "
                                "CodIVA = ? ORDER BY NumRiga"),
                 {Value(doc.esercizio), Value(doc.numero), Value(code)}, [&](const db::RowView& r) {
                     rows.push_back(r.value(0).toInt());
                     return true;
                 });
    // The empty contribution asks for the plain recalculation of the row, not for the one that
    // treats it as a contribution on the fee rows above.
    for (const long long row : rows) recalc.row(doc.esercizio, doc.numero, row, std::nullopt);
}

}  // namespace

std::optional<Decimal8> ReadVatRate(db::Connection& company, const QString& code) {
    const db::Recordset rs =
        company.query(QStringLiteral("SELECT Aliquota FROM TabIVA WHERE Codice_IVA = ?"), {Value(code)});
    // A missing code and a blank rate give the same empty result, so the caller cannot tell them
    // apart.
    if (rs.isEmpty() || rs.value(0).isBlank()) return std::nullopt;
    return rs.value(0).tryDecimal();
}

bool DefaultVatCodeMissing(db::Connection& company) {
    // One count covers both conditions, and a single row meeting either makes the answer false. A
    // code "A1" at rate 21 is enough, and so is a code "21" at rate 20.
    return countOf(company, QStringLiteral("SELECT COUNT(*) FROM TabIVA WHERE Aliquota = ? OR Codice_IVA = '21'"),
                   {Value(Decimal8::fromInt(21))}) == 0;
}

bool AddDefaultVatCode(db::Connection& company) {
    bool added = false;
    db::RunOperation(company, QStringLiteral("Aggiornamento dati"), [&] {
        added = false;
        // The check is made again inside the transaction, because the code may have been added
        // since the caller last asked. Returning here inserts nothing and leaves the result false.
        if (!DefaultVatCodeMissing(company)) return;
        company.execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('21', 'IVA 21%', ?)"),
                        {Value(Decimal8::fromInt(21))});
        added = true;
    });
    return added;
}

// The row and totals callbacks turn a false from the host into an AppError, which breaks out of
// the enclosing operation. The due-date callback passes the call on and checks no result.
DocumentRecalc HostDocumentRecalc() {
    return {[](int esercizio, long long numero, long long numRiga, std::optional<Decimal8> contribution) {
                // Each arg call fills the lowest numbered placeholder still left, so the year goes
                // to %1, the number to %2 and the row to %3, although %3 comes first in the text.
                // Year 2024, number 35, row 4 reads "la riga 4 del documento 2024/35".
                if (!host::Host().RecalcDocRow(esercizio, numero, numRiga, contribution))
                    throw AppError(5, QStringLiteral("Impossibile ricalcolare la riga %3 del documento %1/%2.")
                                          .arg(esercizio)
                                          .arg(numero)
                                          .arg(numRiga));
            },
            [](int esercizio, long long numero) {
                if (!host::Host().RecalcDocTotals(esercizio, numero))
                    throw AppError(5, QStringLiteral("Impossibile ricalcolare i totali del documento %1/%2.")
                                          .arg(esercizio)
                                          .arg(numero));
            },
            [](int esercizio, long long numero) { host::Host().RecalcDocDueDates(esercizio, numero); }};
}

QString WhyNoteIsLeft(db::Connection& company, const LoggedDocument& note) {
    const db::Dialect& d = company.dialect();
    const std::vector<Value> key{Value(note.esercizio), Value(note.numero)};
    // Looks for one instalment of the note that meets the condition. The year and number are put
    // in front of the condition's own values because their placeholders come first in the SQL. The
    // parentheses around %1 keep an OR in the condition from escaping the restriction to this
    // note.
    const auto anyInstalment = [&](const QString& condition, std::vector<Value> values) {
        values.insert(values.begin(), key.begin(), key.end());
        return !company
                    .query(d.limit(QStringLiteral("SELECT r.IDRec FROM ScadRighe r INNER JOIN Scadenze s ON s.Esercizio "
                                                  "= r.Esercizio AND s.Numero = r.Numero WHERE s.Esercizio = ? AND "
                                                  "s.NumRegMag = ? AND (%1) ORDER BY r.IDRec")
                                       .arg(condition),
                                   1),
                           values)
                    .isEmpty();
    };
    // A row in any document that refers back to this note counts as billing, whatever the type or
    // state of that document.
    const bool billed =
        !company
             .query(d.limit(QStringLiteral("SELECT r.NumRiga FROM MovimentiMagazzino r WHERE r.RifEsercizio = ? "
                                           "AND r.RifNumero = ? ORDER BY r.Esercizio, r.Numero, r.NumRiga"),
                            1),
                    key)
             .isEmpty();
    // This reason is tested first and wins when both apply: a note that is billed and also has
    // hand-changed instalments is reported as billed.
    if (billed || anyInstalment(QStringLiteral("r.flg1 OR r.c_Pagato <> 0"), {}))
        return QStringLiteral("già fatturato o incassato in parte");
    // A bank receipt's issue date before 1900 is the empty date of older data.
    if (anyInstalment(QStringLiteral("r.Flg2 OR r.DataEmissione >= ? OR r.DistNumero > 0"),
                      {Value(QDateTime(QDate(1900, 1, 1), QTime(0, 0)))}))
        return QStringLiteral("scadenze modificate a mano o Ri.Ba. emesse o in distinta");
    // LeftAlone and the preview test this for emptiness, so an empty text is the sign that the
    // note may be rewritten.
    return {};
}

// Must be asked before any row of the document is changed, since true means that the document has
// to be skipped. The log line and the counter are touched only in that case.
bool LeftAlone(db::Connection& company, const LoggedDocument& document, QStringList& log, long long& left) {
    const QString why = WhyNoteIsLeft(company, document);
    if (why.isEmpty()) return false;
    log << DocumentLogLine(QStringLiteral("   Non aggiornato (%1: da aggiornare a mano) documento ").arg(why), document);
    ++left;
    return true;
}

QString LeftPreviewLine(long long left) {
    return QStringLiteral("Documenti proforma già fatturati, incassati in parte o con scadenze modificate (non "
                          "aggiornati): %1")
        .arg(left);
}

VatReplacementCounts PreviewVatReplacement(db::Connection& company, const VatReplacement& r) {
    VatReplacementCounts n;
    const std::vector<Value> old{Value(r.oldCode)};
    if (r.clients) n.clients = countOf(company, QStringLiteral("SELECT COUNT(*) FROM TbClient WHERE cmclcoivdf = ?"), old);
    // Counts by the sales code only, as the run does. A service holding the old code just as its
    // purchase code is changed by the run but appears in neither figure.
    if (r.services) n.services = countOf(company, QStringLiteral("SELECT COUNT(*) FROM Articoli WHERE CodIVAVen = ?"), old);
    if (r.recorded)
        n.recorded = countOf(company, QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 0 AND CodIVA = ?"), old);
    // Leaving here keeps the type list empty and the due-date flag false, so VatReplacementKeys
    // asks for no document rights.
    if (!r.proformas) return n;
    for (const LoggedDocument& doc : openProformas(company, r.oldCode)) {
        if (!WhyNoteIsLeft(company, doc).isEmpty()) {
            ++n.left;
            continue;
        }
        ++n.documents;
        // Each type is listed once, in the order first met. Documents of types A, B and A give a
        // count of 3 and the types A, B. Notes that are left do not add theirs, as nothing of them
        // is written.
        if (!n.documentTypes.contains(doc.type)) n.documentTypes << doc.type;
    }
    // Needs the complete type list, so it comes after the loop.
    n.rebuildsDueDates = TypesKeepDueDates(company, n.documentTypes);
    return n;
}

QString VatPreviewText(const VatReplacement& r, const VatReplacementCounts& n) {
    QStringList lines;
    if (r.clients) lines << QStringLiteral("Clienti da aggiornare: %1").arg(n.clients);
    if (r.services) lines << QStringLiteral("Servizi in anagrafica da aggiornare: %1").arg(n.services);
    if (r.recorded) lines << QStringLiteral("Servizi registrati da aggiornare: %1").arg(n.recorded);
    if (r.proformas) lines << QStringLiteral("Documenti proforma da aggiornare: %1").arg(n.documents);
    // The line about the notes left appears only when there are some, while the other ticked
    // targets show their count even at 0.
    if (r.proformas && n.left > 0) lines << LeftPreviewLine(n.left);
    return lines.join(QLatin1Char('\n'));
}

QString NoteRightsKey(const QString& type) { return QStringLiteral("documenti\\") + type.trimmed(); }

// Stops at the first type whose flag is set. An empty list gives false, and a type without a row
// in TipiDoc counts as keeping no due dates.
bool TypesKeepDueDates(db::Connection& company, const QStringList& types) {
    for (const QString& type : types) {
        const db::Recordset r =
            company.query(QStringLiteral("SELECT FlgScadenze FROM TipiDoc WHERE Codice = ?"), {Value(type)});
        if (!r.isEmpty() && r.boolean(QStringLiteral("FlgScadenze"))) return true;
    }
    return false;
}

QStringList RewrittenNotesKeys(const QStringList& types, bool rebuildsDueDates) {
    QStringList keys;
    for (const QString& type : types) keys << NoteRightsKey(type);
    if (rebuildsDueDates) keys << host::kDueDatesRightsKey;
    return keys;
}

// The counts must come from PreviewVatReplacement for the same choice, because the document keys
// are built from the types found there. Ticked clients and one rewritten type X that keeps due
// dates give "archivi\clienti", "documenti\X" and the due-dates key.
QStringList VatReplacementKeys(const VatReplacement& r, const VatReplacementCounts& n) {
    QStringList keys;
    if (r.clients) keys << QStringLiteral("archivi\\clienti");
    if (r.services) keys << QStringLiteral("zaru\\anagservizi");
    if (r.recorded) keys << host::RegisterPageKey(host::RegisterGrid::Services);
    return keys + RewrittenNotesKeys(n.documentTypes, n.rebuildsDueDates);
}

VatReplacementRun RunVatReplacement(db::Connection& company, const VatReplacement& r, const DocumentRecalc& recalc) {
    VatReplacementRun run;
    const std::optional<Decimal8> rate = ReadVatRate(company, r.newCode);
    // Tests whether a rate was read, not its value, so a rate of 0 goes on. Stopping here happens
    // before the transaction, with nothing written and an empty log.
    if (!rate) {
        run.outcome = VatReplacementRun::NoRate;
        return run;
    }
    const bool done = db::RunOperation(company, QStringLiteral("Aggiornamento dati"), [&] {
        // Counts and log start afresh inside the body, so they describe a single pass through it.
        // The document types and the due-date flag are not filled by the run; they come from the
        // preview.
        run.counts = {};
        QStringList& log = run.log;
        log = QStringList{LogStars(),
                          QStringLiteral("        Sostituzione codice IVA ") + r.oldCode +
                              QStringLiteral(" con il codice ") + r.newCode,
                          LogStars()};
        // The order follows the placeholders: the new code for SET, then the old one for WHERE.
        const std::vector<Value> change{Value(r.newCode), Value(r.oldCode)};
        if (r.clients) {
            log << QStringLiteral("Aggiornamento anagrafica clienti...");
            run.counts.clients =
                company.execute(QStringLiteral("UPDATE TbClient SET cmclcoivdf = ? WHERE cmclcoivdf = ?"), change);
            log << QStringLiteral("Aggiornati %1 clienti.").arg(run.counts.clients) << LogDashes();
        }
        if (r.services) {
            log << QStringLiteral("Aggiornamento anagrafica servizi...");
            run.counts.services =
                company.execute(QStringLiteral("UPDATE Articoli SET CodIVAVen = ? WHERE CodIVAVen = ?"), change);
            // The purchase code is replaced on its own, whether or not the sales code matched, and
            // its row count is not added to the figure in the log.
            company.execute(QStringLiteral("UPDATE Articoli SET CodIVAAcq = ? WHERE CodIVAAcq = ?"), change);
            log << QStringLiteral("Aggiornate %1 anagrafiche servizi.").arg(run.counts.services) << LogDashes();
        }
        if (r.recorded) {
            log << QStringLiteral("Aggiornamento servizi registrati...");
            // A recorded service stores the rate beside the code, so both are set in one statement
            // and cannot disagree.
            run.counts.recorded = company.execute(
                QStringLiteral("UPDATE Servizi SET CodIVA = ?, Aliquota = ? WHERE Stato = 0 AND CodIVA = ?"),
                {Value(r.newCode), Value(*rate), Value(r.oldCode)});
            log << QStringLiteral("Aggiornati %1 servizi registrati (da fatturare).").arg(run.counts.recorded)
                << LogDashes();
        }
        if (r.proformas) {
            log << QStringLiteral("Aggiornamento documenti proforma");
            for (const LoggedDocument& doc : openProformas(company, r.oldCode)) {
                // Comes before the update, so a note that is left keeps its old code, rate and
                // amounts.
                if (LeftAlone(company, doc, log, run.counts.left)) continue;
                const long long changed = company.execute(
                    QStringLiteral("UPDATE MovimentiMagazzino SET CodIVA = ?, Aliquota = ? WHERE Esercizio = ? AND "
                                   "Numero = ? AND CodIVA = ?"),
                    {Value(r.newCode), Value(*rate), Value(doc.esercizio), Value(doc.numero), Value(r.oldCode)});
                // With no row changed there is nothing to recalculate, and the document is neither
                // logged nor counted.
                if (changed == 0) continue;
                // The rows are looked up by the new code, as the update has just replaced the old
                // one. They come before the totals, which rest on the row amounts, and the due
                // dates come last because they split the new totals.
                recomputeRows(company, doc, r.newCode, recalc);
                recalc.totals(doc.esercizio, doc.numero);
                recalc.dueDates(doc.esercizio, doc.numero);
                log << DocumentLogLine(QStringLiteral("   Aggiornato documento "), doc);
                ++run.counts.documents;
            }
            log << QStringLiteral("Aggiornati %1 documenti.").arg(run.counts.documents) << LogDashes();
        }
    });
    run.outcome = done ? VatReplacementRun::Done : VatReplacementRun::Failed;
    // The lines collected so far tell of changes that were not kept, so they are dropped. The
    // counts are not reset here and mean something only when the outcome is Done.
    if (!done) run.log.clear();
    return run;
}

}  // namespace velmarp::registries
