#pragma once
// The progressive number of the next electronic-invoice file: the counter row
// of fiscal year 0 and kind "FTEL". File names carry it as five hexadecimal
// digits, so it runs from 1 to 1,048,575.

#include <QString>
#include <optional>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

inline constexpr long long kEInvoiceCounterMax = 0xFFFFF;

// The stored number; none when the company has no row yet.
std::optional<long long> StoredEInvoiceCounter(db::Connection& company);
// The stored number, without taking it; a missing row is created with 1.
long long PeekEInvoiceCounter(db::Connection& company);
// Stores the number (inside the caller's transaction when one is open).
void StoreEInvoiceCounter(db::Connection& company, long long number);

// The number typed in the box in hexadecimal, at least five digits ("0000F");
// a text that is not a whole number counts as 0.
QString EInvoiceCounterHex(const QString& typed);

// The number a box holds when it is a whole number from 1 to 1,048,575; else -1.
long long ParseEInvoiceCounter(const QString& typed);

}  // namespace velmarp
