/*
 * Words the Italian sentence a user reads when a file is refused. A fault function turns the
 * offending value or length into a predicate, and FatturaComplaint joins it to the element's path,
 * an optional context and the registry that RegistryOf picks from the start of the path. Nothing
 * is checked here: callers decide what is wrong before calling.
 */
#include "FatturaComplaint.h"

#include <QStringList>

namespace velmarp {

namespace fault {
QString WrongForm(const QString& value) {
    return QStringLiteral("vale \"%1\", che non ha la forma richiesta").arg(value);
}
QString Length(qsizetype length, int minimum, int maximum) {
    return QStringLiteral("è lungo %1 caratteri, ammessi da %2 a %3").arg(length).arg(minimum).arg(maximum);
}
QString Missing() { return QStringLiteral("manca"); }
QString NotAllowedHere() { return QStringLiteral("non è ammesso in questa posizione"); }
QString NotAmongValues(const QString& value) {
    return QStringLiteral("vale \"%1\", che non è tra i valori ammessi").arg(value);
}
QString NotANumber(const QString& value) { return QStringLiteral("vale \"%1\", che non è un numero valido").arg(value); }
QString NotADate(const QString& value) { return QStringLiteral("vale \"%1\", che non è una data valida").arg(value); }
}  // namespace fault

namespace {

// The registry an element's value comes from, or nothing.
QString RegistryOf(const QString& path) {
    // These prefixes end in a slash, so they match what lies inside the block and not the block
    // itself: FatturaElettronicaHeader/CedentePrestatore alone gets no registry.
    static const QStringList company = {QStringLiteral("FatturaElettronicaHeader/CedentePrestatore/"),
                                        QStringLiteral("FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/"),
                                        QStringLiteral("FatturaElettronicaHeader/DatiTrasmissione/ContattiTrasmittente/")};
    // The last two name single elements, hence no closing slash.
    static const QStringList client = {QStringLiteral("FatturaElettronicaHeader/CessionarioCommittente/"),
                                       QStringLiteral("FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario"),
                                       QStringLiteral("FatturaElettronicaHeader/DatiTrasmissione/PECDestinatario")};
    for (const QString& prefix : company)
        if (path.startsWith(prefix)) return QStringLiteral(" (anagrafica Azienda)");
    for (const QString& prefix : client)
        if (path.startsWith(prefix)) return QStringLiteral(" (anagrafica cliente)");
    return QString();
}

}  // namespace

QString FatturaComplaint(const QString& path, const QString& context, const QString& what) {
    const QString where = context.isEmpty() ? path : path + QStringLiteral(" (") + context + QLatin1Char(')');
    // One arg call with three strings fills the places in a single pass, so a value that itself
    // contains %1 or %2 is shown as it stands; chained calls would substitute inside it.
    return QStringLiteral("Fattura elettronica non generata: il dato %1 %2%3. Correggere i dati e ripetere "
                          "l'esportazione.")
        .arg(where, what, RegistryOf(path));
}

}  // namespace velmarp
