/*
 * Maps column type codes to their storage and looks up tables, views and columns by name. The
 * lookups share one linear search and return pointers into the catalogue's own vectors, so a
 * pointer is good only until that vector is changed or destroyed.
 */
#include "db/SchemaModel.h"

namespace velmarp::db {

std::optional<StorageKind> StorageOf(int typeCode) {
    switch (typeCode) {
    case adSmallInt: case adInteger: case adTinyInt: case adUnsignedTinyInt:
    case adUnsignedSmallInt: case adBigInt:
        return StorageKind::Integer;
    case adCurrency:
        return StorageKind::Money;
    // Floating-point types are held in fixed units as well, so they share one storage with decimal
    // and numeric.
    case adSingle: case adDouble: case adDecimal: case adNumeric:
        return StorageKind::Decimal8;
    case adBoolean:
        return StorageKind::Boolean;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp:
        return StorageKind::DateTime;
    case adGUID: case adChar: case adWChar: case adVarChar: case adLongVarChar:
    case adVarWChar: case adLongVarWChar:
        return StorageKind::Text;
    case adBinary: case adVarBinary: case adLongVarBinary:
        return StorageKind::Bytes;
    default:
        return std::nullopt;
    }
}

namespace {
// Works for any item type with a name member; the first match wins.
template <class T>
const T* findByName(const std::vector<T>& items, const QString& name) {
    for (const auto& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}
}  // namespace

const ColumnDef* TableDef::column(const QString& name) const { return findByName(columns, name); }
const TableDef* SchemaCatalogue::table(const QString& name) const { return findByName(tables, name); }
const ViewDef* SchemaCatalogue::view(const QString& name) const { return findByName(views, name); }

const ColumnDef* SchemaCatalogue::column(const QString& tableName, const QString& columnName) const {
    const TableDef* t = table(tableName);
    // An unknown table ends the lookup here, before its columns are touched.
    return t ? t->column(columnName) : nullptr;
}

}  // namespace velmarp::db
