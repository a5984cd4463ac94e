/*
 * Turns passwords into salted hashes and checks typed passwords against them. The stored text
 * carries its own iteration count and salt, so checking needs nothing but that text and the typed
 * password. Both directions go through the same derivation, and one parser decides what counts as
 * a hash.
 */
#include "session/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace velmarp {

namespace {

// Applies to new hashes only: a check uses the count stored in the text, so raising this leaves
// existing hashes usable.
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kPrefix = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int length) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              quint64(length));
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Base64 never contains "$", so a well-formed text splits into exactly four parts. A count below
// 1, or an empty salt or hash, is rejected.
bool parse(const QString& stored, ParsedHash& out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix) return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1) return false;
    out.salt = QByteArray::fromBase64(parts[2].toLatin1());
    out.hash = QByteArray::fromBase64(parts[3].toLatin1());
    return !out.salt.isEmpty() && !out.hash.isEmpty();
}

}  // namespace

// The salt is drawn anew on each call, so the same password gives a different text every time;
// compare with VerifyPasswordHash, not by equality.
QString HashPassword(const QString& password) {
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(password, salt, kIterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool IsPasswordHash(const QString& stored) {
    ParsedHash parsed;
    return parse(stored, parsed);
}

bool VerifyPasswordHash(const QString& stored, const QString& typed) {
    ParsedHash parsed;
    if (!parse(stored, parsed)) return false;
    // Asking for as many bytes as the stored hash has keeps both arrays the same length, which the
    // loop below depends on.
    const QByteArray candidate = derive(typed, parsed.salt, parsed.iterations, int(parsed.hash.size()));
    // Constant-time comparison of equal-length digests.
    unsigned char diff = 0;
    for (int i = 0; i < candidate.size(); ++i) diff |= uchar(candidate[i]) ^ uchar(parsed.hash[i]);
    return diff == 0;
}

}  // namespace velmarp
