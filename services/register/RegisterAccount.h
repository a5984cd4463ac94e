#pragma once
// The documents-and-collections account of a party: its documents with due
// dates and their collections (the _Scad_Scheda view), an opening balance
// before the period, the totals and the balance.

#include <QDate>
#include <QString>
#include <vector>

#include "register/RegisterGrids.h"
#include "register/RegisterParty.h"

namespace velmarp::services {

struct AccountFilter {
    RegisterParty party;
    bool excludeCollected = true;  // only rows of documents not fully collected
    QDate from, to;                // an invalid date leaves that end open
};

struct AccountLine {
    host::AccountGridRow row;
    QString descrizione;
    QString dateText;  // the date as shown ("dd/MM/yyyy"), or "Totali" / "Saldo"
    QDateTime data;
    QString statoDes;  // "incassato", "parz. incassato", "da incassare" on documents
    QString riferimento;
    QString note;
    bool showResiduo = false;  // only the view's own rows carry a residual
};

struct Account {
    std::vector<AccountLine> lines;  // opening balance, rows, "Totali", "Saldo"
    Money balance;                   // Dare − Avere of every line: "Totale scoperto"
};

// The state text of a document row: 10 "incassato", 7 "parz. incassato", below 7 "da incassare".
QString AccountStateText(int stato);

// The linked invoice as "type description, a blank, series and number, '-' and year"; empty when none.
QString LinkedInvoiceReference(db::Connection& connection, long long idFattura);

// The party's account rows of the view, filtered and in account order
// (RifEsercizio, RifNumReg, TipoInfo, Data, ID).
std::vector<AccountLine> AccountRows(db::Connection& connection, const AccountFilter& filter);

// Dare and Avere of the party's rows dated before the day.
std::pair<Money, Money> AccountBalanceBefore(db::Connection& connection, const RegisterParty& party, const QDate& day);

// The whole account as the grid shows it.
Account LoadAccount(db::Connection& connection, const AccountFilter& filter);

}  // namespace velmarp::services
