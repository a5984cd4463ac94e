/*
 * Turns the fields of a mail into the bytes of one finished message. BuildMimeMessage() writes the
 * headers and then joins the text part and the attachment parts, which come back as complete lines
 * ending in CR LF. Names and subjects that cannot stay plain go through EncodedWords(), bodies
 * through Base64Lines(). Nothing is kept between calls: the random ids and the time are passed in.
 */
#include "mail/MimeMessage.h"

#include <QRandomGenerator>
#include <QUuid>

namespace velmarp {

namespace {

constexpr int kLineLimit = 78;
const QByteArray kCrLf = "\r\n";

// A line break in the text counts as not printable, so callers put it inside base64 instead of
// letting it end a header line. Empty text passes.
bool IsPrintableAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// The text's UTF-8 bytes in pieces that never split a character.
std::vector<QByteArray> Utf8Pieces(const QString& text) {
    std::vector<QByteArray> pieces;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QChars, which go into one piece: four
        // UTF-8 bytes for an emoji. Converted one by one, the halves would not be valid
        // characters.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        pieces.push_back(text.mid(i, n).toUtf8());
        i += n - 1;
    }
    return pieces;
}

// Most UTF-8 bytes whose base64 fits an encoded word starting at `column`.
int WordCapacity(int column) { return (kLineLimit - column - 12) / 4 * 3; }

// Writes one encoded word per line, each of at most WordCapacity() bytes. After "Subject:" used is
// 8 and column 9, so (78 - 9 - 12) / 4 * 3 = 42 bytes fit: 56 base64 characters and a line of 77.
// The 12 is the length of "=?UTF-8?B?" and "?=".
QByteArray EncodedWords(const QString& text, int used) {
    QByteArray out;
    QByteArray chunk;
    int column = used + 1;
    auto flush = [&] {
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
        column = 1;
    };
    for (const QByteArray& piece : Utf8Pieces(text)) {
        if (!chunk.isEmpty() && chunk.size() + piece.size() > WordCapacity(column)) flush();
        chunk += piece;
    }
    if (!chunk.isEmpty() || out.isEmpty()) flush();
    return out;
}

// MIME allows 76 characters in a base64 line: 58 bytes give 80 characters, written as lines of 76
// and 4. Empty data gives no line at all.
QByteArray Base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 76) out += encoded.mid(i, 76) + kCrLf;
    return out;
}

QByteArray QuotedPhrase(const QString& name) {
    QString escaped = name;
    // Backslashes are doubled first; done second, this would also double the ones just added
    // before the quotes.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return '"' + escaped.toLatin1() + '"';
}

QByteArray AddressText(const MailAddress& a, int used) {
    const QByteArray address = '<' + a.address.toUtf8() + '>';
    if (a.name.isEmpty()) return address;
    const QByteArray phrase =
        IsPrintableAscii(a.name) ? QuotedPhrase(a.name) : EncodedWords(a.name, used);
    return phrase + ' ' + address;
}

QByteArray AddressListHeader(const char* name, const std::vector<MailAddress>& list) {
    QByteArray out = QByteArray(name) + ": ";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ",\r\n ";
        out += AddressText(list[i], int(qstrlen(name)) + 1);
    }
    return out + kCrLf;
}

bool IsAttrChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArray("!#$&+-.^_`|~").contains(c);
}

// filename*0*=UTF-8''...; filename*1*=... (RFC 2231), one short line each.
QByteArray ExtendedFileName(const QString& fileName) {
    std::vector<QByteArray> pieces;
    // "é" is the bytes C3 A9 and becomes "%C3%A9". Each escape is a piece of its own, so a segment
    // never ends in the middle of one.
    for (const char c : fileName.toUtf8()) {
        if (IsAttrChar(c)) pieces.emplace_back(1, c);
        else pieces.push_back('%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0'));
    }
    QByteArray out;
    QByteArray segment = "UTF-8''";
    int index = 0;
    auto flush = [&] {
        out += ";\r\n filename*" + QByteArray::number(index++) + "*=" + segment;
        segment.clear();
    };
    for (const QByteArray& p : pieces) {
        if (segment.size() + p.size() > 50) flush();
        segment += p;
    }
    flush();
    return out;
}

QByteArray AttachmentPart(const MailAttachment& a) {
    QByteArray part;
    const QByteArray type = a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType;
    // The simple form writes the name between quotes without escaping, so a name with a quote or
    // backslash takes the other form.
    const bool simple = IsPrintableAscii(a.fileName) && !a.fileName.contains(QLatin1Char('"')) &&
                        !a.fileName.contains(QLatin1Char('\\')) && a.fileName.size() <= 40;
    if (simple) {
        part += "Content-Type: " + type + ";\r\n name=\"" + a.fileName.toLatin1() + '"' + kCrLf;
        part += "Content-Disposition: attachment;\r\n filename=\"" + a.fileName.toLatin1() + '"' + kCrLf;
    } else {
        // Older readers take the name from "name" in encoded words; newer ones from filename*.
        part += "Content-Type: " + type + ";\r\n name=\"" + EncodedWords(a.fileName, 6) + '"' + kCrLf;
        part += "Content-Disposition: attachment" + ExtendedFileName(a.fileName) + kCrLf;
    }
    part += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    part += Base64Lines(a.data);
    return part;
}

QByteArray TextPart(const QString& body) {
    QString text = body;
    // All line ends are first reduced to LF; turning LF into CR LF straight away would make CR CR
    // LF of those already complete.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return "Content-Type: text/plain; charset=UTF-8" + kCrLf + "Content-Transfer-Encoding: base64" +
           kCrLf + kCrLf + Base64Lines(text.toUtf8());
}

}  // namespace

QByteArray EncodeHeaderText(const QString& text, int used) {
    // Plain text holding "=?" could be read as an encoded word, so it is encoded too. After
    // "Subject:" up to 69 characters stay plain, since 8 + 1 + 69 = 78; longer text is encoded,
    // which also folds it.
    if (IsPrintableAscii(text) && !text.contains(QLatin1String("=?")) &&
        used + 1 + text.size() <= kLineLimit)
        return text.toLatin1();
    return EncodedWords(text, used);
}

QByteArray MailDateText(const QDateTime& localNow) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = localNow.date();
    const QTime t = localNow.time();
    // Date and time are read as local wall-clock time, whatever zone localNow carries. The sign is
    // written apart from the size, so -210 minutes gives "-0330".
    const int offset = QDateTime(d, t, Qt::LocalTime).offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
        .arg(absOffset % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

MimeIds NewMimeIds(const QString& senderAddress) {
    const QByteArray unique = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QString domain = senderAddress.mid(senderAddress.lastIndexOf(QLatin1Char('@')) + 1);
    if (domain.isEmpty() || senderAddress.indexOf(QLatin1Char('@')) < 0) domain = QStringLiteral("velmarp.local");
    const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    // Base64 has no underscore, so no line of an encoded part can look like this boundary.
    return {"=_velmarp_" + random, unique + '@' + domain.toUtf8()};
}

QByteArray BuildMimeMessage(const OutgoingMail& mail, const QDateTime& localNow, const MimeIds& ids) {
    QByteArray m;
    m += AddressListHeader("From", {mail.from});
    m += AddressListHeader("To", mail.to);
    m += "Subject: " + EncodeHeaderText(mail.subject, 8) + kCrLf;
    m += "Date: " + MailDateText(localNow) + kCrLf;
    m += "Message-ID: <" + ids.messageId + '>' + kCrLf;
    m += "MIME-Version: 1.0" + kCrLf;
    // TextPart() opens with its own headers and a blank line. Here they continue the headers of
    // the message; below, they are the headers of the first part.
    if (mail.attachments.empty()) return m + TextPart(mail.body);

    m += "Content-Type: multipart/mixed;\r\n boundary=\"" + ids.boundary + '"' + kCrLf + kCrLf;
    m += "--" + ids.boundary + kCrLf + TextPart(mail.body);
    for (const MailAttachment& a : mail.attachments) m += "--" + ids.boundary + kCrLf + AttachmentPart(a);
    return m + "--" + ids.boundary + "--" + kCrLf;
}

}  // namespace velmarp
