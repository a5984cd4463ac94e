/*
 * Prices a quantity and splits the result into taxable, VAT and total, starting from the side the
 * price is stated on.
 */
#include "calc/PricedAmounts.h"

#include "calc/AmountMath.h"

namespace velmarp::documents {

PricedAmounts AmountsOfPrice(Decimal8 quantity, Decimal8 netPrice, Decimal8 scInc1, Decimal8 scInc2, Decimal8 vatRate,
                             int decimals, bool vatInclusive) {
    const Money amount = RowAmount(quantity, netPrice, {}, Decimal8(), {scInc1, scInc2}, decimals);
    if (vatInclusive) {
        // VAT is the remainder, so the two parts always add up to the amount: 12.20 at 22 percent
        // gives 10.00 and 2.20.
        const Money taxable = TaxablePartOf(amount, vatRate, Money::places, AmountRounding::HalfUp);
        return {taxable, amount - taxable, amount};
    }
    const Money tax = PercentOf(amount, vatRate, decimals, AmountRounding::HalfUp);
    return {amount, tax, amount + tax};
}

}  // namespace velmarp::documents
