/*
 * Cuts, replaces and rearranges text. The functions do not call each other, and only NextToken
 * keeps state between calls: a single offset not tied to the text or separator it came from. A
 * walk must therefore start with `continueScan` false and finish before another begins.
 */
#include "text/Tokens.h"

#include <algorithm>

namespace velmarp {

namespace {
// Where the next token starts (0-based), shared by every caller of NextToken.
qsizetype nextTokenPosition = 0;
}  // namespace

QString NextToken(const QString& text, const QString& separator, bool continueScan) {
    if (!continueScan) nextTokenPosition = 0;
    const qsizetype start = nextTokenPosition;
    const qsizetype found = start <= text.size() ? text.indexOf(separator, start) : -1;
    if (found < 0) {
        // Lies beyond the end, so the next continued call returns an empty text: "a;b" cut at ";"
        // leaves 2, then 5.
        nextTokenPosition = text.size() + separator.size() + 1;
        return text.mid(start);
    }
    nextTokenPosition = found + separator.size();
    return text.mid(start, found - start);
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement) {
    if (search.isEmpty()) return text;
    QString result = text;
    // Starting over would find the search again inside each replacement and never end.
    if (replacement.contains(search, Qt::CaseInsensitive))
        return result.replace(search, replacement, Qt::CaseInsensitive);
    // Nothing before the last replacement matched, so a new occurrence can
    // only begin where the replacement's text could join what precedes it.
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0) return result;
        result.replace(at, search.size(), replacement);
        // Goes back by the search length less one, the earliest a new match can begin: two blanks
        // found at 3 resume at 2.
        from = std::max<qsizetype>(0, at - search.size() + 1);
    }
}

QString ReverseText(const QString& text) {
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        // Walking backwards meets the low surrogate first; the pair is appended high half first to
        // stay valid.
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) {
            reversed += text[i - 1];
            reversed += text[i];
            --i;
        } else {
            reversed += text[i];
        }
    }
    return reversed;
}

QString Quote(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString CodePart(const QString& code, int part) {
    switch (part) {
    case 0: return code.left(2);
    case 1: return code.mid(2, 2);
    case 2: return code.mid(4);
    default: return QString();
    }
}

}  // namespace velmarp
