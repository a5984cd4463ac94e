#pragma once
// What pg_dump receives, observed: a stand-in named pg_dump, first on the
// PATH while the object lives, writes down its command line and environment
// and then hands over to the real pg_dump with the same arguments, so the
// dump itself still happens.

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

namespace velmarp::test {

class PgDumpRecorder {
public:
    PgDumpRecorder();
    ~PgDumpRecorder();
    PgDumpRecorder(const PgDumpRecorder&) = delete;
    PgDumpRecorder& operator=(const PgDumpRecorder&) = delete;

    // False when no real pg_dump was found to hand over to.
    bool ready() const { return ready_; }
    // The command line of the last run (empty before the first) and its environment.
    QStringList arguments() const;
    QMap<QString, QString> environment() const;
    // Forgets the last run.
    void clear();

private:
    QTemporaryDir dir_;
    QByteArray path_;
    bool ready_ = false;
};

}  // namespace velmarp::test
