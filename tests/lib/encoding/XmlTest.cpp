/*
 * Runs tables of inputs through two routes to XML text. XmlEscape turns typographic characters
 * into plain ones as well as escaping markup, while XmlValue formats a Value by its kind and an
 * optional format, and its text kind leaves more of the typography alone.
 */
#include <gtest/gtest.h>

#include "core/LocalDateTime.h"
#include "encoding/Xml.h"

using namespace velmarp;

TEST(XmlEscape, ReplacesSpecialAndTypographicCharacters) {
    struct Case { QString in; QString out; };
    // Were & replaced after the other characters, the & of a fresh &lt; would be escaped again and
    // < would come out as &amp;lt;.
    const Case cases[] = {
        {QStringLiteral("A & B"), QStringLiteral("A &amp; B")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},  // "&" goes first
        {QStringLiteral("<a href='x'>"), QStringLiteral("&lt;a href=&apos;x&apos;&gt;")},
        {QStringLiteral("\u20AC 10"), QStringLiteral("eu 10")},
        {QStringLiteral("`l\u2018a\u2019"), QStringLiteral("&apos;l&apos;a&apos;")},
        {QStringLiteral("\"a\" \u201Cb\u201D"), QStringLiteral("&quot;a&quot; &quot;b&quot;")},
        {QStringLiteral("a \u2013 b \u2014 c"), QStringLiteral("a - b - c")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.in), c.out) << c.in.toStdString();
}

TEST(XmlValue, TextKindKeepsEuroDoubleTypographicQuotesAndDashes) {
    // Back quotes and single typographic quotes still become &apos; here, but the euro sign is not
    // spelled eu as in XmlEscape.
    const QString in = QStringLiteral("R&D <\u20AC> \"x\" 'y' `z` \u2018w\u2019 \u201Cv\u201D \u2013 \u2014");
    EXPECT_EQ(XmlValue(Value(in), XmlKindText),
              QStringLiteral("R&amp;D &lt;\u20AC&gt; &quot;x&quot; &apos;y&apos; &apos;z&apos; &apos;w&apos; "
                             "\u201Cv\u201D \u2013 \u2014"));
}

TEST(XmlValue, NumbersFlagsAndDates) {
    const QDateTime at = LocalDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
    struct Case { Value value; int kind; QString format; QString out; };
    // With no format, numbers and amounts get two decimals and a point, so 1234.5 gives 1234.50;
    // the general number kind writes 1234,5 with a comma. Text that is no number passes through.
    // For flags, -1 counts as true. LongDate adds hours and minutes but drops the 15 seconds. Kind
    // 9 gives its text back unescaped.
    const Case cases[] = {
        {Value(1234.5), XmlKindNumber, QString(), QStringLiteral("1234.50")},
        {Value(2.345), XmlKindAmount, QString(), QStringLiteral("2.35")},
        {Value(*Money::parse("-7.1")), XmlKindAmount, QStringLiteral("0.000"), QStringLiteral("-7.100")},
        {Value(3), XmlKindNumber, QStringLiteral("0"), QStringLiteral("3")},
        {Value(1234.5), XmlKindNumber, QStringLiteral("general number"), QStringLiteral("1234.5")},
        {Value(QStringLiteral("abc")), XmlKindNumber, QString(), QStringLiteral("abc")},
        {Value(1234.5), XmlKindGeneralNumber, QString(), QStringLiteral("1234,5")},
        {Value(true), XmlKindFlag, QString(), QStringLiteral("true")},
        {Value(-1), XmlKindFlag, QString(), QStringLiteral("true")},
        {Value(0), XmlKindFlag, QString(), QStringLiteral("false")},
        {Value(at), XmlKindDate, QString(), QStringLiteral("2024-03-05")},
        {Value(at), XmlKindDate, QStringLiteral("LongDate"), QStringLiteral("2024-03-05 14:30")},
        {Value::null(), XmlKindDate, QString(), QString()},
        {Value(QStringLiteral("a<b")), 9, QString(), QStringLiteral("a<b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlValue(c.value, c.kind, c.format), c.out) << c.out.toStdString();
}
