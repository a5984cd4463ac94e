#pragma once
// How a FatturaPA file that cannot be written is explained to the user: the
// element at fault by its path below the root, what is wrong with it, and
// which registry to correct when the element comes from one.

#include <QString>

namespace velmarp {

// What is wrong with an element, completing "il dato <path> ...".
namespace fault {
QString WrongForm(const QString& value);                    // vale "x", che non ha la forma richiesta
QString Length(qsizetype length, int minimum, int maximum);  // è lungo N caratteri, ammessi da A a B
QString Missing();                                          // manca
QString NotAllowedHere();                                   // non è ammesso in questa posizione
QString NotAmongValues(const QString& value);               // vale "x", che non è tra i valori ammessi
QString NotANumber(const QString& value);                   // vale "x", che non è un numero valido
QString NotADate(const QString& value);                     // vale "x", che non è una data valida
}  // namespace fault

// "Fattura elettronica non generata: il dato " + path (with " (context)"
// when given) + " " + what + " (anagrafica Azienda)" or " (anagrafica
// cliente)" when the element comes from one + ". Correggere i dati e
// ripetere l'esportazione."
QString FatturaComplaint(const QString& path, const QString& context, const QString& what);

}  // namespace velmarp
