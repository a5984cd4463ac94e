/*
 * Turns qtkeychain's asynchronous jobs into calls that wait for their result. Each method sets up
 * a job on its own stack and RunJob spins a local event loop until the job reports its end. Other
 * events are handled meanwhile, so unrelated code of the program may run before a call returns.
 */
#include "secrets/KeyringSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace velmarp {

namespace {

const QString kService = QStringLiteral("VELMARP");

// Runs a keychain job to its end, letting events through while it works.
QKeychain::Error RunJob(QKeychain::Job& job) {
    // The job belongs to the caller's stack and its error is read after the end, so it must not
    // delete itself.
    job.setAutoDelete(false);
    bool done = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    // A job may finish inside start(); quitting a loop that is not yet running has no effect, and
    // exec() would then wait for a signal already gone.
    if (!done) loop.exec();
    return job.error();
}

}  // namespace

bool KeyringSecretStore::available() {
    // The static runs the probe at the first call only. The key need not exist: "not found" is
    // also an answer, and proves that a keyring is there.
    static const bool answered = [] {
        QKeychain::ReadPasswordJob probe(kService);
        probe.setKey(QStringLiteral("velmarp-keyring-probe"));
        const QKeychain::Error e = RunJob(probe);
        return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }();
    return answered;
}

std::optional<QString> KeyringSecretStore::readSecret(const QString& key) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    if (RunJob(job) != QKeychain::NoError) return std::nullopt;
    return job.textData();
}

bool KeyringSecretStore::writeSecret(const QString& key, const QString& value) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(value);
    return RunJob(job) == QKeychain::NoError;
}

bool KeyringSecretStore::removeSecret(const QString& key) {
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    const QKeychain::Error e = RunJob(job);
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}

}  // namespace velmarp
