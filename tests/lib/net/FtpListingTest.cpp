/*
 * Checks how FTP addresses are built from folders and file names, how a machine-readable listing
 * is turned into file entries, and how names are compared with masks. All of it works on fixed
 * text, with no connection to a server.
 */
#include <gtest/gtest.h>

#include "net/FtpListing.h"
#include "net/FtpLocation.h"

namespace velmarp {
namespace {

TEST(FtpLocation, BuildsFolderAndFileAddresses) {
    const FtpLocation login(QStringLiteral("ftp://files.example.com:2121/"));
    EXPECT_EQ(login.folderUrl(), "ftp://files.example.com:2121/");

    // Slashes separate folders and stay as they are, while the space becomes %20. The new folder
    // is appended to the current one, and changedTo returns a new location, leaving login as it
    // was.
    const FtpLocation sub = login.changedTo(QStringLiteral("in arrivo/2024"));
    EXPECT_EQ(sub.folderUrl(), "ftp://files.example.com:2121/in%20arrivo/2024/");
    EXPECT_EQ(sub.changedTo(QStringLiteral("../x")).folderUrl(),
              "ftp://files.example.com:2121/in%20arrivo/2024/../x/");
    // A folder from the root replaces the current one.
    EXPECT_EQ(sub.changedTo(QStringLiteral("/pub")).folderUrl(),
              "ftp://files.example.com:2121/%2F/pub/");
    // Names are encoded: "#", "?", "%" and line breaks cannot change the request.
    EXPECT_EQ(sub.fileUrl(QStringLiteral("a#b?c%.MDB")),
              "ftp://files.example.com:2121/in%20arrivo/2024/a%23b%3Fc%25.MDB");
    EXPECT_EQ(login.fileUrl(QStringLiteral("x\r\nDELE y")), "ftp://files.example.com:2121/x%0D%0ADELE%20y");
    // Encoding keeps the line break inside the address; this separate check lets a caller
    // recognise such a name beforehand.
    EXPECT_TRUE(HasControlBreak(QStringLiteral("x\r\nDELE y")));
    EXPECT_FALSE(HasControlBreak(QStringLiteral("Fattura 2024-A0007.pdf")));
}

TEST(FtpListing, ReadsMachineListingFilesOnly) {
    // Folder lines and the line without facts are skipped. Fact names and values are read without
    // regard to case, and spaces inside a file name are kept.
    const QByteArray listing =
        "type=cdir;modify=20240101000000; .\r\n"
        "type=dir;modify=20240101000000; archivi\r\n"
        "type=file;size=250;modify=20240315103000; DITTA01.MDB\r\n"
        "Type=File;Modify=20240315103000.123;perm=r; nome con spazi.pdf\r\n"
        "garbage\r\n";
    const auto entries = ParseMlsdListing(listing);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QStringLiteral("DITTA01.MDB"));
    EXPECT_EQ(entries[1].name, QStringLiteral("nome con spazi.pdf"));
    // Listing times are in UTC and entries hold local time, so the expected value is converted too
    // and the test does not depend on the machine's zone.
    const QDateTime utc(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC);
    const QDateTime local = utc.toLocalTime();
    EXPECT_EQ(entries[0].lastWrite.date(), local.date());
    EXPECT_EQ(entries[0].lastWrite.time(), local.time());
    EXPECT_FALSE(FtpTimeToLocal(QStringLiteral("2024")).isValid());
    // This text has the full length, but month 13 and day 99 do not exist, so the result is
    // invalid, as it is for the short text above.
    EXPECT_FALSE(FtpTimeToLocal(QStringLiteral("20241399000000")).isValid());
}

TEST(FtpListing, MatchesMasksIgnoringCase) {
    EXPECT_TRUE(MatchesMask(QStringLiteral("DITTA01.MDB"), QStringLiteral("*.mdb")));
    EXPECT_TRUE(MatchesMask(QStringLiteral("a1.txt"), QStringLiteral("a?.TXT")));
    EXPECT_FALSE(MatchesMask(QStringLiteral("a12.txt"), QStringLiteral("a?.txt")));
    // An empty mask accepts any name. In the case above, "?" stands for exactly one character, so
    // "a?.txt" does not match "a12.txt".
    EXPECT_TRUE(MatchesMask(QStringLiteral("x"), QString()));
    EXPECT_FALSE(MatchesMask(QStringLiteral("report.pdf"), QStringLiteral("*.mdb")));
}

}  // namespace
}  // namespace velmarp
