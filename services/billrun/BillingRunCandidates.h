#pragma once
// What the billing-run window lists: the stored generation procedures, what
// one of them bills (services, or documents of its source types) and the
// services a services procedure may bill: open (Stato below 10), not
// suspended, of the party type it bills and of a party whose main row is in
// the party list.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"
#include "db/Connection.h"

namespace velmarp::services {

struct GenerationProcedureItem {
    int code = 0;   // the numeric value of Cod
    QString name;   // Desc
};

// The procedures ('DX' rows of Tabelle), ordered by number.
std::vector<GenerationProcedureItem> ReadGenerationProcedures(db::Connection& connection);

struct ProcedureKind {
    bool billsServices = false;  // flg1
    QStringList sourceTypes;     // Memo1, "A|B|" gives A and B
};

// The kind of procedure `code`; nullopt when it is no longer there.
std::optional<ProcedureKind> ReadProcedureKind(db::Connection& connection, int code);

struct ServiceCandidate {
    long long id = 0;
    QString codAnag, ragSoc;
    QDateTime data;
    QString codArt, des;
    Decimal8 qta;
    Decimal8 totImp;  // quantity × price
    QString riferimento, codAgente, codTipo;
    QString tipoFatt;  // invoicing type: code, "-", description
};

// The open services of party type `partyType` (the one the procedure bills,
// BilledPartyType), ordered by party code, date and ID.
std::vector<ServiceCandidate> ReadServiceCandidates(db::Connection& connection, const QString& partyType);

struct DocumentCandidate {
    long long id = 0;
    int esercizio = 0;
    QString tipoDoc, serieDoc;
    long long numDoc = 0;
    QDateTime dataDoc;
    int stato = 0;
    QString codAnag;
    int nrDest = 0;
    QString ragSoc, riferimento, pratica, causale;
    Money cTotale;
    QString codPag, codBanca, tipoPag, codAgente, codTipo;
    QString tipoFatt;  // invoicing type: code, "-", description
};

// The open documents (Stato below 10 or empty) of the source types whose
// party is in the party list, ordered by fiscal year, date, type, series,
// number and ID.
std::vector<DocumentCandidate> ReadDocumentCandidates(db::Connection& connection, const QStringList& sourceTypes);

}  // namespace velmarp::services
