#pragma once
// The welfare fund's block (DatiCassaPrevidenziale) of an exported e-invoice
// held to the document it was written from: the block states the
// contribution rows of its fund rate and VAT rate, added up, and a base that,
// at its rate, comes to that contribution within a cent for each of those
// rows (each row was worked out and rounded on its own; four cents for a row
// billing a share of a note's contribution). A base counting a
// fee twice, or a contribution of another rate summed in, falls outside it.
// Meant for contributions as the program computes them: one the user kept
// at another figure is not held to its base.

#include <QByteArray>
#include <gtest/gtest.h>

#include "db/Connection.h"

namespace velmarp::test {

// Every fund block of `file`, the e-invoice of document (esercizio, numero).
// A file without a block holds.
testing::AssertionResult FundBlocksHoldToTheirRows(const QByteArray& file, db::Connection& c, int esercizio,
                                                   long long numero);

}  // namespace velmarp::test
