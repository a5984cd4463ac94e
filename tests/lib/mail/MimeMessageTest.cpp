/*
 * Checks the text of outgoing mail and the reading of recipient lists. The header tests encode
 * text and decode it again with a small reader of their own, so the result must survive a round
 * trip rather than match fixed bytes. The message test builds one mail with a fixed date, boundary
 * and id, which makes the output predictable enough to search for exact header fragments. The
 * recipient test runs a table of typed lists that must be split or refused.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "mail/MailAddress.h"
#include "mail/MimeMessage.h"

namespace velmarp {
namespace {

// Decodes "=?UTF-8?B?...?=" words (folded or not) back into text.
QString DecodeWords(const QByteArray& encoded) {
    // The bytes of successive words are joined before the UTF-8 step, so a character whose bytes
    // were split over two words still decodes. Text outside the words, including the fold between
    // them, is dropped.
    QByteArray bytes;
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    auto it = word.globalMatch(QString::fromLatin1(encoded));
    while (it.hasNext()) bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

void ExpectShortLines(const QByteArray& text) {
    for (const QByteArray& line : text.split('\n'))
        EXPECT_LE(line.size(), 79) << line.toStdString();  // 78 plus the CR
}

TEST(MimeHeaders, EncodesOnlyWhatNeedsIt) {
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Fattura N. 7/A del 15/01/2024"), 8),
              "Fattura N. 7/A del 15/01/2024");
    // Text that looks like an encoded word is itself encoded, so it reads back unchanged.
    EXPECT_EQ(DecodeWords(EncodeHeaderText(QStringLiteral("=?x?="), 8)), QStringLiteral("=?x?="));

    const QString accented = QStringLiteral("Attività già fatturate: perché è così – € 1.234,56 😀");
    const QByteArray encoded = EncodeHeaderText(accented, 8);
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    EXPECT_EQ(DecodeWords(encoded), accented);

    // Thirty rounds of five two-byte letters and a space make 330 bytes, or 440 Base64 characters.
    // That cannot fit on three lines of 78, so more than two folds are certain.
    QString longText;
    for (int i = 0; i < 30; ++i) longText += QStringLiteral("àèìòù ");
    const QByteArray folded = "Subject: " + EncodeHeaderText(longText, 8);
    EXPECT_GT(folded.count("\r\n "), 2);
    ExpectShortLines(folded);
    EXPECT_EQ(DecodeWords(folded), longText);
}

TEST(MimeHeaders, DateInInternetForm) {
    const QByteArray date = MailDateText(QDateTime(QDate(2024, 1, 15), QTime(10, 30, 5), Qt::UTC));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Mon, 15 Jan 2024 10:30:05 [+-]\\d{4}$"))
                    .match(QString::fromLatin1(date))
                    .hasMatch())
        << date.toStdString();
    // The expected offset is the machine's own for that local date, in minutes, so the test holds
    // in any time zone.
    const int offset = QDateTime(QDate(2024, 1, 15), QTime(10, 30, 5), Qt::LocalTime).offsetFromUtc() / 60;
    // The sign is written apart from the digits, which use absolute values: -210 minutes gives
    // "-", "03" and "30", so "-0330".
    EXPECT_EQ(date.right(5), QStringLiteral("%1%2%3")
                                 .arg(offset < 0 ? '-' : '+')
                                 .arg(std::abs(offset) / 60, 2, 10, QChar('0'))
                                 .arg(std::abs(offset) % 60, 2, 10, QChar('0'))
                                 .toLatin1());
}

TEST(MimeMessage, PartsWithEncodedFileNames) {
    OutgoingMail mail;
    mail.from = {QStringLiteral("Studio Bianchi"), QStringLiteral("studio@example.it")};
    // The first recipient has no name and appears as a bare address in angle brackets. The second
    // has an accent, so its name becomes an encoded word, which also hides its comma from the
    // address list.
    mail.to = {{QString(), QStringLiteral("a@example.it")}, {QStringLiteral("Rossi, Niccolò"), QStringLiteral("n@example.it")}};
    mail.subject = QStringLiteral("Fattura");
    mail.body = QStringLiteral("Riga 1\nRiga 2");
    // 300 bytes become 400 Base64 characters, so the line length check below also covers wrapped
    // attachment data.
    mail.attachments.push_back({QStringLiteral("Fattura 2024-A0007.pdf"), QByteArray(300, 'x'), "application/pdf"});
    mail.attachments.push_back(
        {QStringLiteral("Nota di credito n° 12 – attività già pagate nel 2024.pdf"), "pdf", "application/pdf"});
    const QByteArray m =
        BuildMimeMessage(mail, QDateTime(QDate(2024, 1, 15), QTime(10, 0), Qt::UTC), {"=_b", "id@example.it"});
    ExpectShortLines(m);
    EXPECT_TRUE(m.contains("\r\nTo: <a@example.it>,\r\n =?UTF-8?B?"));
    EXPECT_TRUE(m.startsWith("From: \"Studio Bianchi\" <studio@example.it>\r\n"));
    EXPECT_TRUE(m.contains("\r\nMessage-ID: <id@example.it>\r\n"));
    EXPECT_TRUE(m.contains("Content-Type: multipart/mixed;\r\n boundary=\"=_b\"\r\n"));
    EXPECT_TRUE(m.contains("filename=\"Fattura 2024-A0007.pdf\""));
    // A name outside ASCII is split into numbered, percent-encoded pieces. The degree sign is C2
    // B0 in UTF-8, hence "n%C2%B0".
    EXPECT_TRUE(m.contains("filename*0*=UTF-8''Nota%20di%20credito%20n%C2%B0"));
    EXPECT_TRUE(m.endsWith("--=_b--\r\n"));
    EXPECT_FALSE(m.contains("\n\n"));  // every line ends in CR LF
}

TEST(Recipients, SplitAndRefuse) {
    struct Case {
        const char* text;
        int count;  // -1: refused
    };
    // Both ";" and "," separate addresses and a trailing one is harmless, but a comma inside
    // quotes belongs to the name. A list with no address in it is refused, as is one with a bad
    // address.
    const Case cases[] = {
        {"a@example.it; b@example.it", 2},
        {"a@example.it,b@example.it;", 2},
        {"\"Rossi, Mario\" <mario@example.it>; Bianchi <b@example.it>", 2},
        {"a@example.it\r\nBcc: spia@example.com", -1},
        {"a@example.it>\nRCPT TO:<spia@example.com", -1},
        {"mario rossi@example.it", -1},
        {"<a@example.it> x", -1},
        {"nessuno", -1},
        {" ; ", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        const RecipientList list = ParseRecipients(QString::fromUtf8(c.text));
        if (c.count < 0) {
            EXPECT_FALSE(list.ok()) << c.text;
        } else {
            EXPECT_TRUE(list.ok()) << c.text << " " << list.error.toStdString();
            EXPECT_EQ(int(list.addresses.size()), c.count) << c.text;
        }
    }
    const RecipientList named = ParseRecipients(QStringLiteral("\"Rossi, Mario\" <mario@example.it>"));
    // Stops the test here on failure, because the next lines read the first address.
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named.addresses[0].name, QStringLiteral("Rossi, Mario"));
    EXPECT_EQ(named.addresses[0].address, QStringLiteral("mario@example.it"));
    EXPECT_EQ(ParseRecipients(QStringLiteral("nessuno")).error,
              QStringLiteral("Indirizzo e-mail del destinatario non valido: 'nessuno'."));
}

}  // namespace
}  // namespace velmarp
