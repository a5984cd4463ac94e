#pragma once
// The simple types of the FatturaPA schema and the type of every element,
// read from the schema itself, so that the pre-check and the explanation of
// a refused file apply exactly the schema's rules (patterns are matched by
// libxml2's own schema regular expressions).

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>

namespace velmarp {

struct SchemaSimpleType {
    QString name;
    QString base;  // the built-in type it restricts ("xs:string", "xs:date"...), or itself when built-in
    std::optional<int> minLength;
    std::optional<int> maxLength;
    QStringList patterns;
    QStringList enumeration;

    bool isDate() const;
    bool isNumber() const;
};

class FatturaSchemaTypes {
public:
    explicit FatturaSchemaTypes(const QByteArray& xsd);

    // The types of the schema shipped with the program.
    static const FatturaSchemaTypes& Shipped();

    // The simple type of that name; nothing when the schema has none.
    std::optional<SchemaSimpleType> simpleType(const QString& name) const;
    // The simple type of the element at `path`, the names of the elements
    // below the root; nothing for an element with children or one unknown.
    std::optional<SchemaSimpleType> elementType(const QStringList& path) const;
    // Whether the element at `path` must hold a child element `child`.
    bool requiresChild(const QStringList& path, const QString& child) const;

    // Whether the schema takes `value` as a value of the type: its white
    // space handled as the type's base says, its length, patterns and
    // enumeration checked (not the lexical form of numbers and dates).
    static bool Accepts(const SchemaSimpleType& type, const QString& value);
    // The same by type name; a type the schema lacks takes nothing.
    bool accepts(const QString& typeName, const QString& value) const;

private:
    QHash<QString, SchemaSimpleType> simple_;
    QHash<QString, QHash<QString, QString>> children_;  // complex type -> element -> type
    QHash<QString, QSet<QString>> required_;            // complex type -> elements it must hold
    QString rootType_;

    QString typeAt(const QStringList& path) const;
};

// The value as the schema sees it: white space replaced or collapsed as the
// built-in base type prescribes.
QString SchemaWhiteSpace(const QString& base, const QString& value);

}  // namespace velmarp
