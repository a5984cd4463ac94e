#pragma once
// The actions of a stored view: one line each, "key[$param,param...];caption;image".
// A parameter "x:col" adds "\" and the current row's value of column col to the
// key; any other parameter adds "\" and itself. A value that holds "\" (or
// ";", which separates menu entries) would add segments of its own to the
// command, so the action is left out of the menus for that row.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/Value.h"

namespace velmarp {

struct ViewAction {
    QString key;
    QString caption;
    QString imageKey;
    QString parameters;    // comma-separated
    bool context = false;  // shown in the grid's context menu (else in the actions menu)
};

// The fixed entries (export, a separator, column sizing), then the lines of
// `actionLines` (separated by CR LF), each with the context flag.
std::vector<ViewAction> BuildViewActions(const QString& actionLines);

// After a separator, the actions an extension component answered to
// "ViewGetActions": the reply's lines from index 1 on, each "key;caption;
// image;parameters;flag", the flag (a number) not 0 for the context menu.
void AppendExtensionActions(std::vector<ViewAction>& actions, const QVariant& reply);

// The key with its parameters; nothing when a row value would change the key's segments.
std::optional<QString> ExpandActionKey(const ViewAction& action, const std::function<Value(const QString& column)>& rowValue);

}  // namespace velmarp
