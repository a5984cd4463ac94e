#pragma once
// Grouping of bank receipts: the open Ri.Ba. instalments of clients who want
// one receipt, with the same bank of support, client, payment terms, client
// bank and due date, become one new due-date registration with one
// instalment for their sum; the grouped instalments are settled and point to
// it.

#include <QDate>
#include <QString>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

// One bank-receipt instalment that may be grouped, with its document's data.
struct RibaInstalment {
    long long IDRec = 0;
    int Esercizio = 0;
    long long Numero = 0;
    int NRata = 0;
    QString CodAnag;
    QString CodPag;
    QString CodBanca;       // the client's bank
    QString BancaAppoggio;  // the bank of support
    QDate Scadenza;
    QString CodVal;  // the instalment's currency; empty for the company's
    long long NumDoc = 0;
    QString Documento;
};

// The open, ungrouped receipts with a bank of support, not issued or issued
// on `dataEmissione`, of clients who group their receipts, in grouping order.
// Inside a transaction the rows are locked (PostgreSQL) until it ends.
std::vector<RibaInstalment> QryRiba(db::Connection& connection, const QDate& dataEmissione,
                                    const QString& companyCurrency);

// Groups them: 0 when done (also when nothing was to be grouped), else the
// number of the error that ended it (shown under "Accorpamento effetti"),
// everything rolled back.
int AccorpaRiba(const documents::DocumentContext& context, const QDate& dataEmissione);

}  // namespace velmarp::collections
