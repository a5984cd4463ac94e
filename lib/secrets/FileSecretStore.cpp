/*
 * Reads the whole JSON file at each call and, for a change, edits the loaded object and writes all
 * of it back. Nothing is cached between calls. A failed load stops the change before save is
 * reached, and save replaces the file only once the new contents are complete.
 */
#include "secrets/FileSecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace velmarp {

namespace {

// One write may take only part of the data, so the loop goes on from where it stopped; a call
// interrupted by a signal is simply repeated.
bool WriteAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

FileSecretStore::FileSecretStore(QString folder) : folder_(std::move(folder)) {}

QString FileSecretStore::filePath() const { return folder_ + QStringLiteral("/secrets.json"); }

std::optional<QJsonObject> FileSecretStore::load() const {
    QFile file(filePath());
    // A missing file is an empty set, so the first write can create it. Nullopt is kept for a file
    // that is there but cannot be opened or parsed.
    if (!file.exists()) return QJsonObject();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

bool FileSecretStore::save(const QJsonObject& secrets) const {
    const QByteArray folder = QFile::encodeName(folder_);
    if (!QDir().mkpath(folder_)) return false;
    ::chmod(folder.constData(), 0700);

    // Created 0600 from the first byte: the secrets are never readable by others,
    // not even for the moment between writing and renaming.
    const QByteArray target = QFile::encodeName(filePath());
    // The temporary file lies beside the target because rename replaces atomically only within one
    // file system. O_EXCL makes the open fail if the random name is already taken.
    const QByteArray temp =
        target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data is forced to disk before the rename, so that the final name does not come to stand
    // for contents still unwritten.
    const bool written = WriteAll(fd, QJsonDocument(secrets).toJson(QJsonDocument::Indented)) &&
                         ::fsync(fd) == 0;
    // Close is tested first so that the descriptor is released even when the writing failed. On
    // any failure the temporary file is removed and the target stays as it was.
    if (::close(fd) != 0 || !written || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

std::optional<QString> FileSecretStore::readSecret(const QString& key) {
    const auto secrets = load();
    if (!secrets || !secrets->value(key).isString()) return std::nullopt;
    return secrets->value(key).toString();
}

bool FileSecretStore::writeSecret(const QString& key, const QString& value) {
    auto secrets = load();
    if (!secrets) return false;  // an unreadable file is kept as it is, never overwritten
    secrets->insert(key, value);
    return save(*secrets);
}

bool FileSecretStore::removeSecret(const QString& key) {
    auto secrets = load();
    if (!secrets) return false;
    // An absent key is a success without a rewrite, so no file is created just to remove nothing.
    if (!secrets->contains(key)) return true;
    secrets->remove(key);
    return save(*secrets);
}

}  // namespace velmarp
