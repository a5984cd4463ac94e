/*
 * Writes a number through the section of a format that suits its sign, zero or absence.
 * FormatNumber picks the section and builds a NumberPattern from it; the constructor reads the
 * section once into a list of items and a few flags, which stay fixed afterwards. Rendering scales
 * the digits, rounds them, and then walks the items to lay out the text. A pattern writes
 * magnitudes only, so the minus sign is FormatNumber's business.
 */
#include "text/NumberFormat.h"

#include <algorithm>

namespace velmarp {

namespace {

// One section read as a number pattern.
class NumberPattern {
public:
    // One pass from left to right, where the part moves on from whole to fraction or exponent and
    // does not go back. A second point therefore finds no branch of its own and is kept as a
    // literal.
    explicit NumberPattern(const FormatSection& section) {
        Part part = Part::Whole;
        // Commas not yet known to group (followed by a whole placeholder) or
        // to scale (followed by no placeholder before the point or the end).
        int pendingCommas = 0;
        for (size_t i = 0; i < section.size(); ++i) {
            const FormatChar& f = section[i];
            if (f.literal) {
                items_.push_back({Item::Literal, part, f.ch});
                continue;
            }
            const QChar c = f.ch;
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                // A comma's meaning is known only from what follows. In "#,##0" a placeholder
                // comes next, so digits are grouped; in "0," nothing does, so the number is
                // divided by 1000 and 1234567 shows 1235.
                if (pendingCommas > 0 && part == Part::Whole) grouping_ = true;
                pendingCommas = 0;
                items_.push_back({Item::Digit, part, c});
                ++placeholders_[int(part)];
                if (c == QLatin1Char('0') && part == Part::Exponent) ++exponentZeros_;
            } else if (c == QLatin1Char('.') && part == Part::Whole) {
                scaleThousands_ += pendingCommas;
                pendingCommas = 0;
                items_.push_back({Item::Point, part, c});
                part = Part::Fraction;
            } else if (c == QLatin1Char(',')) {
                if (part != Part::Exponent) ++pendingCommas;
            } else if (c == QLatin1Char('%')) {
                percent_ = true;
                items_.push_back({Item::Literal, part, c});
            } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && part != Part::Exponent &&
                       i + 1 < section.size() &&
                       (section[i + 1].isSymbol('+') || section[i + 1].isSymbol('-'))) {
                scaleThousands_ += pendingCommas;
                pendingCommas = 0;
                exponentPlus_ = section[i + 1].isSymbol('+');
                items_.push_back({Item::ExponentMark, part, c});
                part = Part::Exponent;
                // Skips the sign, which layout writes itself according to the actual exponent.
                ++i;
            } else {
                items_.push_back({Item::Literal, part, c});
            }
        }
        scaleThousands_ += pendingCommas;
    }

    // Writes the magnitude of a number; tells whether it came out as zero.
    QString render(DecimalDigits magnitude, bool* shownAsZero) const {
        magnitude.negative = false;
        // Scaling comes before rounding, so that the rounding sees the digits to be shown: 0.126
        // in "0%" becomes 12.6 and then 13, where rounding first would leave 0.
        if (percent_) magnitude = magnitude.shifted(2);
        if (scaleThousands_ > 0) magnitude = magnitude.shifted(-3 * scaleThousands_);
        int exponent = 0;
        const int fractionPlaces = placeholders_[int(Part::Fraction)];
        if (hasExponent()) {
            exponent = scientific(magnitude, fractionPlaces);
        } else {
            magnitude.roundHalfAwayFromZero(fractionPlaces);
        }
        *shownAsZero = magnitude.isZero();
        return layout(magnitude, exponent);
    }

private:
    enum class Part { Whole, Fraction, Exponent };
    struct Item {
        enum Kind { Literal, Digit, Point, ExponentMark } kind;
        Part part;
        QChar ch;
    };

    bool hasExponent() const {
        return std::any_of(items_.begin(), items_.end(),
                           [](const Item& it) { return it.kind == Item::ExponentMark; });
    }

    // Brings the magnitude to as many whole digits as the pattern has whole
    // placeholders (at least one), rounded; answers the power of ten taken out.
    int scientific(DecimalDigits& magnitude, int fractionPlaces) const {
        // Zero has no leading digit to search for, so it keeps exponent 0.
        if (magnitude.isZero()) return 0;
        const int wholeDigits = std::max(1, placeholders_[int(Part::Whole)]);
        // The power of ten of the first digit that counts: 3 for 1234, -2 for 0.05.
        const int leading = magnitude.whole != "0"
                                ? int(magnitude.whole.size()) - 1
                                : -int(magnitude.fraction.find_first_not_of('0')) - 1;
        // With two whole placeholders, as in "00.0E+0", 1234 has exponent 3 - 1 = 2 and becomes
        // 12.34, shown as "12,3E+2".
        int exponent = leading - (wholeDigits - 1);
        magnitude = magnitude.shifted(-exponent);
        magnitude.roundHalfAwayFromZero(fractionPlaces);
        if (int(magnitude.whole.size()) > wholeDigits) {  // 9.99 rounded up to 10.0
            // The extra digit is moved behind the point and the exponent raised to match: 9.96 in
            // "0.0E+0" rounds to 10.0 and ends as "1,0E+1".
            magnitude = magnitude.shifted(-1);
            magnitude.roundHalfAwayFromZero(fractionPlaces);
            ++exponent;
        }
        return exponent;
    }

    // What each whole-part placeholder shows, left to right; the leftmost
    // takes every digit left over.
    std::vector<QString> wholeDigits(const std::string& digits) const {
        std::vector<QChar> kinds;
        for (const Item& it : items_)
            if (it.kind == Item::Digit && it.part == Part::Whole) kinds.push_back(it.ch);
        std::vector<QString> shown(kinds.size());
        qsizetype left = qsizetype(digits.size());
        for (size_t k = kinds.size(); k-- > 0;) {
            if (left > 0) {
                // Digits are dealt out from the right, one to a placeholder, until the leftmost
                // takes the rest: 1234 in "00" gives "123" and "4". When digits run out, "0" shows
                // a zero and "#" nothing.
                const qsizetype take = k == 0 ? left : 1;
                shown[k] = QString::fromLatin1(digits.data() + left - take, take);
                left -= take;
            } else if (kinds[k] == QLatin1Char('0')) {
                shown[k] = QStringLiteral("0");
            }
        }
        return shown;
    }

    QString layout(const DecimalDigits& magnitude, int exponent) const {
        // A value below one shows no whole digit of its own ("#,00" gives ",50").
        const std::string digits = magnitude.whole == "0" ? std::string() : magnitude.whole;
        std::vector<QString> whole = wholeDigits(digits);
        QString leftover;  // whole digits when the pattern has no whole placeholder
        if (whole.empty()) leftover = QString::fromStdString(digits);
        // Padding zeros are counted too, so they are grouped like other digits: 12 in "0,000"
        // gives "0.012".
        qsizetype wholeCount = leftover.size();
        for (const QString& w : whole) wholeCount += w.size();

        std::string fraction = magnitude.fraction;
        const int fractionPlaces = placeholders_[int(Part::Fraction)];
        // Rounding has already cut the fraction to this length or less, so this only adds zeros.
        fraction.resize(size_t(fractionPlaces), '0');
        // Placeholders past this position hold padding, which "0" shows and "#" leaves out: 1.5 in
        // "0.0##" gives "1,5".
        const int lastSignificant = int(magnitude.fraction.size()) - 1;

        QString exponentDigits = QString::number(std::abs(exponent));
        if (exponentDigits.size() < exponentZeros_)
            exponentDigits = QString(exponentZeros_ - exponentDigits.size(), QLatin1Char('0')) + exponentDigits;

        QString out;
        qsizetype wholeShown = 0;
        auto appendWhole = [&](const QString& text) {
            for (QChar d : text) {
                out += d;
                // A group mark goes after a digit when the digits still to come are a multiple of
                // three. The count runs across placeholders, so literals between them do not
                // disturb it.
                const qsizetype rest = wholeCount - ++wholeShown;
                if (grouping_ && rest > 0 && rest % 3 == 0) out += QLatin1Char('.');
            }
        };
        size_t wholeIndex = 0;
        int fractionIndex = 0;
        bool exponentShown = false;
        for (const Item& it : items_) {
            switch (it.kind) {
            case Item::Literal: out += it.ch; break;
            case Item::Point:
                // Empty unless the pattern has no whole placeholder: 12.5 in ".00" puts the "12"
                // here and gives "12,50".
                appendWhole(leftover);
                out += QLatin1Char(',');
                break;
            case Item::ExponentMark:
                out += it.ch;
                if (exponent < 0) out += QLatin1Char('-');
                else if (exponentPlus_) out += QLatin1Char('+');
                break;
            case Item::Digit:
                if (it.part == Part::Whole) {
                    appendWhole(whole[wholeIndex++]);
                } else if (it.part == Part::Fraction) {
                    if (it.ch == QLatin1Char('0') || fractionIndex <= lastSignificant)
                        out += QLatin1Char(fraction[size_t(fractionIndex)]);
                    ++fractionIndex;
                } else if (!exponentShown) {
                    out += exponentDigits;
                    exponentShown = true;
                }
                break;
            }
        }
        if (wholeShown < wholeCount) {  // no point and no whole placeholder: digits go first
            QString head;
            // appendWhole writes to the end of the output, so the text built so far is set aside
            // and added back after the digits. A section of literals "kg" thus shows 5 as "5kg".
            std::swap(head, out);
            appendWhole(leftover);
            out += head;
        }
        return out;
    }

    std::vector<Item> items_;
    int placeholders_[3] = {0, 0, 0};
    int exponentZeros_ = 0;
    int scaleThousands_ = 0;
    bool grouping_ = false;
    bool percent_ = false;
    bool exponentPlus_ = false;
};

}  // namespace

// Expects at least one section, as ScanFormat gives. A missing or empty section counts as absent,
// and zero and negative values then use the first one.
QString FormatNumber(const std::optional<DecimalDigits>& value,
                     const std::vector<FormatSection>& sections) {
    auto sectionAt = [&](size_t i) -> const FormatSection* {
        return i < sections.size() && !sections[i].empty() ? &sections[i] : nullptr;
    };
    bool shownAsZero = false;
    if (!value) {
        const FormatSection* nullSection = sectionAt(3);
        // The pattern still needs digits to work on, so an absent value is rendered as zero;
        // without a fourth section it gives an empty text.
        return nullSection ? NumberPattern(*nullSection).render(DecimalDigits(), &shownAsZero) : QString();
    }
    // The choice looks at the value before rounding: 0.001 in a format of two decimals uses the
    // first section and shows "0,00", even when a zero section exists.
    if (value->isZero()) {
        if (const FormatSection* zero = sectionAt(2))
            return NumberPattern(*zero).render(*value, &shownAsZero);
    } else if (value->negative) {
        // A negative section gets no minus added and must carry its own sign or brackets as
        // literals.
        if (const FormatSection* negative = sectionAt(1))
            return NumberPattern(*negative).render(*value, &shownAsZero);
        const QString text = NumberPattern(sections.front()).render(*value, &shownAsZero);
        // The minus is added only if a digit other than zero is left: -1.5 in "0.00" gives
        // "-1,50", but -0.004 gives "0,00".
        return shownAsZero ? text : QLatin1Char('-') + text;
    }
    return NumberPattern(sections.front()).render(*value, &shownAsZero);
}

// Writes the digits as held, without rounding or grouping: -1234.5 gives "-1234,5".
QString GeneralNumberText(const DecimalDigits& value) {
    QString text = QString::fromStdString(value.whole);
    if (value.negative) text.prepend(QLatin1Char('-'));
    if (!value.fraction.empty()) text += QLatin1Char(',') + QString::fromStdString(value.fraction);
    return text;
}

}  // namespace velmarp

