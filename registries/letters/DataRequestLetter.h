#pragma once
// The letter that asks a party for its registry data: the party's main
// address staged for the workstation in the shared work table
// zTEMP_StampaElenchi, then printed through "iva.elenchi.lettera.rpt".

#include <QString>
#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

inline const QString kDataRequestLetterReport = QStringLiteral("iva.elenchi.lettera.rpt");

// In one transaction: the workstation's rows emptied, then (with a code) the
// party's main address row added, its missing address parts empty. The rows
// staged; -1 when it failed (the error shown, nothing changed).
int StageDataRequestLetter(db::Connection& company, const QString& workstation, const QString& partyType,
                           const QString& code);

// The report's formulas: IDPC, the workstation.
QStringList DataRequestLetterFormulas(const QString& workstation);

// "Stampa lettera richiesta dati...": the output dialog, the staging, the print.
void StampaLetteraRichiestaDati(const QString& partyType, const QString& code);

}  // namespace velmarp::registries
