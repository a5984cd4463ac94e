/*
 * Keeps typed values as text in INI files through QSettings, addressed like registry keys by root,
 * name, section and key. Readings pass through read and writings through PutString, and the two
 * must split the path from keyPath alike or values would not be found again. The bool, date and
 * number getters turn their default into text and parse it like a stored value. No QSettings
 * object is kept between calls, so a changed root, name or section counts from the next call.
 */
#include "app/IWinReg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <charconv>

#include "core/Clock.h"
#include "core/LocalDateTime.h"

namespace velmarp {

namespace {

constexpr long kInvalidKeyPath = 0x800407D1L;
constexpr long kCreateKeyError = 0x800407DBL;

QSettings::Scope scopeOf(RegRoot root) {
    return root == RegRoot::CurrentUser ? QSettings::UserScope : QSettings::SystemScope;
}

// Reads the number at the start of the text and ignores the rest, 0 when there is none: "12.5 mm"
// gives 12.5, while "3,5" gives 3 because only a point separates decimals.
double leadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    const QByteArray digits = m.captured(0).trimmed().toLatin1();
    double value = 0;
    // std::from_chars accepts no leading plus sign, so it is stepped over.
    const char* first = digits.constData() + (digits.startsWith('+') ? 1 : 0);
    std::from_chars(first, digits.constData() + digits.size(), value);
    return value;
}

// Gives the shortest text that reads back as the same double, whatever the locale.
QString toText(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

// XOR undoes itself, so the same call codes and decodes. The key must not be empty because of the
// modulo; GetCode and PutCode test RegCode first.
QString xorWithKey(const QString& text, const QString& key) {
    QString out;
    for (int i = 0; i < text.size(); ++i) out += QChar(text[i].unicode() ^ key[i % key.size()].unicode());
    return out;
}

}  // namespace

// The organization name is read only here, so it must be set before the object is built.
IWinReg::IWinReg() : RegName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().trimmed()) {
    const QString company = QCoreApplication::organizationName().trimmed();
    if (!company.isEmpty()) RegName = company + QLatin1Char('\\') + RegName;
}

QString IWinReg::keyPath(const QString& source) const {
    if (RegName.trimmed().isEmpty() || SecName.trimmed().isEmpty())
        throw RegistryError(kInvalidKeyPath, source, QStringLiteral("Invalid key path"));
    return RegName.trimmed() + QLatin1Char('\\') + SecName.trimmed();
}

// The part before the first backslash is the QSettings organization: with RegName "A\B" and
// section "Settings", key "K" is the entry "B/Settings/K" of organization "A".
QString IWinReg::read(const QString& key, const QString& def) const {
    const QString path = keyPath(QStringLiteral("GetRegVal"));
    const int cut = path.indexOf(QLatin1Char('\\'));
    const QString org = cut < 0 ? path : path.left(cut);
    QSettings store(QSettings::IniFormat, scopeOf(regRoot), org, QStringLiteral("registry"));
    const QVariant v = store.value(path.mid(cut + 1).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') + key);
    return v.isValid() ? v.toString() : def;
}

QString IWinReg::GetString(const QString& key, const QString& def) const { return read(key, def); }

// "True" in any case or a non-zero number is true; other stored text is false even when `def` is
// true.
bool IWinReg::GetBool(const QString& key, bool def) const {
    const QString text = read(key, def ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok && n != 0;
}

// Text that does not parse gives the present time, not `def`.
QDateTime IWinReg::GetDate(const QString& key, const QDateTime& def) const {
    const QDateTime d = ParseStoredDateTime(read(key, StoredDateTimeText(def)).trimmed());
    return d.isValid() ? d : Now();
}

double IWinReg::GetDouble(const QString& key, double def) const { return leadingNumber(read(key, toText(def))); }
// Rounds instead of cutting: a stored "2.6" gives 3.
int IWinReg::GetInteger(const QString& key, int def) const { return int(qRound(GetDouble(key, def))); }
long IWinReg::GetLong(const QString& key, long def) const { return long(qRound64(GetDouble(key, double(def)))); }

QString IWinReg::GetCode(const QString& key, const QString& def) const {
    // The null default lets a missing key be told from a stored text.
    const QString stored = read(key, QString());
    if (RegCode.isEmpty()) return stored.isNull() ? def : stored;
    if (stored.isEmpty()) return def;
    QString decoded;
    for (int i = 0; i + 1 < stored.size(); i += 2) decoded += QChar(stored.mid(i, 2).toUShort(nullptr, 16));
    return xorWithKey(decoded, RegCode);
}

void IWinReg::PutString(const QString& key, const QString& value) {
    const QString path = keyPath(QStringLiteral("PutRegVal"));
    // The Put methods all end here, so this one test keeps the machine-wide root read-only.
    if (regRoot == RegRoot::LocalMachine)
        throw RegistryError(kCreateKeyError, QStringLiteral("PutRegVal"), QStringLiteral("RegCreateKeyEx error 0x5"));
    const int cut = path.indexOf(QLatin1Char('\\'));
    QSettings store(QSettings::IniFormat, scopeOf(regRoot), path.left(cut), QStringLiteral("registry"));
    store.setValue(path.mid(cut + 1).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') + key, value);
}

void IWinReg::PutBool(const QString& key, bool value) { PutString(key, value ? QStringLiteral("True") : QStringLiteral("False")); }
void IWinReg::PutDate(const QString& key, const QDateTime& value) { PutString(key, StoredDateTimeText(value)); }
void IWinReg::PutDouble(const QString& key, double value) { PutString(key, toText(value)); }
void IWinReg::PutLong(const QString& key, long value) { PutString(key, QString::number(value)); }

// With RegCode "K" the value "A" becomes 0x41 xor 0x4B = 0x0A, stored as "0A"; GetCode needs the
// same RegCode to get "A" back. Padding to two digits keeps the pairs aligned for its loop.
void IWinReg::PutCode(const QString& key, const QString& value) {
    if (RegCode.isEmpty()) return PutString(key, value);
    QString hex;
    for (const QChar c : xorWithKey(value, RegCode))
        hex += QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    PutString(key, hex);
}

}  // namespace velmarp
