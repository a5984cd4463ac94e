#pragma once
// Walking, replacing and cutting pieces of text.

#include <QString>

namespace velmarp {

// The next token of `text` up to `separator` (exact comparison). The scan
// position is one for the whole program: a call with `continueScan` false
// starts at the first character, later calls with true go on after the
// separator found last, so one text is walked at a time. After the last
// separator the rest of the text comes back, past the end an empty text.
QString NextToken(const QString& text, const QString& separator, bool continueScan);

// Every occurrence of `search` (compared without regard to case) replaced by
// `replacement`. The search starts over after each replacement, so that
// occurrences that a replacement creates are replaced too (two blanks by one
// leaves no double blank). An empty search leaves the text unchanged; a
// replacement that itself contains the search is done in one left-to-right
// pass.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);

// The characters in reverse order (a pair of UTF-16 surrogates stays one
// character).
QString ReverseText(const QString& text);

// The text between two double quotes, as it is.
QString Quote(const QString& text);

// A part of a chart-of-accounts code: 0 the group (characters 1-2), 1 the
// account (3-4), 2 the sub-account (from 5 on); any other part gives "".
QString CodePart(const QString& code, int part);

}  // namespace velmarp
