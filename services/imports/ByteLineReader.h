#pragma once
// Reads an imported text file line by line as bytes, so that columns are
// byte columns whatever the file's encoding. A line ends with LF or CR LF; a
// UTF-8 byte-order mark at the start is skipped. A NUL byte, a CR inside a
// line or a line longer than MaxLineBytes makes the file damaged: next()
// answers false and error() names the line.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace velmarp::services {

inline constexpr qsizetype MaxLineBytes = 64 * 1024;

// "Riga 12 non valida: record troncato"
QString LineErrorText(long long line, const QString& reason);

class ByteLineReader {
public:
    explicit ByteLineReader(QIODevice& device) : device_(device) {}

    // The next line without its end; false at the end of the file or on a
    // damaged line (then error() is not empty).
    bool next(QByteArray& line);
    long long lineNumber() const { return lineNumber_; }  // of the line last given, from 1
    const QString& error() const { return error_; }
    const QString& reason() const { return reason_; }  // the error without its line

private:
    bool fail(const QString& reason);

    QIODevice& device_;
    long long lineNumber_ = 0;
    QString error_;
    QString reason_;
};

}  // namespace velmarp::services
