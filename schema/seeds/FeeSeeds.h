#pragma once
// What a fee note needs in the demonstration companies: the withholding
// codes, the services of the catalogue (fees with a withholding code, an
// expense outside VAT, the C.P.A. contribution), the company's fee defaults,
// the bank the demonstration client names, and stock causals of their own for
// pro-forma notes, invoices and credit notes.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Withholding code of fees at 20 % of the whole fee, and at 20 % of half of it.
inline constexpr const char* kDemoWithholdingFull = "R20";
inline constexpr const char* kDemoWithholdingHalf = "R20M";

// Needs the shipped VAT codes and document types already there.
void SeedDemoFeeCodes(db::Connection& company);

}  // namespace velmarp::schema
