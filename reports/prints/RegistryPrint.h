#pragma once
// The registry print of clients ("C"), suppliers ("F") or agents ("A"):
// straight from the registry tables through the report's record selection,
// sort field and subtitle, with no work table.

#include <QString>
#include <QStringList>

namespace velmarp::reports {

struct RegistrySelection {
    QChar mode = QLatin1Char('C');
    QString codeFrom, codeTo;
    QString typology, typologyName;
    int state = 0;
    QString stateText;                  // the chosen state entry ("-1: Bloccato")
    bool byName = false;                // else by code
    QString zoneFrom, zoneTo;           // clients only
    QString agent, agentName;           // clients only
    bool recipients = false, agents = false, carriers = false;   // suppliers: print them too
};

struct RegistryPrintRequest {
    QString file;
    QString selection;   // the record selection formula
    QString sortField;
    QString subTitle;
};

// The caption of a mode: "Stampa anagrafica clienti" ...
QString RegistryCaption(QChar mode);
RegistryPrintRequest RegistryRequest(const RegistrySelection& selection);

}  // namespace velmarp::reports
