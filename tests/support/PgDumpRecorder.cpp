/*
 * Puts a shell script named pg_dump ahead of the real one on PATH; each run overwrites two files
 * in the temporary folder, which arguments() and environment() read back later.
 */
#include "support/PgDumpRecorder.h"

#include <QFile>
#include <QStandardPaths>

namespace velmarp::test {

namespace {

QStringList lines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Entries end in a null byte, so newlines inside a value survive; the split leaves an empty
    // piece after the last one, dropped here.
    QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\0'));
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

QByteArray shellQuoted(const QString& text) {
    // Each quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    return "'" + text.toUtf8().replace("'", "'\\''") + "'";
}

}  // namespace

PgDumpRecorder::PgDumpRecorder() : path_(qgetenv("PATH")) {
    // Looked up before PATH changes, otherwise the script could find itself and exec itself
    // without end.
    const QString real = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (real.isEmpty()) return;
    const QByteArray script = "#!/bin/sh\n"
                              "printf '%s\\0' \"$@\" > " + shellQuoted(dir_.filePath("arguments")) + "\n" +
                              "env -0 > " + shellQuoted(dir_.filePath("environment")) + "\n" +
                              "exec " + shellQuoted(real) + " \"$@\"\n";
    QFile f(dir_.filePath(QStringLiteral("pg_dump")));
    if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size()) return;
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + path_);
    ready_ = true;
}

// PATH is restored here before dir_, a member, removes its folder.
PgDumpRecorder::~PgDumpRecorder() { qputenv("PATH", path_); }

QStringList PgDumpRecorder::arguments() const { return lines(dir_.filePath(QStringLiteral("arguments"))); }

QMap<QString, QString> PgDumpRecorder::environment() const {
    QMap<QString, QString> values;
    for (const QString& line : lines(dir_.filePath(QStringLiteral("environment"))))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return values;
}

void PgDumpRecorder::clear() {
    QFile::remove(dir_.filePath(QStringLiteral("arguments")));
    QFile::remove(dir_.filePath(QStringLiteral("environment")));
}

}  // namespace velmarp::test
