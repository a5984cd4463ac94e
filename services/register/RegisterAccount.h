#pragma once
// The documents-and-collections account of a party: its documents with due
// dates and their collections (the _Scad_Scheda view), an opening balance
// before the period, the totals and the balance.

#include <QDate>
#include <QString>
#include <unordered_map>
#include <vector>

#include "register/RegisterGrids.h"
#include "register/RegisterParty.h"

namespace velmarp::services {

struct AccountFilter {
    RegisterParty party;
    bool excludeCollected = true;  // leaves out the documents paid at the period's end, with their collections
    QDate from, to;                // an invalid date leaves that end open
};

struct AccountLine {
    host::AccountGridRow row;
    QString descrizione;
    QString dateText;  // the date as shown ("dd/MM/yyyy"), or "Totali" / "Saldo"
    QDateTime data;
    QString statoDes;  // on documents, as paid at the period's end (AccountSettlement::stateText)
    QString riferimento;
    QString note;
    bool showResiduo = false;  // only the view's own rows carry a residual
};

struct Account {
    std::vector<AccountLine> lines;  // opening balance, rows, "Totali", "Saldo"
    Money balance;                   // Dare − Avere of every line: "Totale scoperto"
};

// The linked invoices by ID, each as "type description, a blank, series and
// number, '-' and year"; IDs of no invoice (0 among them) are left out.
std::unordered_map<long long, QString> LinkedInvoiceReferences(db::Connection& connection, std::vector<long long> ids);

// The day as the account shows it, "dd/MM/yyyy"; empty for an invalid day.
QString AccountDateText(const QDate& day);

struct OpeningBalance {
    Money dare, avere;
};

// One reading of the party's rows of the view: the rows of the period,
// filtered, appended to `lines` in account order (RifEsercizio, RifNumReg,
// TipoInfo, Data, ID); the answer is Dare and Avere of its rows dated before
// the first day (zero without a first day). A document and its collections
// go together: excluding the paid ones leaves out a document paid at the
// period's end with every collection of it, before the period and in it, so
// the balance at the end is the same with and without them.
OpeningBalance ReadAccountRows(db::Connection& connection, const AccountFilter& filter, std::vector<AccountLine>& lines);

// The whole account as the grid shows it.
Account LoadAccount(db::Connection& connection, const AccountFilter& filter);

}  // namespace velmarp::services
