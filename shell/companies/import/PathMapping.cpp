/*
 * Turns the path-mapping setting into prefix pairs and applies them to paths. Parsing strips
 * trailing separators from both sides, and MapWindowsPath depends on that: the remainder it
 * appends then starts with its own separator.
 */
#include "companies/import/PathMapping.h"

namespace velmarp {

namespace {

// Stops at one character, so a target of "/" survives.
QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))) path.chop(1);
    return path;
}

}  // namespace

PathMappings ParsePathMappings(const QString& setting) {
    PathMappings mappings;
    for (const QString& pair : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        // Skips a pair with no "=" or nothing before it. Only the first "=" divides, so the new
        // prefix may contain others.
        if (eq <= 0) continue;
        mappings.push_back({withoutTrailingSeparator(pair.left(eq).trimmed()),
                            withoutTrailingSeparator(pair.mid(eq + 1).trimmed())});
    }
    return mappings;
}

bool LooksLikeWindowsPath(const QString& text) {
    if (text.startsWith(QStringLiteral("\\\\"))) return true;
    return text.size() >= 3 && text[0].isLetter() && text[1] == QLatin1Char(':') && text[2] == QLatin1Char('\\');
}

QString MapWindowsPath(const QString& text, const PathMappings& mappings) {
    if (!LooksLikeWindowsPath(text)) return text;
    const PathMapping* best = nullptr;
    for (const PathMapping& m : mappings) {
        if (!text.startsWith(m.from, Qt::CaseInsensitive)) continue;
        // A prefix matches whole folder names only.
        const bool whole = text.size() == m.from.size() || text[m.from.size()] == QLatin1Char('\\');
        // With "C:\Programmi\VELMAR" as prefix, "C:\Programmi\VELMAR\dati" matches, but
        // "C:\Programmi\VELMARP" does not, since "P" follows the prefix. Between equal prefixes
        // the first one wins.
        if (whole && (!best || m.from.size() > best->from.size())) best = &m;
    }
    if (!best) return text;
    QString rest = text.mid(best->from.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return best->to + rest;
}

}  // namespace velmarp
