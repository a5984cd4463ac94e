#pragma once
// A profile (INI) file with the semantics of the Windows profile routines:
// "[section]" headers and "key=value" lines; section and key names compare
// without regard to case and the first occurrence wins; values are plain
// text (blanks around them and one pair of enclosing quotes are dropped when
// read); no length limits. Changing a key rewrites only that line; every
// other line, comments and blank lines included, is kept as it was, and the
// file is written only when something changed.
//
// The file is read as UTF-16 when it starts with a UTF-16 byte-order mark,
// else as UTF-8 when it is valid UTF-8 (a byte-order mark is kept) and
// otherwise as Windows-1252 (a file carried over from the old installation),
// and is written back in the same form; a Windows-1252 file that receives a
// character the code page cannot hold is written as UTF-8. Text with NUL
// bytes and no UTF-16 mark is not a profile we can read: it is treated as
// unreadable, so it is never written back.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace velmarp {

class IniFile {
public:
    // Reads the file; a missing file is an empty profile.
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    // False when the file exists but could not be read; such a profile is
    // empty and is never written back, so nothing in it is lost.
    bool readable() const { return readable_; }

    // The value, or empty text when the section or key is missing.
    QString value(const QString& section, const QString& key) const;
    // Keys of the section in file order with their values (each name once).
    std::vector<std::pair<QString, QString>> keys(const QString& section) const;

    // Sets the key, adding the section (at the end of the file) or the key
    // (after the section's last key) when missing. Refuses (answers false)
    // names or values that would break the file's structure: a line break
    // anywhere, "]" in the section name, "=" in the key or a key beginning
    // with "[" or ";".
    bool setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    // Removes the header and every line up to the next section.
    void removeSection(const QString& section);

    bool modified() const { return modified_; }
    // Writes the file when something changed, replacing it in one step.
    // True when there was nothing to write or the write succeeded; false,
    // writing nothing, for a file that was there but could not be read.
    bool save();

private:
    enum class Encoding { Utf8, Windows1252, Utf16LE, Utf16BE };

    std::optional<qsizetype> findSection(const QString& section) const;
    qsizetype sectionEnd(qsizetype header) const;
    std::optional<qsizetype> findKey(qsizetype header, const QString& key) const;

    QString path_;
    QStringList lines_;
    QString lineEnd_ = QStringLiteral("\n");
    Encoding encoding_ = Encoding::Utf8;
    bool byteOrderMark_ = false;
    bool readable_ = true;
    bool modified_ = false;
};

}  // namespace velmarp
