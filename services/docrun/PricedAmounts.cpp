/*
 * Prices a quantity and splits the amount into taxable and tax, from the taxable up or from the
 * total down.
 */
#include "docrun/PricedAmounts.h"

#include "calc/AmountMath.h"

namespace velmarp::services {

PricedAmounts AmountsOfPrice(Decimal8 quantity, Decimal8 netPrice, Decimal8 scInc1, Decimal8 scInc2, Decimal8 vatRate,
                             int decimals, bool vatInclusive) {
    const Money amount = documents::RowAmount(quantity, netPrice, {}, Decimal8(), {scInc1, scInc2}, decimals);
    if (vatInclusive) {
        const Money taxable =
            documents::TaxablePartOf(amount, vatRate, Money::places, documents::AmountRounding::HalfUp);
        // The tax is the remainder, not a percentage, so the parts add up to the total: 122 at 22%
        // gives 100 and 22.
        return {taxable, amount - taxable, amount};
    }
    const Money tax = documents::PercentOf(amount, vatRate, decimals, documents::AmountRounding::HalfUp);
    return {amount, tax, amount + tax};
}

}  // namespace velmarp::services
