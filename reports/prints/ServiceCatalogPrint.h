#pragma once
// The service catalogue print: the services of a code range, group, line and
// state (optionally only those of a price list) copied for the workstation
// into zTEMP_StampaArt with a proposed value (none, the standard price or
// cost, the stock prices of the year, or the price of a price list, with VAT
// when asked) and the descriptions of their group, line and VAT rates.

#include <QString>
#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

struct ServiceCatalogSelection {
    QString codeFrom, codeTo;
    QString group, line;
    int state = 0;                 // 0 active, -1 obsolete, -2 blocked, 1: every state
    int valueMode = 0;             // 0 none, 1 standard price, 2 standard cost, 3..6 stock, 7 price list, 11 dbl1
    QString priceList;             // mode 7
    QString selectionFrom, selectionTo;   // the price-list rows' selection codes
    bool onlyListed = false;
    bool withVat = false;
    int esercizio = 0;             // the year of the stock balances (modes 3 to 6)
};

// The state entries of the window and the state each selects (1: all).
QStringList ServiceStateEntries();
int ServiceStateOf(int entry);

// Replaces the workstation's lines; throws DbError. The caller runs it
// inside one transaction. Answers the lines written.
int FillServiceCatalog(db::Connection& connection, const QString& idpc, const ServiceCatalogSelection& selection,
                       const QString& currencyFormat);

// "DesVal": the value entry's text and, for a price list with a currency, "  (EUR)".
QString ServiceValueDescription(const QString& entryText, int valueMode, const QString& listCurrency);

}  // namespace velmarp::reports
