/*
 * Reads a device line by line as bytes and checks each line once its end is cut off. The first
 * failure is kept, so every later call of next() answers false without reading on.
 */
#include "imports/ByteLineReader.h"

namespace velmarp::services {

QString LineErrorText(long long line, const QString& reason) {
    return QStringLiteral("Riga %1 non valida: %2").arg(line).arg(reason);
}

bool ByteLineReader::fail(const QString& reason) {
    reason_ = reason;
    error_ = LineErrorText(lineNumber_, reason);
    return false;
}

bool ByteLineReader::next(QByteArray& line) {
    if (!error_.isEmpty() || device_.atEnd()) return false;
    ++lineNumber_;
    // One byte more than allowed (plus CR LF) tells an over-long line apart.
    line = device_.readLine(MaxLineBytes + 3);
    if (line.isEmpty() && !device_.atEnd()) return fail(QStringLiteral("lettura non riuscita"));
    const bool ended = line.endsWith('\n');
    if (ended) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    // A piece without LF while bytes remain was cut by the read limit; at the end of the file it
    // is just a last line without LF, which is allowed.
    if (!ended && !device_.atEnd()) return fail(QStringLiteral("riga troppo lunga"));
    if (lineNumber_ == 1 && line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    if (line.size() > MaxLineBytes) return fail(QStringLiteral("riga troppo lunga"));
    if (line.contains('\0')) return fail(QStringLiteral("carattere nullo"));
    if (line.contains('\r')) return fail(QStringLiteral("fine riga non riconosciuta"));
    return true;
}

}  // namespace velmarp::services
