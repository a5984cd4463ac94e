/*
 * Checks that a text survives the trip into a string holding one character per UTF-8 byte and
 * back, broken input included.
 */
#include <gtest/gtest.h>

#include "encoding/Utf8.h"
#include "encoding/Windows1252.h"

using namespace velmarp;

TEST(Utf8, ByteStringsCarryTheUtf8Bytes) {
    const QString text = QStringLiteral("Perch\u00E9 10 \u20AC \U0001F600");
    const QString bytes = StringToUtf8(text);
    EXPECT_EQ(EncodeAnsi(bytes), text.toUtf8());
    EXPECT_EQ(bytes.left(7), QStringLiteral("Perch\u00C3\u00A9"));  // é is C3 A9
    EXPECT_EQ(Utf8ToString(bytes), text);
    EXPECT_TRUE(StringToUtf8(QString()).isEmpty());
    EXPECT_TRUE(Utf8ToString(QString()).isEmpty());
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    // C3 opens a two-byte sequence but ( cannot continue it, so C3 alone is replaced and (
    // survives.
    const QString bytes = DecodeAnsi(QByteArray("a\xC3(b"));
    EXPECT_EQ(Utf8ToString(bytes), QStringLiteral("a\uFFFD(b"));
}
