#pragma once
// The per-user settings of the company database (table UsrSettings: UserName,
// Key, Item, Value; primary key UserName, Key, Item). A setting is replaced
// by deleting its row and inserting it again.

#include <QString>
#include <utility>
#include <vector>

namespace velmarp {

namespace db {
class Connection;
}

class UserSettingsStore {
public:
    UserSettingsStore(db::Connection& connection, const QString& userName)
        : connection_(connection), user_(userName) {}

    // Empty when there is no such setting. Throws DbError.
    QString get(const QString& key, const QString& item) const;
    void save(const QString& key, const QString& item, const QString& value);
    // The items of a key with their values, in item order.
    std::vector<std::pair<QString, QString>> items(const QString& key) const;
    // Replaces every item of the key with these, in one transaction.
    void replaceKey(const QString& key, const std::vector<std::pair<QString, QString>>& items);

private:
    db::Connection& connection_;
    QString user_;
};

}  // namespace velmarp
