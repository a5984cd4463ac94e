#include "duedates/SavedDocumentDueDates.h"

#include "db/Connection.h"
#include "db/Recordset.h"
#include "duedates/DueDateGeneration.h"
#include "duedates/InstalmentSchedule.h"

namespace velmarp::collections {

QString DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio, long long numero) {
    const db::Recordset type = context.connection.query(
        QStringLiteral("SELECT d.Categoria FROM MovMagTestata t INNER JOIN TipiDoc d ON t.TipoDoc = d.Codice "
                       "WHERE t.Esercizio = ? AND t.Numero = ?"),
        {Value(esercizio), Value(numero)});
    const int sign = !type.isEmpty() && type.text(QStringLiteral("Categoria")) == QLatin1String("NC") ? -1 : 1;
    QStringList notes;
    const int result = CreaScadenze(context, esercizio, 0, numero, sign, &notes);
    if (result == ScheduleUnknownTerms)
        notes.prepend(QStringLiteral("condizioni di pagamento non trovate, scadenze non generate"));
    else if (result == SchedulePlanMismatch)
        notes.prepend(QStringLiteral("piano di pagamento non valido, scadenze non generate"));
    else if (result != 0)
        notes.prepend(QStringLiteral("scadenze non generate (errore %1)").arg(result));
    return notes.join(QStringLiteral("; "));
}

}  // namespace velmarp::collections
