#pragma once
// Data sets of ready-made documents, for the writer tests and the benchmark.

#include "FtelDataSets.h"

namespace velmarp::test {

Money M(const char* text);
Decimal8 D(const char* text);

// An invoice (TD01) of a company to a company client with a seven-character
// recipient code: one taxed line, one VAT summary row, one instalment.
FtelDataSets SampleInvoice();

// Turns the sample invoice into a fee note (TD06): contribution row (4% fund
// with its VAT, subject to withholding), 20% withholding, two instalments.
void MakeFeeNote(FtelDataSets& sets);

}  // namespace velmarp::test
