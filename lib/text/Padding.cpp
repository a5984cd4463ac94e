/*
 * Pads or cuts text to a width; the three public functions only choose the side and whether an
 * over-long text is cut, and share one helper.
 */
#include "text/Padding.h"

namespace velmarp {

namespace {

QChar fillChar(const QString& fill) { return fill.isEmpty() ? QLatin1Char(' ') : fill.front(); }

QString pad(const QString& text, int length, const QString& fill, bool cut, bool onLeft) {
    if (text.size() > length) return cut ? text.left(length) : text;
    // The return above leaves a count of zero or more here; a text of exactly `length` gets no
    // padding.
    const QString padding(length - text.size(), fillChar(fill));
    return onLeft ? padding + text : text + padding;
}

}  // namespace

QString PadLeft(const QString& text, int length, const QString& fill, bool cut) {
    return pad(text, length, fill, cut, true);
}

QString PadRight(const QString& text, int length, const QString& fill, bool cut) {
    return pad(text, length, fill, cut, false);
}

QString PadText(const QString& text, const QString& fill, int length, int side) {
    return pad(text, length, fill, true, side != 1);
}

}  // namespace velmarp
