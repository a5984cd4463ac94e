#pragma once
// Pictures of menus, toolbar and popups, addressed by key (compared in lower case).

#include <QHash>
#include <QIcon>
#include <QString>

namespace velmarp {

class ImageList {
public:
    void add(const QString& key, const QIcon& icon) { icons_.insert(key.toLower(), icon); }
    bool contains(const QString& key) const { return icons_.contains(key.toLower()); }
    // A null icon when the key is missing.
    QIcon icon(const QString& key) const { return icons_.value(key.toLower()); }

private:
    QHash<QString, QIcon> icons_;
};

}  // namespace velmarp
