/*
 * Generates the due dates of a stored document and turns the result code into words. Both entry
 * points look up the document's type for the sign and go through the same creation step, but they
 * treat failure differently: for a saved document the remarks are returned as a notice, for a
 * changed one a failure is thrown unless there was nothing to replace.
 */
#include "duedates/SavedDocumentDueDates.h"

#include "core/AppError.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Recordset.h"
#include "duedates/DueDateGeneration.h"
#include "duedates/InstalmentSchedule.h"
#include "records/NoteInstalmentsOwed.h"

namespace velmarp::collections {

namespace {

// The defaults are what a document that is not found gets: no due dates kept, positive sign, empty
// label.
struct DocumentKind {
    bool keepsDueDates = false;
    int sign = 1;  // -1 for credit notes
    QString label;  // "TYPE SERIESNUMBER"
};

DocumentKind KindOf(db::Connection& c, int esercizio, long long numero) {
    const db::Recordset r = c.query(
        QStringLiteral("SELECT d.Categoria, d.FlgScadenze, t.TipoDoc, t.SerieDoc, t.NumDoc FROM MovMagTestata t "
                       "INNER JOIN TipiDoc d ON t.TipoDoc = d.Codice WHERE t.Esercizio = ? AND t.Numero = ?"),
        {Value(esercizio), Value(numero)});
    DocumentKind kind;
    if (r.isEmpty()) return kind;
    kind.keepsDueDates = r.boolean(QStringLiteral("FlgScadenze"));
    kind.sign = r.text(QStringLiteral("Categoria")) == QLatin1String("NC") ? -1 : 1;
    // Type "FT", series "A" and number 12 give "FT A12".
    kind.label = r.text(QStringLiteral("TipoDoc")).trimmed() + QLatin1Char(' ') + r.text(QStringLiteral("SerieDoc")).trimmed() +
                 QString::number(r.integer(QStringLiteral("NumDoc")));
    return kind;
}

// Creates the due dates; answers the generation's result with its remarks in `notes`.
int Create(const documents::DocumentContext& context, int esercizio, long long numero, int sign, QStringList& notes) {
    // CreaScadenze adds its own remarks to `notes` first; the reason for a failure is then
    // prepended, so the joined text opens with it.
    const int result = CreaScadenze(context, esercizio, 0, numero, sign, &notes);
    if (result == ScheduleUnknownTerms)
        notes.prepend(QStringLiteral("condizioni di pagamento non trovate, scadenze non generate"));
    else if (result == SchedulePlanMismatch)
        notes.prepend(QStringLiteral("piano di pagamento non valido, scadenze non generate"));
    else if (result != 0)
        notes.prepend(QStringLiteral("scadenze non generate (errore %1)").arg(result));
    return result;
}

// Whether the document holds due dates, of whatever schedule.
bool HoldsDueDates(db::Connection& c, int esercizio, long long numero) {
    // One row is enough to answer, so the query is limited to the first.
    return !c.query(c.dialect().limit(QStringLiteral("SELECT Numero FROM Scadenze WHERE Esercizio = ? AND "
                                                     "NumRegMag = ? ORDER BY Numero"),
                                      1),
                    {Value(esercizio), Value(numero)})
                .isEmpty();
}

}  // namespace

// Of the document's kind only the sign is used: whether the type keeps due dates, or a note
// already asks the money, is not checked here. A failure code does not throw either; it reaches
// the caller only as text.
QString DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio, long long numero) {
    QStringList notes;
    Create(context, esercizio, numero, KindOf(context.connection, esercizio, numero).sign, notes);
    return notes.join(QStringLiteral("; "));
}

void DueDatesForChangedDocument(const documents::DocumentContext& context, int esercizio, long long numero) {
    const DocumentKind kind = KindOf(context.connection, esercizio, numero);
    // Checked before anything is created, since these documents must keep whatever they have.
    if (!kind.keepsDueDates ||
        documents::DueDatesAskedElsewhere(context.connection, esercizio, numero, kind.sign < 0))
        return;
    QStringList notes;
    const int result = Create(context, esercizio, numero, kind.sign, notes);
    if (result == 0) return;
    // A document whose terms name no payment, and that holds no due dates,
    // stays as the editor saves it: without a schedule, none left asking the old amounts.
    if (result == ScheduleUnknownTerms && !HoldsDueDates(context.connection, esercizio, numero)) return;
    // The result becomes the error's code. Unknown terms get here only when due dates are held; a
    // plan mismatch (157) always does, held or not.
    throw AppError(result, QStringLiteral("Documento %1: %2").arg(kind.label, notes.join(QStringLiteral("; "))));
}

}  // namespace velmarp::collections
