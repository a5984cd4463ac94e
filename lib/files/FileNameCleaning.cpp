/*
 * Replaces characters in file names by a single scan over the text. CleanFileName treats its input
 * as one piece, while SafeFileName first separates folder, name and extension.
 */
#include "files/FileNameCleaning.h"

namespace velmarp {
namespace {

// One pass, so a replacement holding one of the characters is kept as given.
QString ReplaceEachOf(const QString& text, QLatin1String characters, const QString& replacement) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (characters.contains(c)) out += replacement;
        else out += c;
    }
    return out;
}

QString WithoutTrailingDots(QString text) {
    while (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

}  // namespace

QString CleanFileName(const QString& text) {
    // One character replaces one, so the cut counts the same positions as in the input.
    return ReplaceEachOf(text, QLatin1String(":?*\\/|><\""), QStringLiteral("_")).left(255);
}

QString SafeFileName(const QString& fullName, const QString& replacement) {
    const qsizetype slash = fullName.lastIndexOf(QLatin1Char('/'));
    const QString file = fullName.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // For "a..pdf" the last dot splits "a." from "pdf"; the name becomes "a" and the result
    // "a.pdf". For "a." the extension is empty, so no dot is added back.
    const QString name = WithoutTrailingDots(dot < 0 ? file : file.left(dot));
    const QString extension = dot < 0 ? QString() : file.mid(dot + 1);
    const QString joined = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    const QString safe = ReplaceEachOf(joined, QLatin1String("/\\:*?\"<>|"), replacement);
    return slash < 0 ? safe : fullName.left(slash + 1) + safe;
}

}  // namespace velmarp
