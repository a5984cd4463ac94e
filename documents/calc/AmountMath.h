#pragma once
// The exact arithmetic of document amounts: a row's amount from quantity,
// price and cascaded percentage discounts, a percentage of an amount, an
// amount converted by a rate. Every result is rounded by a named rule.

#include <initializer_list>

#include "core/FixedDecimal.h"

namespace velmarp::documents {

// How an amount is brought to the currency's decimals: half up (a half goes
// toward plus infinity, as the rounding of every amount does) or up whenever
// a fraction remains.
enum class AmountRounding { HalfUp, Up };

// The VAT of a VAT code is rounded up only for the old lira ("LIT", the code
// trimmed and compared in upper case), half up for every other currency.
AmountRounding VatRoundingFor(const QString& currencyCode);

Money RoundAmount(Money amount, int decimals, AmountRounding mode);

// (price × Π(1 − d/100) − valueDiscount) × quantity × Π(1 − a/100), rounded
// once at the end to `decimals`, half up.
Money RowAmount(Decimal8 quantity, Decimal8 price, std::initializer_list<Decimal8> priceDiscounts,
                Decimal8 valueDiscount, std::initializer_list<Decimal8> amountDiscounts, int decimals);

// The net unit price: price × Π(1 − d/100) − valueDiscount, kept to 8 places.
Decimal8 NetPrice(Decimal8 price, std::initializer_list<Decimal8> priceDiscounts, Decimal8 valueDiscount);

// rate × amount / 100 rounded to `decimals`.
Money PercentOf(Money amount, Decimal8 ratePercent, int decimals, AmountRounding mode);
// amount × 100 / (100 + rate) rounded to `decimals` (the taxable part of a gross amount).
Money TaxablePartOf(Money gross, Decimal8 ratePercent, int decimals, AmountRounding mode);
// A unit price with its VAT added: price × (100 + rate) / 100, rounded half up to `decimals`.
Decimal8 PriceWithVat(Decimal8 netPrice, Decimal8 ratePercent, int decimals);
// A VAT-inclusive unit price without its VAT: price × 100 / (100 + rate), kept to 8 places, half up.
Decimal8 PriceNetOfVat(Decimal8 grossPrice, Decimal8 ratePercent);

// amount × factor and amount ÷ divisor (divisor not zero), rounded to `decimals`.
Money MultiplyAmount(Money amount, Decimal8 factor, int decimals, AmountRounding mode);
Money DivideAmount(Money amount, Decimal8 divisor, int decimals, AmountRounding mode);

// Whether two amounts are the same to the cent: less than half a cent apart.
bool SameToTheCent(Money a, Money b);

// An amount in the company currency: amount × exchange rate, kept to the
// four places of money (half up), with no rounding to the currency's decimals.
Money Converted(Money amount, Decimal8 rate);
Decimal8 ConvertedPrice(Decimal8 price, Decimal8 rate);

inline Decimal8 Percent(int whole) { return Decimal8::fromInt(whole); }

}  // namespace velmarp::documents
