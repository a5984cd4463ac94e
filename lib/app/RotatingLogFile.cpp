/*
 * Opens the file at the first write, keeps it open between writes and flushes after each line,
 * rotating first when the line would pass the limit.
 */
#include "app/RotatingLogFile.h"

namespace velmarp {

RotatingLogFile::RotatingLogFile(QString path, qint64 maxBytes, int files)
    : path_(std::move(path)), maxBytes_(maxBytes), files_(files < 1 ? 1 : files) {}

bool RotatingLogFile::write(const QByteArray& line) {
    if (!file_.isOpen()) {
        file_.setFileName(path_);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    }
    // An empty file is never rotated, so a line longer than the limit is still written.
    if (file_.size() > 0 && file_.size() + line.size() > maxBytes_) {
        rotate();
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    }
    const bool written = file_.write(line) == line.size();
    file_.flush();
    return written;
}

void RotatingLogFile::rotate() {
    file_.close();
    if (files_ == 1) {
        QFile::remove(path_);
        return;
    }
    QFile::remove(numbered(files_ - 1));
    // Works from the highest number down so that each target name is free: with 5 files, .4 is
    // deleted, then .3 becomes .4.
    for (int n = files_ - 2; n >= 1; --n) QFile::rename(numbered(n), numbered(n + 1));
    QFile::rename(path_, numbered(1));
}

}  // namespace velmarp
