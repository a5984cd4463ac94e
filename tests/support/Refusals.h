#pragma once
// A refusal for want of rights, as every check tells it: the denial, then the
// command the profile lacks and the level it needs.

#include <QStringList>
#include <algorithm>

#include "ProgramHost.h"

namespace velmarp::test {

inline bool IsRefusal(const QString& text) { return text.startsWith(host::kKeyDenied); }

inline qsizetype RefusalsIn(const QStringList& texts) {
    return std::count_if(texts.begin(), texts.end(), [](const QString& text) { return IsRefusal(text); });
}

inline bool HasRefusal(const QStringList& texts) { return RefusalsIn(texts) > 0; }

// The refusal naming `command` (as the profiles editor shows it) and `level` ("visualizza", "modifica" ...).
inline QString RefusalOf(const QString& command, const QString& level) {
    return host::kKeyDenied + QStringLiteral("\nComando: ") + command + QStringLiteral("\nAbilitazione richiesta: ") +
           level;
}

}  // namespace velmarp::test
