#pragma once
// What the billing-run window lists: the stored generation procedures, what
// one of them bills (services, or documents of its source types), the
// services a services procedure may bill (open: Stato below 10, not
// suspended, of the party type it bills and of a party whose main row is in
// the party list) and the documents a documents procedure may bill.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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

// The statement of the open services of party type `partyType` (the one the
// procedure bills, BilledPartyType), one result column for each column the
// window lists, named as its key: a constant false "selected", codanag,
// ragsoc, datadoc, codart, des, qta, totimp (quantity × price in money,
// rounded half up: the window sorts and filters by it), riferimento,
// pratica (none), codagente, codtipo, tipofatt (code, "-", description), id.
// Listed by party code, date and ID.
QString ServiceCandidatesSelect(const db::Dialect& dialect, const QString& partyType);
// A statement of as many rows, without the columns' joins, to count them,
// giving the columns ServiceCandidatesCountColumns as the list does.
QString ServiceCandidatesCountSelect(const db::Dialect& dialect, const QString& partyType);
inline const QStringList ServiceCandidatesCountColumns{QStringLiteral("id"), QStringLiteral("codanag"),
                                                       QStringLiteral("datadoc"), QStringLiteral("totimp")};
inline const QStringList ServiceCandidatesOrder{QStringLiteral("codanag"), QStringLiteral("datadoc"), QStringLiteral("id")};

// The statement of the open documents (Stato below 10 or empty, or a fee
// note collected with rows left to bill) of the source types whose party is
// in the party list, one result column for each column the window lists,
// named as its key, as for the services: selected, esercizio, tipodoc,
// seriedoc, numdoc, datadoc, stato, codanag, nrdest, ragsoc, riferimento,
// pratica, causale, c_totale, codpag, codbanca, tipopag, codagente, codtipo,
// tipofatt, id. Listed by fiscal year, date, type, series, number and ID.
QString DocumentCandidatesSelect(const db::Dialect& dialect, const QStringList& sourceTypes);
// A statement of as many rows, without the columns' joins, to count them,
// giving the columns DocumentCandidatesCountColumns as the list does.
QString DocumentCandidatesCountSelect(const db::Dialect& dialect, const QStringList& sourceTypes);
inline const QStringList DocumentCandidatesCountColumns{QStringLiteral("id"), QStringLiteral("codanag"),
                                                        QStringLiteral("datadoc"), QStringLiteral("numdoc")};
inline const QStringList DocumentCandidatesOrder{QStringLiteral("esercizio"), QStringLiteral("datadoc"),
                                                 QStringLiteral("tipodoc"),   QStringLiteral("seriedoc"),
                                                 QStringLiteral("numdoc"),    QStringLiteral("id")};

// The IDs a statement of candidates' IDs reads (such as QueryRows::keysSelect
// of the rows listed: what select all ticks).
std::vector<long long> ReadCandidateIds(db::Connection& connection, const QString& idsSelect);

}  // namespace velmarp::services
