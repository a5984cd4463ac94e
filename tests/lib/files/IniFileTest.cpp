/*
 * Reads and changes a small INI file and compares the result byte by byte, because a write must
 * leave the untouched lines, their letter case, line ends and encoding as they were. The fixture
 * gives each test a fresh copy of kIni. IniRead, IniReadSection and IniWrite take the path on each
 * call, while an IniFile object gathers changes in memory and writes them at save. A file that
 * cannot be read properly has to refuse writes, or its contents would be lost.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "FileTestHelpers.h"
#include "files/IniAccess.h"
#include "files/IniFile.h"

using namespace velmarp;
using velmarp::test::InodeOf;
using velmarp::test::ReadBytes;
using velmarp::test::WriteBytes;

namespace {

// An INI as an installation carries it: CR LF, comments, blank lines,
// mixed letter case, a Windows-1252 "è" in a comment.
const QByteArray kIni =
    "; VELMARP impostazioni\r\n"
    "[GENERALE]\r\n"
    "LISTA=119\r\n"
    "IdPc = POSTAZIONE1 \r\n"
    "; commento perch\xE8 utile\r\n"
    "Logo=\"C:\\Programmi\\logo.bmp\"\r\n"
    "lista=999\r\n"
    "\r\n"
    "[Percorsi]\r\n"
    "Archivio_BASE=/dati/dbdibase.db\r\n"
    "\r\n"
    "[generale]\r\n"
    "DEBUG=1\r\n";

// path is built from dir, so dir must stay declared before it: members are initialised in
// declaration order.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("VELMARP.INI"));
    void SetUp() override { WriteBytes(path, kIni); }
};

}  // namespace

TEST_F(IniFileTest, ReadsWithoutRegardToCase) {
    // kIni holds lista=999 further down; the first key of the name wins, whatever its case.
    EXPECT_EQ(IniRead(QStringLiteral("generale"), QStringLiteral("lista"), path), QStringLiteral("119"));
    // The line in the file has spaces around the equals sign and at its end, all trimmed from the
    // value.
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("IDPC"), path), QStringLiteral("POSTAZIONE1"));
    EXPECT_EQ(IniRead(QStringLiteral("Generale"), QStringLiteral("logo"), path),
              QStringLiteral("C:\\Programmi\\logo.bmp"));  // enclosing quotes dropped
    EXPECT_EQ(IniRead(QStringLiteral("percorsi"), QStringLiteral("archivio_base"), path),
              QStringLiteral("/dati/dbdibase.db"));
    // The first section of a name wins, as the profile routines do.
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("DEBUG"), path), QString());
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("manca"), path), QString());
    EXPECT_EQ(IniRead(QStringLiteral("manca"), QStringLiteral("LISTA"), path), QString());
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), dir.filePath(QStringLiteral("no.ini"))),
              QString());
}

TEST_F(IniFileTest, ReadsASectionInFileOrder) {
    const auto pairs = IniReadSection(QStringLiteral("generale"), path);
    // The comment, the second lista and the DEBUG of the later [generale] are left out, and keys
    // keep the spelling of the file.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::make_pair(QStringLiteral("LISTA"), QStringLiteral("119")));
    EXPECT_EQ(pairs[1], std::make_pair(QStringLiteral("IdPc"), QStringLiteral("POSTAZIONE1")));
    EXPECT_EQ(pairs[2].first, QStringLiteral("Logo"));
    EXPECT_TRUE(IniReadSection(QStringLiteral("manca"), path).empty());
}

TEST_F(IniFileTest, WritingAKeyRewritesOnlyItsLine) {
    ASSERT_TRUE(IniWrite(QStringLiteral("generale"), QStringLiteral("lista"), QStringLiteral("120"), path));
    QByteArray expected = kIni;
    expected.replace("LISTA=119", "LISTA=120");  // the key keeps its spelling
    EXPECT_EQ(ReadBytes(path), expected);

    // A new key goes below the section's last key, ahead of the blank line that separates it from
    // the next section.
    ASSERT_TRUE(IniWrite(QStringLiteral("Percorsi"), QStringLiteral("Archivio_Ditte"), QStringLiteral("/dati/ditte"), path));
    expected.replace("dbdibase.db\r\n", "dbdibase.db\r\nArchivio_Ditte=/dati/ditte\r\n");
    EXPECT_EQ(ReadBytes(path), expected);

    // An unknown section is added at the end after a blank line, with the file's CR LF.
    ASSERT_TRUE(IniWrite(QStringLiteral("LOGO"), QStringLiteral("MINI"), QStringLiteral("mini.bmp"), path));
    expected += "\r\n[LOGO]\r\nMINI=mini.bmp\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(IniRead(QStringLiteral("logo"), QStringLiteral("mini"), path), QStringLiteral("mini.bmp"));
}

TEST_F(IniFileTest, DeletesAKeyAndASection) {
    // A null value deletes the key with its whole line.
    ASSERT_TRUE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("idpc"), QString(), path));
    QByteArray expected = kIni;
    expected.replace("IdPc = POSTAZIONE1 \r\n", "");
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("IDPC"), path), QString());

    // A null key deletes the section, heading and keys, together with the blank line after it, so
    // no double gap is left behind.
    ASSERT_TRUE(IniWrite(QStringLiteral("percorsi"), QString(), QString(), path));
    expected.replace("[Percorsi]\r\nArchivio_BASE=/dati/dbdibase.db\r\n\r\n", "");
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(IniFileTest, FileIsRewrittenOnlyWhenAKeyChanges) {
    // An unchanged inode proves that the file was not even replaced by an identical copy, which
    // comparing bytes could not show. The three writes below set the value already there or delete
    // something absent, and still return true.
    const ino_t before = InodeOf(path);
    ASSERT_TRUE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), QStringLiteral("119"), path));
    ASSERT_TRUE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("manca"), QString(), path));
    ASSERT_TRUE(IniWrite(QStringLiteral("manca"), QString(), QString(), path));
    EXPECT_EQ(InodeOf(path), before);
    EXPECT_EQ(ReadBytes(path), kIni);

    ASSERT_TRUE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), QStringLiteral("118"), path));
    EXPECT_NE(InodeOf(path), before);  // replaced in one step, never half written
}

TEST_F(IniFileTest, KeepsTheFileEncoding) {
    // A Windows-1252 file stays Windows-1252 while what is written fits it...
    ASSERT_TRUE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("Ditta"), QStringLiteral("Caff\u00E8"), path));
    // è is the single byte E8 in Windows-1252 and C3 A8 in UTF-8, which tells the two encodings
    // apart in the raw bytes.
    EXPECT_TRUE(ReadBytes(path).contains("perch\xE8 utile"));
    EXPECT_TRUE(ReadBytes(path).contains("Ditta=Caff\xE8"));
    // ...and becomes UTF-8, with every character kept, when it does not.
    ASSERT_TRUE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("Nome"), QStringLiteral("\u0100"), path));
    // U+0100 has no Windows-1252 byte, so the whole file is converted, the old comment and the
    // Ditta value written before included.
    EXPECT_TRUE(ReadBytes(path).contains("perch\xC3\xA8 utile"));
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("Ditta"), path), QStringLiteral("Caff\u00E8"));
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("Nome"), path), QStringLiteral("\u0100"));

    // A new file is UTF-8 with plain line ends, without length limits.
    const QString fresh = dir.filePath(QStringLiteral("NUOVO.INI"));
    const QString longValue(5000, QLatin1Char('x'));
    ASSERT_TRUE(IniWrite(QStringLiteral("A"), QStringLiteral("k"), longValue, fresh));
    EXPECT_EQ(ReadBytes(fresh), "[A]\nk=" + longValue.toUtf8() + "\n");
    EXPECT_EQ(IniRead(QStringLiteral("a"), QStringLiteral("K"), fresh), longValue);
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheFileStructure) {
    // Each row would be read back as something else: the line breaks would start a second
    // [Percorsi], a=b would split at its first equals sign, [x would look like a section line and
    // A]B would end the section name at A.
    const QString bad[][3] = {
        {QStringLiteral("GENERALE"), QStringLiteral("LISTA"), QStringLiteral("1\r\n[Percorsi]\r\nArchivio_BASE=/x")},
        {QStringLiteral("GENERALE"), QStringLiteral("a=b"), QStringLiteral("1")},
        {QStringLiteral("GENERALE"), QStringLiteral("[x"), QStringLiteral("1")},
        {QStringLiteral("A]B"), QStringLiteral("k"), QStringLiteral("1")},
    };
    for (const auto& b : bad) EXPECT_FALSE(IniWrite(b[0], b[1], b[2], path)) << b[1].toStdString();
    EXPECT_EQ(ReadBytes(path), kIni);
    // The folder manca does not exist, so the write has to fail.
    EXPECT_FALSE(IniWrite(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"),
                          dir.filePath(QStringLiteral("manca/X.INI"))));
}

// A file that is there but cannot be opened (here a socket, which no user,
// root included, can read as a file) is never replaced by what was read of it.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverWrittenBack) {
    const QString unreadable = dir.filePath(QStringLiteral("SOCKET.INI"));
    const QByteArray name = unreadable.toLocal8Bit();
    // Zeroed, so the copied name is followed by a NUL; the strict less-than below leaves room for
    // it in the fixed-size sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // bind creates the directory entry, so the path exists although it cannot be opened as a file.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(QFileInfo::exists(unreadable));

    IniFile ini(unreadable);
    EXPECT_FALSE(ini.readable());
    EXPECT_FALSE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), QStringLiteral("1"), unreadable));
    EXPECT_FALSE(IniWrite(QStringLiteral("GENERALE"), QString(), QString(), unreadable));
    // isFile is false for a socket and would be true had a regular file taken its place.
    EXPECT_FALSE(QFileInfo(unreadable).isFile()) << "the file was replaced";
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), unreadable), QString());
    ::close(fd);
}

TEST_F(IniFileTest, SeveralChangesInOneObjectAreSavedTogether) {
    IniFile ini(path);
    EXPECT_TRUE(ini.readable());
    ini.setValue(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), QStringLiteral("7"));
    // Section names are matched without case here as well, so PERCORSI removes [Percorsi].
    ini.removeSection(QStringLiteral("PERCORSI"));
    EXPECT_TRUE(ini.modified());
    EXPECT_EQ(ReadBytes(path), kIni);  // nothing written before save
    ASSERT_TRUE(ini.save());
    EXPECT_FALSE(ini.modified());
    EXPECT_EQ(IniRead(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), path), QStringLiteral("7"));
    EXPECT_EQ(IniRead(QStringLiteral("Percorsi"), QStringLiteral("Archivio_BASE"), path), QString());
}

TEST_F(IniFileTest, AUtf16FileIsReadByItsMarkAndStaysUtf16) {
    struct Form { QStringConverter::Encoding encoding; QByteArray mark; };
    for (const Form& form : {Form{QStringConverter::Utf16LE, QByteArray("\xFF\xFE", 2)},
                             Form{QStringConverter::Utf16BE, QByteArray("\xFE\xFF", 2)}}) {
        SCOPED_TRACE(form.mark.toHex().toStdString());
        // QStringEncoder writes no byte order mark by default, so mark is put in front by hand
        // here and in the final comparison.
        QStringEncoder encode(form.encoding);
        // fromLatin1 suits kIni although its bytes are Windows-1252: the one byte above 7F, E8, is
        // è in both.
        const QString text = QString::fromLatin1(kIni) + QStringLiteral("[Ditta]\r\nNome=Caff\u00E8 \u20AC\r\n");
        WriteBytes(path, form.mark + QByteArray(encode(text)));
        EXPECT_EQ(IniRead(QStringLiteral("generale"), QStringLiteral("lista"), path), QStringLiteral("119"));
        EXPECT_EQ(IniRead(QStringLiteral("ditta"), QStringLiteral("nome"), path), QStringLiteral("Caff\u00E8 \u20AC"));
        ASSERT_TRUE(IniWrite(QStringLiteral("Percorsi"), QStringLiteral("Archivio_BASE"), QStringLiteral("/altro.db"), path));
        QString expected = text;
        expected.replace(QStringLiteral("/dati/dbdibase.db"), QStringLiteral("/altro.db"));
        EXPECT_EQ(ReadBytes(path), form.mark + QByteArray(encode(expected)));
    }
}

TEST_F(IniFileTest, TextWithNulBytesAndNoMarkIsNeverWrittenBack) {
    QStringEncoder encode(QStringConverter::Utf16LE);
    // In UTF-16 each ASCII character of kIni carries a zero byte, L being 4C 00. Without a mark
    // the encoding is not certain, and a write based on a wrong reading would damage the file, so
    // it has to stay untouched.
    const QByteArray unmarked = encode(QString::fromLatin1(kIni));
    WriteBytes(path, unmarked);
    EXPECT_FALSE(IniFile(path).readable());
    EXPECT_FALSE(IniWrite(QStringLiteral("GENERALE"), QStringLiteral("LISTA"), QStringLiteral("1"), path));
    EXPECT_EQ(ReadBytes(path), unmarked);
}
