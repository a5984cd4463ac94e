#pragma once
// What an article typed into a row of the editor brings: description, unit,
// revenue or cost account, VAT code (the party's own, unless the article's
// is exempt, out of scope or not taxable; on a purchase the article's
// purchase code when it has one), withholding code (none for a
// party without withholding), kind of line and price. A default fills its
// cell when the article changed or the cell is empty; the price only when
// the article changed or the row has none.

#include <QDate>
#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

struct ArticleRowRequest {
    QString article;
    bool changed = true;                 // differs from the article the row showed
    std::map<QString, QString> cells;    // the row's cells now, by column key
    QString tipoMov = QStringLiteral("V");  // of the causal: V sale, A purchase, X other
    int valoreProp = 1;                  // the causal's price kind
    QString partyType, partyCode;        // the counterpart
    QString partyVatCode;                // the counterpart's default VAT code; empty: none
    bool partyNoWithholding = false;
    bool hasWithholding = true;          // the grid has the withholding code column
    QString deposito, codLis, contratto;
    QDate date;                          // the row's reference date, else the document's
    // The commissions the document's agent and zone fields brought: the row
    // takes the agent's when not 0, else the zone's, else the article's.
    Decimal8 agentCommission, zoneCommission;
    QString deliveryDate;                // the last delivery date typed, for an empty one
    bool applyDiscounts = false;         // "applica sconti": the client's row discounts
    QString discount1, discount2;        // the client's row discounts as shown
    QString amountDiscount1, amountDiscount2;  // the client's amount discounts as shown
    bool vatInclusive = false;           // the document's "prezzi IVA inclusa" box
    bool supplierCodes = false;          // the grid shows the supplier's code of the article
};

// The cells "codrit" and "aliqrit" of a withholding code: the code and its
// rate (empty when 0 or when the code is empty or unknown).
std::vector<std::pair<QString, QString>> WithholdingCells(db::Connection& connection, const QString& code);

// The cells to write, in order (column key, text); empty when the article
// does not exist. Besides the above: the row's VAT-inclusive flag, the
// supplier's code of the article, the packaging unit, the causal's sales
// discounts (price kind 1), the delivery date, the commission (agent, else
// zone, else article), the client's row discounts with "applica sconti" and
// its amount discounts.
std::vector<std::pair<QString, QString>> ArticleRowDefaults(const DocumentContext& context,
                                                            const ArticleRowRequest& request);

}  // namespace velmarp::documents
