#pragma once
// A text log that keeps a bounded size: when the next line would make the
// file larger than the limit, the file becomes "<name>.1", the older ones
// move one number up and the oldest beyond the count is deleted.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmarp {

class RotatingLogFile {
public:
    // files: how many files are kept in all, the current one included (at least 1).
    RotatingLogFile(QString path, qint64 maxBytes, int files);

    // Appends the bytes (a whole line) and flushes; false when the file cannot be written.
    bool write(const QByteArray& line);
    const QString& path() const { return path_; }

private:
    void rotate();
    QString numbered(int n) const { return path_ + '.' + QString::number(n); }

    QString path_;
    qint64 maxBytes_;
    int files_;
    QFile file_;
};

}  // namespace velmarp
