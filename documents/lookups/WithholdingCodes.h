#pragma once
// The withholding codes ('RI' rows of Tabelle) as a run or a save needs
// them: each code read once, its rate (sng1) and the "% non soggetta" of the
// fee it leaves out (dbl3). An unknown code has neither.

#include <map>
#include <optional>

#include "core/Withholding.h"
#include "db/Connection.h"

namespace velmarp::documents {

struct WithholdingCode {
    Decimal8 rate;
    Decimal8 notSubject;
};

class WithholdingCodes {
public:
    explicit WithholdingCodes(db::Connection& connection) : c_(connection) {}

    std::optional<WithholdingCode> find(const QString& code);
    Decimal8 notSubject(const QString& code) {
        const std::optional<WithholdingCode> w = find(code);
        return w ? w->notSubject : Decimal8();
    }
    // A row's withholding in company currency, unrounded: its rate on the
    // subject part of the converted taxable; nothing without a code.
    Money rowWithholding(const QString& code, Money convertedTaxable, Decimal8 rate) {
        if (code.isEmpty()) return Money();
        return WithholdingOn(convertedTaxable, rate, notSubject(code), Money::places).amount;
    }

private:
    db::Connection& c_;
    std::map<QString, std::optional<WithholdingCode>> codes_;  // by the code in upper case
};

}  // namespace velmarp::documents
