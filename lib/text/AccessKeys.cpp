/*
 * Copies a caption in one pass, looking one character ahead to tell a mark from a doubled one.
 */
#include "text/AccessKeys.h"

namespace velmarp {

QString WithoutAccessKeys(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // The second of a pair is kept and stepped over, so "&&&a" gives "&a"; a single mark
            // at the end is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) plain += caption[++i];
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

}  // namespace velmarp
