/*
 * Splits a lower-cased command key at its backslashes and rebuilds it under another group.
 */
#include "dispatch/CommandKey.h"

namespace velmarp {

CommandKey::CommandKey(const QString& key) : text_(key.toLower()), parts_(text_.split(QLatin1Char('\\'))) {}

int CommandKey::number(int index) const {
    bool ok = false;
    const int n = part(index).trimmed().toInt(&ok);
    return ok ? n : 0;
}

CommandKey CommandKey::withGroup(const QString& group) const {
    QStringList parts = parts_;
    // Index 0 exists even for an empty key, which splits into one empty part.
    parts[0] = group;
    return CommandKey(parts.join(QLatin1Char('\\')));
}

}  // namespace velmarp
