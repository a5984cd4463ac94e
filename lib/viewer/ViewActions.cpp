/*
 * Builds a view's list of menu actions and turns an action into the command key for one row. Keys
 * and parameters are kept apart in the list, because the values they refer to change with the
 * current row; ExpandActionKey joins them when a menu is about to open.
 */
#include "viewer/ViewActions.h"

#include <QRegularExpression>

namespace velmarp {

std::vector<ViewAction> BuildViewActions(const QString& actionLines) {
    std::vector<ViewAction> actions{
        {QStringLiteral("grd2xls"), QStringLiteral("Esporta in E&xcel..."), QStringLiteral("msexcel"), {}, false},
        {QStringLiteral("-"), QStringLiteral("-"), {}, {}, false},
        {QStringLiteral("grdautosize"), QStringLiteral("&Adatta larghezza colonne"), {}, {}, false}};
    for (const QString& line : actionLines.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (line.trimmed().isEmpty()) continue;
        const QStringList parts = line.split(QLatin1Char(';'));
        ViewAction action;
        const QString head = parts.value(0).trimmed();
        // "apri$x:Cod,1;Apri" gives key "apri", parameters "x:Cod,1" and caption "Apri". Fields
        // left out at the end of a line read as empty.
        const qsizetype dollar = head.indexOf(QLatin1Char('$'));
        action.key = dollar < 0 ? head : head.left(dollar);
        action.parameters = dollar < 0 ? QString() : head.mid(dollar + 1);
        action.caption = parts.value(1);
        action.imageKey = parts.value(2).trimmed();
        action.context = true;
        actions.push_back(action);
    }
    return actions;
}

void AppendExtensionActions(std::vector<ViewAction>& actions, const QVariant& reply) {
    const QVariantList lines = reply.toList();
    // With nothing after index 0, no separator is added either. A reply that is not a list counts
    // as empty.
    if (lines.size() < 2) return;
    actions.push_back({QStringLiteral("-"), QStringLiteral("-"), {}, {}, false});
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).toString().split(QLatin1Char(';'));
        actions.push_back({parts.value(0).trimmed(), parts.value(1), parts.value(2).trimmed(), parts.value(3).trimmed(),
                           parts.value(4).trimmed().toInt() != 0});
    }
}

std::optional<QString> ExpandActionKey(const ViewAction& action, const std::function<Value(const QString&)>& rowValue) {
    QString key = action.key;
    if (action.parameters.trimmed().isEmpty()) return key;
    for (const QString& raw : action.parameters.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        QString part = item;
        if (colon >= 0) {
            const Value v = rowValue(item.mid(colon + 1).trimmed());
            // A blank value still adds its "\", so later values keep their position: with A blank
            // and B 5, "k$x:A,x:B" gives "k\\5".
            part = v.isBlank() ? QString() : v.toText();
            if (part.contains(QLatin1Char('\\')) || part.contains(QLatin1Char(';'))) return std::nullopt;
        }
        key += QLatin1Char('\\') + part;
    }
    return key;
}

}  // namespace velmarp
