/*
 * Checks Base64 in both directions, for raw bytes and for text, which is turned into Windows-1252
 * bytes first. The last argument of the decoders chooses whether characters outside the alphabet
 * are dropped before decoding. Broken input gives an empty result, not an exception.
 */
#include <gtest/gtest.h>

#include "encoding/Base64.h"
#include "encoding/Windows1252.h"

using namespace velmarp;

TEST(Base64, EncodesThePaddingOfEachGroupLength) {
    struct Case { QString text; const char* base64; };
    const Case cases[] = {
        {QString(), ""},
        {QStringLiteral("A"), "QQ=="},
        {QStringLiteral("AB"), "QUI="},
        {QStringLiteral("ABC"), "QUJD"},
        {QStringLiteral("ABCD"), "QUJDRA=="},
        {QStringLiteral("\u20AC\u00E8"), "gOg="},  // the ANSI bytes 0x80 0xE8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.text), QLatin1String(c.base64)) << c.base64;
        // Decoded without cleaning, so the encoder's own output must be readable as it stands.
        EXPECT_EQ(Base64Decode(QLatin1String(c.base64), false), c.text) << c.base64;
    }
}

TEST(Base64, DecodesExactlyThePaddedNumberOfBytes) {
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("QUI="), false), QByteArray("AB"));
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("QQ=="), false), QByteArray("A"));
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("  QUJD  "), false), QByteArray("ABC"));
    // Up to three trailing characters that fill no group are ignored.
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("QUJDQQ"), false), QByteArray("ABC"));
}

TEST(Base64, EveryByteValueRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString encoded = Base64EncodeBytes(all);
    EXPECT_EQ(Base64DecodeBytes(encoded, false), all);
    // Windows-1252 leaves a few byte values without a character of their own; the way through text
    // must bring those back as well.
    EXPECT_EQ(EncodeAnsi(Base64Decode(encoded, false)), all);
}

TEST(Base64, CleaningAcceptsWrappedLines) {
    QByteArray data;
    // 7 is odd, so the first 256 products already take every byte value. The 300 bytes become 400
    // characters, wrapped below into five lines of 76 and one of 20.
    for (int i = 0; i < 300; ++i) data.append(char(i * 7));
    const QString flat = Base64EncodeBytes(data);
    QString wrapped;
    for (qsizetype i = 0; i < flat.size(); i += 76) wrapped += flat.mid(i, 76) + QStringLiteral("\r\n");
    EXPECT_EQ(Base64DecodeBytes(wrapped, true), data);
    // Blank, tab and line break go, leaving QUJDRA==, even when they stand inside a group or
    // before the padding.
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("QU JD\tRA\r\n=="), true), QByteArray("ABCD"));
    // Without cleaning the line breaks make the text broken: nothing comes back.
    EXPECT_TRUE(Base64DecodeBytes(wrapped, false).isEmpty());
}

TEST(Base64, ShortOrBrokenTextGivesEmptyResult) {
    // Padding may only close the last group: "QUI=QUJD" is made of two well-formed groups and
    // still gives nothing.
    const char* broken[] = {
        "", "Q", "QU", "QUI", "Q U\r\n",  // no whole group
        "Q===", "=QUI", "QU=I", "QUI=QUJD", "QQ==QUJD",  // misplaced padding
    };
    for (const char* text : broken) {
        EXPECT_TRUE(Base64DecodeBytes(QLatin1String(text), false).isEmpty()) << text;
        EXPECT_TRUE(Base64Decode(QLatin1String(text), true).isEmpty()) << text;
    }
    // Characters outside the alphabet break the text unless cleaning drops them.
    for (const char* text : {"QU!D", "QUJD!!!!", "QUJD\r\nRA=="})
        EXPECT_TRUE(Base64DecodeBytes(QLatin1String(text), false).isEmpty()) << text;
}
