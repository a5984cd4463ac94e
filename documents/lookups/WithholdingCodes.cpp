/*
 * Looks up withholding codes through a map kept for the life of the object.
 */
#include "lookups/WithholdingCodes.h"

#include "db/Recordset.h"

namespace velmarp::documents {

std::optional<WithholdingCode> WithholdingCodes::find(const QString& code) {
    // The upper-case key lets "ab" and "AB" share one entry, while the query uses the spelling
    // given first.
    const QString key = code.toUpper();
    if (auto it = codes_.find(key); it != codes_.end()) return it->second;
    const db::Recordset r =
        c_.query(QStringLiteral("SELECT sng1, dbl3 FROM Tabelle WHERE Cat = 'RI' AND Cod = ?"), {Value(code)});
    std::optional<WithholdingCode> found;
    if (!r.isEmpty()) {
        const Value rate = r.value(QStringLiteral("sng1")), share = r.value(QStringLiteral("dbl3"));
        found = WithholdingCode{rate.isNull() ? Decimal8() : rate.toDecimal(),
                                share.isNull() ? Decimal8() : share.toDecimal()};
    }
    // An unknown code is stored too, as an empty optional, so asking again costs no second query.
    return codes_.emplace(key, found).first->second;
}

}  // namespace velmarp::documents
