/*
 * Reads a schema in one streaming pass into lookup tables and answers questions from them: which
 * type stands at a path, which children a complex type must hold, whether a value fits a simple
 * type. Paths are walked from the root element's type through the children table, one name a step;
 * a path that leads nowhere gives an empty type, which callers treat as no type or no requirement.
 * The tables are filled by the constructor and only read afterwards. Compiled patterns are shared
 * by the whole process through one cache with a mutex.
 */
#include "FatturaSchemaTypes.h"

#include <QMutex>
#include <QXmlStreamReader>
#include <libxml/xmlregexp.h>
#include <memory>

#include "ShippedFatturaFiles.h"

namespace velmarp {
namespace {

const QString kXs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// Compiled patterns, kept for the life of the process.
class PatternCache {
public:
    ~PatternCache() {
        for (xmlRegexpPtr r : compiled_) xmlRegFreeRegexp(r);
    }
    // Whether `value` matches the whole `pattern`; a pattern libxml2 cannot
    // compile matches nothing.
    bool matches(const QString& pattern, const QString& value) {
        xmlRegexpPtr regexp = nullptr;
        {
            // The lock covers the lookup and the insert, not the match. The pointer stays valid
            // after unlocking because entries are not removed before the cache is destroyed.
            QMutexLocker lock(&mutex_);
            auto found = compiled_.find(pattern);
            if (found == compiled_.end()) {
                const QByteArray text = pattern.toUtf8();
                // A failed compile is stored too, as null, so that a bad pattern is not compiled
                // again for each value.
                found = compiled_.insert(pattern, xmlRegexpCompile(reinterpret_cast<const xmlChar*>(text.constData())));
            }
            regexp = found.value();
        }
        if (!regexp) return false;
        const QByteArray bytes = value.toUtf8();
        // xmlRegexpExec gives 1 for a match, 0 for none and a negative number on error, so only 1
        // counts.
        return xmlRegexpExec(regexp, reinterpret_cast<const xmlChar*>(bytes.constData())) == 1;
    }

private:
    QMutex mutex_;
    QHash<QString, xmlRegexpPtr> compiled_;
};

PatternCache& Patterns() {
    static PatternCache cache;
    return cache;
}

bool IsBuiltIn(const QString& type) { return type.startsWith(QLatin1String("xs:")); }

}  // namespace

bool SchemaSimpleType::isDate() const { return base == QLatin1String("xs:date") || base == QLatin1String("xs:dateTime"); }

bool SchemaSimpleType::isNumber() const {
    return base == QLatin1String("xs:decimal") || base == QLatin1String("xs:integer");
}

QString SchemaWhiteSpace(const QString& base, const QString& value) {
    if (base == QLatin1String("xs:string")) return value;
    QString replaced = value;
    // A tab followed by a space becomes two spaces, which xs:normalizedString keeps; the other
    // types collapse them to one and lose the white space at both ends.
    for (QChar& c : replaced)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    if (base == QLatin1String("xs:normalizedString")) return replaced;
    return replaced.simplified();
}

FatturaSchemaTypes::FatturaSchemaTypes(const QByteArray& xsd) {
    QXmlStreamReader xml(xsd);
    QString complexType;
    SchemaSimpleType* simple = nullptr;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.namespaceUri() == kXs && xml.name() == QLatin1String("complexType")) complexType.clear();
            if (xml.namespaceUri() == kXs && xml.name() == QLatin1String("simpleType")) simple = nullptr;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        // Counted for elements of every namespace, before the namespace test below, because the
        // end branch takes one off for each of them too.
        ++depth;
        if (xml.namespaceUri() != kXs) continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView tag = xml.name();
        const QString value = a.value(QStringLiteral("value")).toString();
        if (tag == QLatin1String("complexType")) {
            complexType = a.value(QStringLiteral("name")).toString();
        } else if (tag == QLatin1String("simpleType")) {
            const QString name = a.value(QStringLiteral("name")).toString();
            // The pointer leads into the hash, whose inserts may move entries; it is renewed at
            // each simpleType start and cleared at its end, so it is not used past another insert.
            simple = &simple_[name];
            simple->name = name;
        } else if (tag == QLatin1String("element") && a.hasAttribute(QStringLiteral("type"))) {
            const QString name = a.value(QStringLiteral("name")).toString();
            const QString type = a.value(QStringLiteral("type")).toString();
            // The xs:schema element is at depth 1, so depth 2 is a global element, and its type is
            // where typeAt starts.
            if (depth == 2) rootType_ = type;
            else if (!complexType.isEmpty()) {
                children_[complexType].insert(name, type);
                // The schema default for minOccurs is 1, so an absent attribute means required.
                if (a.value(QStringLiteral("minOccurs")) != QLatin1String("0")) required_[complexType].insert(name);
            }
        } else if (simple && tag == QLatin1String("restriction")) {
            simple->base = a.value(QStringLiteral("base")).toString();
        } else if (simple && tag == QLatin1String("length")) {
            simple->minLength = simple->maxLength = value.toInt();
        } else if (simple && tag == QLatin1String("minLength")) {
            simple->minLength = value.toInt();
        } else if (simple && tag == QLatin1String("maxLength")) {
            simple->maxLength = value.toInt();
        } else if (simple && tag == QLatin1String("pattern")) {
            simple->patterns << value;
        } else if (simple && tag == QLatin1String("enumeration")) {
            simple->enumeration << value;
        }
    }
}

const FatturaSchemaTypes& FatturaSchemaTypes::Shipped() {
    static const FatturaSchemaTypes types(ShippedSchemaBytes());
    return types;
}

std::optional<SchemaSimpleType> FatturaSchemaTypes::simpleType(const QString& name) const {
    // A built-in gets no facets, so Accepts takes any value for it.
    if (IsBuiltIn(name)) return SchemaSimpleType{name, name, {}, {}, {}, {}};
    const auto found = simple_.constFind(name);
    if (found == simple_.cend()) return std::nullopt;
    return *found;
}

QString FatturaSchemaTypes::typeAt(const QStringList& path) const {
    // An empty path gives the root's own type, which lets requiresChild answer for the root's
    // children.
    QString type = rootType_;
    for (const QString& element : path) {
        const auto complex = children_.constFind(type);
        if (complex == children_.cend()) return QString();
        type = complex->value(element);
        if (type.isEmpty()) return QString();
    }
    return type;
}

std::optional<SchemaSimpleType> FatturaSchemaTypes::elementType(const QStringList& path) const {
    const QString type = typeAt(path);
    if (type.isEmpty() || children_.contains(type)) return std::nullopt;
    return simpleType(type);
}

bool FatturaSchemaTypes::requiresChild(const QStringList& path, const QString& child) const {
    return required_.value(typeAt(path)).contains(child);
}

bool FatturaSchemaTypes::Accepts(const SchemaSimpleType& type, const QString& value) {
    const QString v = SchemaWhiteSpace(type.base, value);
    // Counted in code points, as schema lengths are: a character outside the basic plane is two
    // QChars but one here.
    const qsizetype length = v.toUcs4().size();
    if (type.minLength && length < *type.minLength) return false;
    if (type.maxLength && length > *type.maxLength) return false;
    if (!type.enumeration.isEmpty() && !type.enumeration.contains(v)) return false;
    // Patterns of one restriction are alternatives.
    if (type.patterns.isEmpty()) return true;
    for (const QString& pattern : type.patterns)
        if (Patterns().matches(pattern, v)) return true;
    return false;
}

bool FatturaSchemaTypes::accepts(const QString& typeName, const QString& value) const {
    const std::optional<SchemaSimpleType> type = simpleType(typeName);
    return type && Accepts(*type, value);
}

}  // namespace velmarp
