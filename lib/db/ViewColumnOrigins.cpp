#include "db/ViewColumnOrigins.h"

#include <cctype>

namespace velmarp::db {

namespace {

// The whole number after position `at` (spaces skipped).
long long numberAfter(const QByteArray& text, qsizetype at) {
    while (at < text.size() && text[at] == ' ') ++at;
    qsizetype end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return text.mid(at, end - at).toLongLong();
}

}  // namespace

QHash<int, std::pair<unsigned, int>> ViewColumnOrigins(const QByteArray& queryTree) {
    QHash<int, std::pair<unsigned, int>> origins;
    // Depth 1 is the view's own query; its target list's entries sit at depth
    // 2, and their fields at that depth are the entries' own (deeper ones
    // belong to expressions and subqueries).
    int depth = 0;
    bool inTargetList = false;
    int resno = 0;
    long long table = 0;
    for (qsizetype i = 0; i < queryTree.size(); ++i) {
        const char c = queryTree[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{') {
            ++depth;
            if (depth == 2 && inTargetList) {
                resno = 0;
                table = 0;
            }
            continue;
        }
        if (c == '}') {
            --depth;
            if (depth == 0) break;
            continue;
        }
        if (c != ':') continue;
        const auto fieldIs = [&](const char* name) {
            const QByteArray key(name);
            return queryTree.mid(i + 1, key.size()) == key && i + 1 + key.size() < queryTree.size() &&
                   queryTree[i + 1 + key.size()] == ' ';
        };
        if (depth == 1) {
            inTargetList = fieldIs("targetList");
        } else if (depth == 2 && inTargetList) {
            if (fieldIs("resno")) {
                resno = int(numberAfter(queryTree, i + 6));
            } else if (fieldIs("resorigtbl")) {
                table = numberAfter(queryTree, i + 11);
            } else if (fieldIs("resorigcol")) {
                const int column = int(numberAfter(queryTree, i + 11));
                if (resno > 0 && table > 0 && column > 0) origins.insert(resno, {unsigned(table), column});
            }
        }
    }
    return origins;
}

}  // namespace velmarp::db
