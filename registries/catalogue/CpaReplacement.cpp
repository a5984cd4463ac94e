/*
 * Moves open pro-forma documents from one C.P.A. service to another. Callers check the codes with
 * CpaCodesRefusal, count the effects with PreviewCpaReplacement, ask for the rights on
 * CpaReplacementKeys and then start RunCpaReplacement. Preview and run share cpaDocuments and test
 * each document in the same order, so a change to the selection in one has to be made in the
 * other. The run repeats its queries instead of relying on the preview's counts, since the data
 * may have changed in between.
 */
#include "catalogue/CpaReplacement.h"

#include <QRegularExpression>
#include <vector>

#include "catalogue/ReplacementLog.h"
#include "catalogue/ServiceStore.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"

namespace velmarp::registries {

namespace {

struct CpaDocument {
    LoggedDocument document;
    long long oldRows;
};

// The open pro-forma documents (header and row below state 10) with rows of
// the old code, by fiscal year and registration number.
std::vector<CpaDocument> cpaDocuments(db::Connection& c, const QString& oldCode) {
    std::vector<CpaDocument> docs;
    // The inner join on TipiDoc drops documents whose type is not in that table. Grouping gives
    // one result per document, with the number of its old-code rows below state 10.
    c.forEachRow(QStringLiteral("SELECT %1, COUNT(*) FROM MovimentiMagazzino r INNER JOIN MovMagTestata t ON "
                                "t.Esercizio = r.Esercizio AND t.Numero = r.Numero INNER JOIN TipiDoc d ON "
                                "d.Codice = t.TipoDoc WHERE r.Articolo = ? AND r.Stato < 10 AND t.Stato < 10 AND "
                                "d.Categoria = 'PF' GROUP BY %1 ORDER BY t.Esercizio, t.Numero")
                     .arg(kLoggedDocumentColumns),
                 {Value(oldCode)}, [&](const db::RowView& r) {
                     // COUNT(*) is read at index 6, so kLoggedDocumentColumns has to list exactly
                     // six columns before it.
                     docs.push_back({ReadLoggedDocument(r), r.value(6).toInt()});
                     return true;
                 });
    return docs;
}

bool serviceExists(db::Connection& c, const QString& code) {
    return !c.query(QStringLiteral("SELECT CodArt FROM Articoli WHERE CodArt = ?"), {Value(code)}).isEmpty();
}

// Copies units and VAT codes from the old service in a single INSERT ... SELECT, while state 0,
// sales unit factor 1, the percentage and the C.P.A. type are written outright. If the old code is
// not stored, the SELECT is empty and no service is created.
void createService(db::Connection& c, const CpaReplacement& r) {
    c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, Stato, CodUM, CodIVAAcq, CodIVAVen, CodUMVen, "
                             "CoefUMVen, PctRicalcolo, TipoZaru) SELECT ?, ?, 0, CodUM, CodIVAAcq, CodIVAVen, CodUMVen, "
                             "?, ?, ? FROM Articoli WHERE CodArt = ?"),
              {Value(r.newCode), Value(r.description), Value(Decimal8::fromInt(1)), Value(r.percent),
               Value(ServiceCpa), Value(r.oldCode)});
}

// The document's one C.P.A. row takes the new code and description, and is
// worked out again as the contribution at the new percentage.
void rewriteRow(db::Connection& c, const LoggedDocument& doc, const CpaReplacement& r, const DocumentRecalc& recalc) {
    // The row number has to be read before the update, because afterwards the row no longer
    // carries the old code and could not be found by it.
    const db::Recordset row = c.query(QStringLiteral("SELECT NumRiga FROM MovimentiMagazzino WHERE Esercizio = ? AND "
                                                     "Numero = ? AND Articolo = ? ORDER BY NumRiga"),
                                      {Value(doc.esercizio), Value(doc.numero), Value(r.oldCode)});
    if (row.isEmpty()) return;
    const long long numRiga = row.value(0).toInt();
    c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET Articolo = ?, Descrizione = ? WHERE Esercizio = ? AND "
                             "Numero = ? AND NumRiga = ?"),
              {Value(r.newCode), Value(r.description), Value(doc.esercizio), Value(doc.numero), Value(numRiga)});
    // Runs after the update, so the recalculation meets the row under its new code.
    recalc.row(doc.esercizio, doc.numero, numRiga, r.percent);
}

}  // namespace

std::optional<QString> CurrentCpaService(db::Connection& company) {
    return OtherCpaService(company, QString());
}

QString ProposedCpaDescription(const QString& oldDescription) {
    QString s = oldDescription;
    // For example "Contributo 2%" becomes "Contributo 4%"; a text without "2%" comes back
    // unchanged.
    return s.replace(QStringLiteral("2%"), QStringLiteral("4%"), Qt::CaseInsensitive);
}

QString CpaCodesRefusal(db::Connection& company, const CpaReplacement& r) {
    // Codes that differ only in letter case count as the same one.
    if (r.oldCode.compare(r.newCode, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Il nuovo codice C.P.A. deve essere diverso da quello da sostituire.");
    const db::Recordset rs =
        company.query(QStringLiteral("SELECT TipoZaru FROM Articoli WHERE CodArt = ?"), {Value(r.newCode)});
    // A new code already stored is accepted only if it is a C.P.A. service; a null type counts as
    // 0. Such a service is then used as it stands, and the typed description and percentage go
    // only into the document rows.
    if (!rs.isEmpty() && rs.value(0).tryInt().value_or(0) != ServiceCpa)
        return QStringLiteral("Il codice '%1' esiste già e non è un codice C.P.A.").arg(r.newCode);
    return QString();
}

CpaReplacementCounts PreviewCpaReplacement(db::Connection& company, const CpaReplacement& r) {
    CpaReplacementCounts n;
    n.createsService = !serviceExists(company, r.newCode);
    for (const CpaDocument& doc : cpaDocuments(company, r.oldCode)) {
        // The row count is tested first, so a document that has several rows and is also partly
        // billed counts as skipped, not as left. Three documents with 1, 2 and 1 old rows, the
        // last partly billed, give documents 1, skipped 1 and left 1.
        if (doc.oldRows > 1) {
            ++n.skipped;
        } else if (!WhyNoteIsLeft(company, doc.document).isEmpty()) {
            ++n.left;
        } else {
            ++n.documents;
            if (!n.documentTypes.contains(doc.document.type)) n.documentTypes << doc.document.type;
        }
    }
    // Asked after the loop, when the list of types is complete; types found only on skipped or
    // left documents are not in it.
    n.rebuildsDueDates = TypesKeepDueDates(company, n.documentTypes);
    return n;
}

QStringList CpaReplacementKeys(const CpaReplacementCounts& n) {
    // The catalogue's key is there even when no document changes, because the run writes to
    // Articoli in any case.
    return QStringList{QStringLiteral("zaru\\anagservizi")} + RewrittenNotesKeys(n.documentTypes, n.rebuildsDueDates);
}

QString CpaPreviewText(const CpaReplacement& r, const CpaReplacementCounts& n) {
    QStringList lines;
    if (n.createsService) lines << QStringLiteral("Nuovo codice C.P.A. da creare: %1").arg(r.newCode);
    // This line is shown even at zero, while the others appear only when they have something to
    // tell.
    lines << QStringLiteral("Documenti proforma da aggiornare: %1").arg(n.documents);
    if (n.skipped > 0)
        lines << QStringLiteral("Documenti proforma con più righe C.P.A. (non aggiornati): %1").arg(n.skipped);
    if (n.left > 0) lines << LeftPreviewLine(n.left);
    return lines.join(QLatin1Char('\n'));
}

CpaReplacementRun RunCpaReplacement(db::Connection& company, const CpaReplacement& r, const DocumentRecalc& recalc) {
    CpaReplacementRun run;
    run.done = db::RunOperation(company, QStringLiteral("Aggiornamento dati"), [&] {
        // Counts and log start afresh inside the operation, so that running the body again would
        // not add to earlier figures.
        run.counts = {};
        QStringList& log = run.log;
        log = QStringList{LogStars(),
                          QStringLiteral("        Sostituzione codice CPA ") + r.oldCode +
                              QStringLiteral(" con il codice ") + r.newCode,
                          LogStars()};
        if (!serviceExists(company, r.newCode)) {
            createService(company, r);
            run.counts.createsService = true;
            log << QStringLiteral("Creazione nuovo codice C.P.A. '") + r.newCode +
                       QStringLiteral("' in anagrafica servizi...");
        }
        // Logged only if a row was updated, that is, if the old code is stored in the catalogue.
        if (company.execute(QStringLiteral("UPDATE Articoli SET TipoZaru = ? WHERE CodArt = ?"),
                            {Value(ServiceFee), Value(r.oldCode)}) > 0)
            log << QStringLiteral("Vecchio codice CPA '") + r.oldCode + QStringLiteral("' trasformato in 'onorario'.")
                << LogDashes();
        log << QStringLiteral("Aggiornamento proforma non completate...");
        // The list is read in full before the first document is rewritten, so the updates cannot
        // disturb the query that selects by the old code.
        for (const CpaDocument& doc : cpaDocuments(company, r.oldCode)) {
            if (doc.oldRows > 1) {
                log << DocumentLogLine(QStringLiteral("   Non aggiornato (più righe C.P.A.) documento "), doc.document);
                ++run.counts.skipped;
                continue;
            }
            if (LeftAlone(company, doc.document, log, run.counts.left)) continue;
            rewriteRow(company, doc.document, r, recalc);
            // The order matters: the totals need the row already worked out again, and the due
            // dates follow from the new totals.
            recalc.totals(doc.document.esercizio, doc.document.numero);
            recalc.dueDates(doc.document.esercizio, doc.document.numero);
            log << DocumentLogLine(QStringLiteral("   Aggiornato documento "), doc.document);
            ++run.counts.documents;
        }
        log << QStringLiteral("Aggiornati %1 documenti.").arg(run.counts.documents) << LogDashes();
    });
    // The lines tell of changes that were not kept, so they are dropped. The counts are not reset,
    // so look at done before using them.
    if (!run.done) run.log.clear();
    return run;
}

}  // namespace velmarp::registries
