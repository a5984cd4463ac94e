/*
 * Lends standard error to a temporary file for the length of a call, then gives it back.
 * Successive calls add to the same file, which lines() reads back whole.
 */
#include "companies/import/StandardErrorCapture.h"

#include <cstdio>
#include <unistd.h>

namespace velmarp {

StandardErrorCapture::StandardErrorCapture() {
    if (std::FILE* file = std::tmpfile()) {
        file_ = dup(fileno(file));  // the unnamed file lives on through this descriptor
        std::fclose(file);
    }
}

StandardErrorCapture::~StandardErrorCapture() {
    if (file_ >= 0) close(file_);
}

StandardErrorCapture::Redirection::Redirection(StandardErrorCapture& c) {
    if (c.file_ < 0) return;
    // Text still buffered belongs to the real standard error, so it must leave before the switch.
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    // If the switch fails, the call simply runs with standard error unchanged.
    if (saved >= 0 && dup2(c.file_, STDERR_FILENO) < 0) {
        close(saved);
        saved = -1;
    }
}

StandardErrorCapture::Redirection::~Redirection() {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

QStringList StandardErrorCapture::lines() const {
    QByteArray written;
    if (file_ >= 0) {
        char buffer[4096];
        for (off_t at = 0;;) {
            // Reading by position leaves the offset shared with the redirected descriptor alone,
            // so later calls keep writing at the end.
            const ssize_t n = pread(file_, buffer, sizeof buffer, at);
            if (n <= 0) break;
            written.append(buffer, n);
            at += n;
        }
    }
    QStringList out;
    for (const QByteArray& line : written.split('\n'))
        if (!line.trimmed().isEmpty()) out << QString::fromLocal8Bit(line.trimmed());
    return out;
}

}  // namespace velmarp
