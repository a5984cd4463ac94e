#pragma once
// Arithmetic, comparison and default display of values inside formulas.
// Amounts stay exact: Money with Money stays Money, other fractions are
// Decimal8, whole numbers stay whole; a floating value read from old data is
// taken through its shortest decimal text. Null and Empty act as the zero of
// the other operand's kind (0, "", no date).

#include "core/Value.h"
#include "engine/Expression.h"

namespace velmarp::reports {

// +, -, *, /, mod and "&" (and + on texts). Division by zero is a
// ReportError (kFormulaEvaluation).
Value Arithmetic(Operator op, const Value& a, const Value& b);
Value Negate(const Value& a);

// A total order: Null/Empty first, then numbers by value, dates by time,
// yes/no, and texts compared case-insensitively (ASCII letters folded, as
// the databases compare them). Mixed number and text compare as numbers when
// the text is a number, else as texts.
int CompareValues(const Value& a, const Value& b);
inline bool ValuesEqual(const Value& a, const Value& b) { return CompareValues(a, b) == 0; }

// Case-insensitive comparison folding only ASCII letters.
int CompareTextNoCase(const QString& a, const QString& b);

// The Italian display of a value without a format: money with two decimals
// and thousands dots, other fractions with the decimals they have, whole
// numbers plain, dates dd/MM/yyyy (with the time when it is not midnight),
// yes/no as "Vero"/"Falso".
QString DisplayText(const Value& v);

// Numeric value as Decimal8 (Null, Empty and non-numbers as 0).
Decimal8 AsDecimal(const Value& v);

}  // namespace velmarp::reports
