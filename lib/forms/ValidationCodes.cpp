/*
 * Turns a check's code into the text shown to the user: the switch settles the fixed codes, and
 * what it leaves is read as a length limit or answered with a general text.
 */
#include "forms/ValidationCodes.h"

namespace velmarp::forms {

QString ValidationMessage(int code) {
    switch (code) {
    case FieldValid:
    case FieldOwnMessage:
    case FieldVatNumberRefused:
    case FieldFiscalCodeRefused:
        return QString();
    case FieldRequired: return QStringLiteral("Il valore richiesto è obbligatorio.");
    case FieldNotNumeric: return QStringLiteral("E' richiesto un valore numerico.");
    case FieldBadDate: return QStringLiteral("La data definita non è corretta.");
    case FieldBadTime: return QStringLiteral("L'orario specificato non è corretto.");
    case FieldNotInArchive: return QStringLiteral("Il dato inserito non esiste in archivio.");
    case FieldSpecialCharacters:
        return QStringLiteral("Il dato inserito non è scritto correttamente: verificare la presenza di "
                              "caratteri speciali.");
    case FieldBadEan: return QStringLiteral("Il codice EAN inserito non è corretto.");
    default: break;
    }
    // The limit comes back by subtraction: 295 gives "max 40 car.". Fixed codes must therefore
    // stay at or below 255. FieldLookupFailed (100) has no case and ends at the general text.
    if (code > FieldTooLongBase)
        return QStringLiteral("La lunghezza del dato è eccessiva (max %1 car.)").arg(code - FieldTooLongBase);
    return QStringLiteral("Errore non definito");
}

}  // namespace velmarp::forms
