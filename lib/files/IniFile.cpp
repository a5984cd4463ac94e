/*
 * Holds a profile as a list of lines and edits that list in place. The constructor detects the
 * encoding, decodes the bytes and splits them; lookups parse the lines again on each call, so
 * there is no separate index to keep in step. Changes set modified_, and save joins the lines and
 * encodes them by the encoding, mark and line ending noted at reading. A failed read clears
 * readable_, which blocks save.
 */
#include "files/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

#include "encoding/Windows1252.h"

namespace velmarp {
namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");
const QByteArray kUtf16LEMark("\xFF\xFE", 2);
const QByteArray kUtf16BEMark("\xFE\xFF", 2);

// A header lacking "]" takes the rest of the line as its name, and text after "]" is ignored: "[
// Main ] x" gives "Main".
std::optional<QString> SectionNameOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

struct KeyLine {
    QString key;
    QString rawValue;  // as written after "=", trimmed
};

std::optional<KeyLine> ParseKeyLine(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')) ||
        t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // Splits at the first "=", so "a=b=c" is key "a" with value "b=c".
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    return KeyLine{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

QString Unquoted(const QString& raw) {
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (raw.size() >= 2 && (raw.front() == u'"' || raw.front() == u'\'') && raw.back() == raw.front())
        return raw.mid(1, raw.size() - 2);
    return raw;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    QFile file(path_);
    // readable_ stays true here, so a later save can create the file.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        readable_ = false;
        return;
    }
    QByteArray bytes = file.readAll();
    // readAll can return part of the data when it fails; without this check a truncated profile
    // could be saved over the full one.
    if (file.error() != QFileDevice::NoError) {
        readable_ = false;
        return;
    }
    QString text;
    if (bytes.startsWith(kUtf16LEMark) || bytes.startsWith(kUtf16BEMark)) {
        encoding_ = bytes.startsWith(kUtf16LEMark) ? Encoding::Utf16LE : Encoding::Utf16BE;
        byteOrderMark_ = true;
        QStringDecoder utf16(encoding_ == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        // The decoder converts when its result is assigned to the text, so hasError has a meaning
        // only after this line.
        text = utf16(bytes.mid(kUtf16LEMark.size()));
        // The mark takes two bytes, so an odd total means that the last character is cut short.
        if (utf16.hasError() || bytes.size() % 2 != 0) {
            readable_ = false;
            return;
        }
    } else {
        if (bytes.startsWith(kByteOrderMark)) {
            byteOrderMark_ = true;
            bytes.remove(0, kByteOrderMark.size());
        }
        // NUL is valid in UTF-8, so the decoder below would not reject it. The test must come
        // after the UTF-16 branch, where zero bytes are normal.
        if (bytes.contains('\0')) {  // UTF-16 without its mark, or not text at all
            readable_ = false;
            return;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError()) {
            encoding_ = Encoding::Windows1252;
            text = DecodeAnsi(bytes);
        }
    }
    // One CR LF anywhere selects that ending for all lines when the file is saved.
    if (text.contains(QStringLiteral("\r\n"))) lineEnd_ = QStringLiteral("\r\n");
    if (text.isEmpty()) return;
    lines_ = text.split(QLatin1Char('\n'));
    // "a=1" with a line end splits into "a=1" and an empty piece. The piece is dropped because
    // save adds the final line end itself.
    if (text.endsWith(QLatin1Char('\n'))) lines_.removeLast();
    for (QString& line : lines_)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
}

std::optional<qsizetype> IniFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const auto name = SectionNameOf(lines_[i]);
        if (name && SameName(*name, section)) return i;
    }
    return std::nullopt;
}

// The end is exclusive: the index of the next header, or the number of lines for the last section.
qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < lines_.size() && !SectionNameOf(lines_[i])) ++i;
    return i;
}

std::optional<qsizetype> IniFile::findKey(qsizetype header, const QString& key) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto parsed = ParseKeyLine(lines_[i]);
        if (parsed && SameName(parsed->key, key)) return i;
    }
    return std::nullopt;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const auto header = findSection(section);
    if (!header) return QString();
    const auto line = findKey(*header, key);
    if (!line) return QString();
    // findKey returns only lines that ParseKeyLine accepts, so the result can be dereferenced.
    return Unquoted(ParseKeyLine(lines_[*line])->rawValue);
}

std::vector<std::pair<QString, QString>> IniFile::keys(const QString& section) const {
    std::vector<std::pair<QString, QString>> pairs;
    const auto header = findSection(section);
    if (!header) return pairs;
    const qsizetype end = sectionEnd(*header);
    for (qsizetype i = *header + 1; i < end; ++i) {
        const auto parsed = ParseKeyLine(lines_[i]);
        if (!parsed) continue;
        // Skips later duplicates, so the list agrees with value(), which finds the first one.
        const bool seen = std::any_of(pairs.begin(), pairs.end(),
                                      [&](const auto& p) { return SameName(p.first, parsed->key); });
        if (!seen) pairs.emplace_back(parsed->key, Unquoted(parsed->rawValue));
    }
    return pairs;
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QString name = key.trimmed();
    // All checks come before the first change, so a refusal leaves the lines untouched. A value
    // holding a line break followed by "[x]", for instance, would start a new section on the next
    // read.
    if (HasLineBreak(section) || section.contains(QLatin1Char(']')) || HasLineBreak(key) || name.isEmpty() ||
        name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';')) ||
        HasLineBreak(value))
        return false;
    const auto header = findSection(section);
    if (!header) {
        // Puts a blank line before the new section unless the file is empty or already ends with
        // one.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(name + QLatin1Char('=') + value);
        modified_ = true;
        return true;
    }
    if (const auto line = findKey(*header, name)) {
        const KeyLine current = *ParseKeyLine(lines_[*line]);
        // Compares with the text as written, quotes included. An equal value leaves modified_
        // alone, so save has nothing to write.
        if (current.rawValue == value) return true;
        // Keeps the key's spelling from the file but not the blanks around "=": "Name = 1" set to
        // 2 becomes "Name=2".
        lines_[*line] = current.key + QLatin1Char('=') + value;
        modified_ = true;
        return true;
    }
    // Starts just below the header and moves past each key line, so blank lines and comments at
    // the section's end stay below the new key. With the header at 0, "a=1" at 1 and a blank at 2,
    // the key goes in at 2.
    qsizetype insertAt = *header + 1;
    const qsizetype end = sectionEnd(*header);
    for (qsizetype i = *header + 1; i < end; ++i)
        if (ParseKeyLine(lines_[i])) insertAt = i + 1;
    lines_.insert(insertAt, name + QLatin1Char('=') + value);
    modified_ = true;
    return true;
}

void IniFile::removeKey(const QString& section, const QString& key) {
    const auto header = findSection(section);
    if (!header) return;
    if (const auto line = findKey(*header, key.trimmed())) {
        lines_.removeAt(*line);
        modified_ = true;
    }
}

void IniFile::removeSection(const QString& section) {
    const auto header = findSection(section);
    if (!header) return;
    lines_.remove(*header, sectionEnd(*header) - *header);
    modified_ = true;
}

bool IniFile::save() {
    // A file that could not be read is never written, and nothing done to it is reported as done.
    if (!readable_) return false;
    if (!modified_) return true;
    QString text = lines_.join(lineEnd_);
    // join puts endings only between lines, so the last one is added here; an empty list gives an
    // empty file.
    if (!lines_.isEmpty()) text += lineEnd_;
    QByteArray bytes;
    if (encoding_ == Encoding::Utf16LE || encoding_ == Encoding::Utf16BE) {
        QStringEncoder utf16(encoding_ == Encoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                             QStringEncoder::Flag::Stateless);
        // The encoder is not asked to write a mark, so it is put in front by hand.
        bytes = (encoding_ == Encoding::Utf16LE ? kUtf16LEMark : kUtf16BEMark) + QByteArray(utf16(text));
    } else if (encoding_ == Encoding::Windows1252 && IsAnsiText(text)) {
        bytes = EncodeAnsi(text);
    } else {
        // Reached for UTF-8 files and for Windows-1252 files whose text no longer fits the code
        // page.
        if (byteOrderMark_) bytes = kByteOrderMark;
        bytes += text.toUtf8();
    }
    QSaveFile file(path_);
    // Where no temporary file can be created in the folder, this lets the file itself be written
    // directly.
    file.setDirectWriteFallback(true);
    // A short write counts as a failure. modified_ then stays set, so save can be called again.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) return false;
    modified_ = false;
    return true;
}

}  // namespace velmarp
