/*
 * Checks text files kept in the Windows-1252 encoding. AppendTextFile encodes a line and ends it
 * with CR LF, ReadTextFile turns each byte back into one character, and both report failures by
 * throwing a FileError with a number, the path and a description.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FileTestHelpers.h"
#include "files/FileError.h"
#include "files/TextFiles.h"

using namespace velmarp;
using velmarp::test::ReadBytes;
using velmarp::test::WriteBytes;

TEST(TextFiles, AppendWritesAnsiLinesWithCrLf) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("AGGTO_IVA.240105_1030.log"));
    EXPECT_EQ(AppendTextFile(log, QStringLiteral("Codice IVA 22 \u2013 10 \u20AC")), 0);
    // This letter has no place in the encoding: it is written as "?" and the call still succeeds.
    // In the line before, the dash becomes byte 96 and the euro sign byte 80.
    EXPECT_EQ(AppendTextFile(log, QStringLiteral("riga \u0101")), 0);
    EXPECT_EQ(ReadBytes(log), QByteArray("Codice IVA 22 \x96 10 \x80\r\nriga ?\r\n"));
}

TEST(TextFiles, ReadGivesOneCharacterPerByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dati.txt"));
    // The length is given because the content holds a zero byte, where a plain C string would end:
    // 5 letters, E9, a blank, 80, CR, LF, 00 and z make 12.
    WriteBytes(path, QByteArray("Perch\xE9 \x80\r\n\x00z", 12));
    EXPECT_EQ(ReadTextFile(path), QString::fromUtf16(u"Perch\u00E9 \u20AC\r\n\0z", 12));
}

TEST(TextFiles, FailuresThrowFileErrors) {
    QTemporaryDir dir;
    struct Case { QString path; bool append; long number; };
    // A missing file and a missing folder have different numbers. Appending to a missing file is
    // not listed, since that creates it.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("manca.txt")), false, ErrFileNotFound},
        {dir.filePath(QStringLiteral("manca/x.txt")), false, ErrPathNotFound},
        {dir.filePath(QStringLiteral("manca/x.txt")), true, ErrPathNotFound},
        {dir.path(), false, ErrPathFileAccess},
        {dir.path(), true, ErrPathFileAccess},
        {QString(), true, ErrBadFileName},
    };
    for (const auto& c : cases) {
        try {
            if (c.append) AppendTextFile(c.path, QStringLiteral("x"));
            else ReadTextFile(c.path);
            // Reached only when nothing was thrown; without it a call that wrongly succeeds would
            // pass unnoticed.
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const FileError& e) {
            EXPECT_EQ(e.number(), c.number) << c.path.toStdString();
            EXPECT_EQ(e.path(), c.path);
            EXPECT_TRUE(e.description().contains(c.path));
        }
    }
}
