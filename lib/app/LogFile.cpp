/*
 * Hooks Qt's message handler so that warnings and worse become lines in a rotating file, while
 * each message also goes on to the handler found at installation. The mutex guards the file
 * object, which several threads may use. Installing creates the file before hooking the handler,
 * and removing unhooks before destroying it.
 */
#include "app/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <memory>

#include "app/RotatingLogFile.h"

namespace velmarp {
namespace {

QMutex mutex;
std::unique_ptr<RotatingLogFile> logFile;
QtMessageHandler previousHandler = nullptr;
bool installed = false;
// A message raised while writing the log (a file warning) must not come back in.
thread_local bool writing = false;

const char* LevelName(QtMsgType type) {
    switch (type) {
    case QtWarningMsg: return "WARNING";
    case QtCriticalMsg: return "ERROR";
    case QtFatalMsg: return "FATAL";
    default: return "INFO";
    }
}

QByteArray LogLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The machine's real time: a log records when things happened, whatever
    // clock the logic is running on.
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    line += ' ';
    line += QLatin1String(LevelName(type));
    line += ' ';
    line += QLatin1String(context.category ? context.category : "default");
    line += QStringLiteral(": ");
    QString text = message;
    // The tab marks continuation lines, so a message of several lines still reads as one entry.
    line += text.replace('\n', QStringLiteral("\n\t"));
    line += '\n';
    return line.toUtf8();
}

void WriteToLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !writing) {
        // Set before the mutex is taken: a nested warning on the same thread would otherwise lock
        // this non-recursive mutex twice and hang.
        writing = true;
        {
            QMutexLocker lock(&mutex);
            if (logFile) logFile->write(LogLine(type, context, message));
        }
        writing = false;
    }
    // Runs after the lock is released, and for messages the file does not take as well.
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

bool InstallLogFile(const LogFileSettings& settings) {
    if (!QDir().mkpath(settings.folder)) return false;
    {
        QMutexLocker lock(&mutex);
        logFile = std::make_unique<RotatingLogFile>(QDir(settings.folder).filePath(settings.fileName),
                                                    settings.maxBytes, settings.files);
    }
    // Hook only once: a second call would get WriteToLog back as the previous handler, which would
    // then call itself without end.
    if (!installed) {
        previousHandler = qInstallMessageHandler(WriteToLog);
        installed = true;
    }
    return true;
}

void RemoveLogFile() {
    if (installed) {
        qInstallMessageHandler(previousHandler);
        installed = false;
    }
    QMutexLocker lock(&mutex);
    logFile.reset();
}

QString LogFilePath() {
    QMutexLocker lock(&mutex);
    return logFile ? logFile->path() : QString();
}

}  // namespace velmarp
