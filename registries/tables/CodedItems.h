#pragma once
// Reading, writing and deleting the items of a coded category: rows of
// Tabelle (by category and code, with the audit stamp) or of the category's
// own table (by key, without stamp). Codes are kept in capitals.

#include <QMap>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>

#include <functional>

#include "core/Value.h"
#include "db/Recordset.h"
#include "tables/CodedCategories.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// Column name -> value of one row (the key and description columns included
// when read; the columns of the page when written). Column names are matched
// without regard to case, as the databases match them.
class ItemValues {
public:
    ItemValues() = default;
    ItemValues(std::initializer_list<std::pair<QString, Value>> values) {
        for (const auto& v : values) insert(v.first, v.second);
    }
    void insert(const QString& column, const Value& value) { columns_.insert(column.toLower(), value); }
    Value value(const QString& column) const { return columns_.value(column.toLower()); }
    bool contains(const QString& column) const { return columns_.contains(column.toLower()); }
    // Lower-case column names -> values.
    const QMap<QString, Value>& columns() const { return columns_; }
    bool operator==(const ItemValues&) const = default;

private:
    QMap<QString, Value> columns_;
};

// The item's row, read only; empty when the category has no such code.
db::Recordset OpenCodedItem(db::Connection& c, const CodedCategory& category, const QString& code);
// The item's row, every column; nothing when the category has no such code.
std::optional<ItemValues> ReadCodedItem(db::Connection& c, const CodedCategory& category, const QString& code);
// The category's codes in code order.
QStringList CodedItemCodes(db::Connection& c, const CodedCategory& category);

// Writes the item in one transaction (added when new): the description and
// the given columns; the currencies' Formato follows their Decimali. Columns
// not given keep what is stored. False (the error shown under "Salvataggio
// tabella", rolled back) when it failed.
bool SaveCodedItem(db::Connection& c, const CodedCategory& category, const QString& code, const QString& description,
                   const ItemValues& values, const QString& userName);
// The same with the columns written by `fill` into the row being saved.
using ItemFill = std::function<void(db::Recordset& row)>;
bool SaveCodedItem(db::Connection& c, const CodedCategory& category, const QString& code, const QString& description,
                   const ItemFill& fill, const QString& userName);
// Deletes the item; no reference is checked (see MayDeleteCodedItem).
bool DeleteCodedItem(db::Connection& c, const CodedCategory& category, const QString& code);

// The formulas of a category's print: the session's user and the company's name.
QStringList CodedTablePrintFormulas(const QString& userName, const QString& companyName);

}  // namespace velmarp::registries
