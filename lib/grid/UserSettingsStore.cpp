/*
 * Reads and writes one user's settings as rows addressed by user, key and item, with the user
 * fixed when the store is built. Names and values travel as bound parameters; only the quoted
 * column names are spliced into the SQL text. Reads go straight to the table and keep no copy,
 * while both writers delete and insert inside a transaction that takes effect at the closing
 * commit.
 */
#include "grid/UserSettingsStore.h"

#include "db/Connection.h"

namespace velmarp {

namespace {
// "Key" and "Value" are reserved words on some engines: the dialect quotes them.
QString Columns(const db::Dialect& d) {
    // The order here is the order in which both INSERT statements bind their four values: user,
    // key, item, value. Changing one means changing the others.
    return QStringLiteral("UserName, %1, Item, %2").arg(d.identifier(QStringLiteral("Key")), d.identifier(QStringLiteral("Value")));
}
}  // namespace

QString UserSettingsStore::get(const QString& key, const QString& item) const {
    const db::Dialect& d = connection_.dialect();
    QString value;
    connection_.forEachRow(QStringLiteral("SELECT %1 FROM UsrSettings WHERE UserName = ? AND %2 = ? AND Item = ?")
                               .arg(d.identifier(QStringLiteral("Value")), d.identifier(QStringLiteral("Key"))),
                           {Value(user_), Value(key), Value(item)}, [&](const db::RowView& r) {
                               // A blank stored value reads as an empty string, so a caller can't
                               // tell it from a setting that has no row.
                               value = r.value(0).isBlank() ? QString() : r.value(0).toText();
                               return false;
                           });
    return value;
}

void UserSettingsStore::save(const QString& key, const QString& item, const QString& value) {
    const db::Dialect& d = connection_.dialect();
    db::Transaction t = connection_.transaction();
    // Deleting no row is fine, so a first save and an overwrite take the same path.
    connection_.execute(QStringLiteral("DELETE FROM UsrSettings WHERE UserName = ? AND %1 = ? AND Item = ?")
                            .arg(d.identifier(QStringLiteral("Key"))),
                        {Value(user_), Value(key), Value(item)});
    connection_.execute(QStringLiteral("INSERT INTO UsrSettings (%1) VALUES (?, ?, ?, ?)").arg(Columns(d)),
                        {Value(user_), Value(key), Value(item), Value(value)});
    t.commit();
}

std::vector<std::pair<QString, QString>> UserSettingsStore::items(const QString& key) const {
    const db::Dialect& d = connection_.dialect();
    std::vector<std::pair<QString, QString>> out;
    connection_.forEachRow(QStringLiteral("SELECT Item, %1 FROM UsrSettings WHERE UserName = ? AND %2 = ? ORDER BY Item")
                               .arg(d.identifier(QStringLiteral("Value")), d.identifier(QStringLiteral("Key"))),
                           {Value(user_), Value(key)}, [&](const db::RowView& r) {
                               out.emplace_back(r.value(0).toText(), r.value(1).isBlank() ? QString() : r.value(1).toText());
                               return true;
                           });
    return out;
}

void UserSettingsStore::replaceKey(const QString& key, const std::vector<std::pair<QString, QString>>& items) {
    const db::Dialect& d = connection_.dialect();
    db::Transaction t = connection_.transaction();
    connection_.execute(
        QStringLiteral("DELETE FROM UsrSettings WHERE UserName = ? AND %1 = ?").arg(d.identifier(QStringLiteral("Key"))),
        {Value(user_), Value(key)});
    // An empty list inserts nothing, which leaves the key cleared. Items must differ from each
    // other, since user, key and item form the primary key.
    for (const auto& [item, value] : items)
        connection_.execute(QStringLiteral("INSERT INTO UsrSettings (%1) VALUES (?, ?, ?, ?)").arg(Columns(d)),
                            {Value(user_), Value(key), Value(item), Value(value)});
    t.commit();
}

}  // namespace velmarp
