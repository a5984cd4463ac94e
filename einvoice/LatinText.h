#pragma once
// The characters a FatturaPA text element may hold. The schema's plain text
// types allow Basic Latin only, its "Latin" types Basic Latin and the Latin-1
// supplement; the typographic characters that word processors put into
// descriptions are replaced by their plain forms first.

#include <QString>
#include <optional>

namespace velmarp {

enum class Charset { BasicLatin, Latin1 };

// The euro sign becomes "eu", the typographic single quotes and the grave
// accent an apostrophe, the typographic double quotes a quotation mark, the
// en and em dashes a hyphen.
QString ReplaceTypographic(const QString& text);

// The first character that an element of the charset cannot hold (XML's
// forbidden control characters included), or nothing when all fit.
std::optional<char32_t> FirstCharOutside(const QString& text, Charset charset);

// How a character is named in a message: itself in guillemets and its code,
// "«ā» (U+0101)".
QString DescribeChar(char32_t c);

}  // namespace velmarp
