#pragma once
// Padding a text to a fixed width with a fill character.

#include <QString>

namespace velmarp {

// The text padded on the left to `length` with the first character of
// `fill` (a blank when `fill` is empty). A longer text is cut to its leftmost
// `length` characters when `cut` is true, else returned whole.
QString PadLeft(const QString& text, int length, const QString& fill, bool cut);
// As PadLeft, padding on the right.
QString PadRight(const QString& text, int length, const QString& fill, bool cut);
// A shorter text padded with the first character of `fill`, on the right
// when `side` is 1, else on the left; a text of `length` or longer cut to
// its leftmost `length` characters.
QString PadText(const QString& text, const QString& fill, int length, int side);

}  // namespace velmarp
