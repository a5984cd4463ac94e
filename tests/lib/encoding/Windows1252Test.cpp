/*
 * Pins the mapping between bytes and characters in both directions: the full round trip, the range
 * where the code page departs from Latin-1, and characters that have no byte.
 */
#include <gtest/gtest.h>

#include "encoding/Windows1252.h"

using namespace velmarp;

TEST(Windows1252, EveryByteComesBackUnchanged) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = DecodeAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeAnsi(text), all);
    EXPECT_TRUE(IsAnsiText(text));
}

TEST(Windows1252, DiffersFromLatin1BetweenHex80And9F) {
    struct Case { unsigned char byte; char16_t character; };
    const Case cases[] = {
        {0x80, u'\u20AC'}, {0x85, u'\u2026'}, {0x91, u'\u2018'}, {0x92, u'\u2019'}, {0x93, u'\u201C'},
        {0x96, u'\u2013'}, {0x97, u'\u2014'}, {0x9F, u'\u0178'},
        {0x81, u'\u0081'}, {0x9D, u'\u009D'},  // undefined bytes keep their number
        {0xE8, u'\u00E8'}, {0x41, u'A'},
    };
    for (const auto& c : cases) {
        const QByteArray byte(1, char(c.byte));
        EXPECT_EQ(DecodeAnsi(byte), QString(QChar(c.character))) << int(c.byte);
        EXPECT_EQ(EncodeAnsi(QString(QChar(c.character))), byte) << int(c.byte);
    }
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // U+0080 has no byte because 0x80 already stands for the euro sign, whereas U+0081 in the test
    // above keeps byte 0x81. Each lost character costs one question mark, so the length stays 5.
    const QString text = QStringLiteral("a\u0101\u0080\u4E2Dz");  // ā, a C1 control Windows-1252 lacks, 中
    EXPECT_EQ(EncodeAnsi(text), QByteArray("a???z"));
    EXPECT_FALSE(IsAnsiText(text));
    EXPECT_TRUE(IsAnsiText(QStringLiteral("Perché costa 10 \u20AC")));
}
