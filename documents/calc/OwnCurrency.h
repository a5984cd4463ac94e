#pragma once
// A document in another currency than the company's keeps its own figures
// (TotImp, Totale, ...) beside their company-currency twins (c_TotImp,
// c_Totale, ...), converted from them at its rate. What is worked out on
// such a document is worked out in its own currency and converted once.

#include "calc/AmountMath.h"

namespace velmarp::documents {

// Whether a document at exchange rate `rate` is in another currency than the company's.
inline bool InOtherCurrency(Decimal8 rate) { return !rate.isZero() && rate != Decimal8::fromInt(1); }

// An amount in company currency in the currency of a document at `rate`, to the cent (half up).
inline Money InDocumentCurrency(Money companyAmount, Decimal8 rate) {
    return InOtherCurrency(rate) ? DivideAmount(companyAmount, rate, 2, AmountRounding::HalfUp) : companyAmount;
}

// An amount in a document's currency in company currency at `rate`, as Converted keeps it.
inline Money InCompanyCurrency(Money documentAmount, Decimal8 rate) {
    return InOtherCurrency(rate) ? Converted(documentAmount, rate) : documentAmount;
}

}  // namespace velmarp::documents
