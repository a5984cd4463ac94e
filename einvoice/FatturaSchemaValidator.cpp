/*
 * Checks a file's bytes against a compiled XML schema with libxml2 and turns the reported faults
 * into Italian complaints. The constructor compiles the schema while ImportsServed answers its
 * imports from memory; validate then parses the bytes and runs the schema over the tree, and
 * libxml2 calls back into a Collector with its errors. The Collector finds the element's path,
 * sorts the error into a bad value, a missing child or a misplaced element, and asks
 * FatturaSchemaTypes for the details. An empty list means that the file was accepted.
 */
#include "FatturaSchemaValidator.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include "FatturaComplaint.h"
#include "FatturaSchemaTypes.h"
#include "ShippedFatturaFiles.h"

namespace velmarp {
namespace {

const QString kUnusableSchema = QStringLiteral(
    "Fattura elettronica non generata: lo schema ufficiale FatturaPA non è utilizzabile, il file non può essere "
    "verificato. Reinstallare il programma.");

// The documents served to the schema parser while it compiles.
thread_local const QHash<QString, QByteArray>* tImports = nullptr;

// The loader is one for the process but tImports belongs to a thread, so a parse on another thread
// meanwhile finds null and goes to the fallback, which refuses network addresses.
xmlParserInputPtr ServeImport(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (tImports && url) {
        const auto found = tImports->constFind(QString::fromUtf8(url));
        if (found != tImports->cend()) {
            xmlParserInputBufferPtr buffer =
                xmlParserInputBufferCreateMem(found->constData(), int(found->size()), XML_CHAR_ENCODING_NONE);
            return buffer ? xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE) : nullptr;
        }
    }
    return xmlNoNetExternalEntityLoader(url, id, context);
}

// Serves the imports, and nothing from the network, for as long as it lives.
class ImportsServed {
public:
    explicit ImportsServed(const QHash<QString, QByteArray>& imports) : previous_(xmlGetExternalEntityLoader()) {
        // Set before the loader, so that ServeImport finds its table from the first call. Only the
        // address is kept: the hash must outlive this object.
        tImports = &imports;
        xmlSetExternalEntityLoader(ServeImport);
    }
    ~ImportsServed() {
        xmlSetExternalEntityLoader(previous_);
        tImports = nullptr;
    }

private:
    xmlExternalEntityLoader previous_;
};

void CollectLoadError(void* list, xmlErrorPtr error) {
    if (error) static_cast<QStringList*>(list)->append(QString::fromUtf8(error->message).trimmed());
}

QString Name(xmlNodePtr node) { return QString::fromUtf8(reinterpret_cast<const char*>(node->name)); }

// The element names from below the root down to `node`, and the record the
// innermost repeated block stands for ("riga 2"), as the writer names them.
struct Where {
    QStringList path;
    QString context;
};

Where WhereIs(xmlNodePtr node) {
    static const QHash<QString, QString> repeated = {{QStringLiteral("DettaglioLinee"), QStringLiteral("riga")},
                                                     {QStringLiteral("DatiRiepilogo"), QStringLiteral("riepilogo IVA")},
                                                     {QStringLiteral("DettaglioPagamento"), QStringLiteral("rata")}};
    Where where;
    // The climb stops at the element whose parent is the document, so the root is left out of the
    // path. For Quantita in the second DettaglioLinee the path ends in DettaglioLinee/Quantita and
    // the context is "riga 2".
    for (xmlNodePtr n = node; n && n->type == XML_ELEMENT_NODE && n->parent && n->parent->type == XML_ELEMENT_NODE;
         n = n->parent) {
        const QString name = Name(n);
        where.path.prepend(name);
        const auto label = repeated.constFind(name);
        // The climb goes outwards, so the first label met belongs to the innermost block and later
        // ones are ignored.
        if (where.context.isEmpty() && label != repeated.cend()) {
            // Counts the same-named elements before this one, stepping over the white-space text
            // between them: two earlier ones give 3.
            int position = 1;
            for (xmlNodePtr s = n->prev; s; s = s->prev)
                if (s->type == XML_ELEMENT_NODE && Name(s) == name) ++position;
            where.context = *label + QLatin1Char(' ') + QString::number(position);
        }
    }
    return where;
}

QString ContentOf(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// A pattern that only bounds the length of a run of one class of characters
// ("[A-Z0-9]{11,16}", "(\p{IsBasicLatin}{5,12})"): its bounds.
std::optional<std::pair<int, int>> LengthBoundsOf(const QString& pattern) {
    // Anchored at both ends, so a pattern of two runs, or one with a fixed count such as [0-9]{5},
    // gives nothing and the fault is worded as a wrong form.
    static const QRegularExpression form(
        QStringLiteral(R"(^\(?(\[[^\]]*\]|\\p\{[A-Za-z0-9-]+\}|\.)\{(\d+),(\d+)\}\)?$)"));
    const QRegularExpressionMatch m = form.match(pattern);
    if (!m.hasMatch()) return std::nullopt;
    return std::make_pair(m.captured(2).toInt(), m.captured(3).toInt());
}

// What is wrong with the value of an element that has one.
QString ValueFault(int code, const std::optional<SchemaSimpleType>& type, const QString& rawValue) {
    // Measured and shown after white-space handling, so that the stated length agrees with the one
    // the schema judged.
    const QString value = type ? SchemaWhiteSpace(type->base, rawValue) : rawValue;
    const qsizetype length = value.toUcs4().size();
    switch (code) {
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
        if (type) {
            // Without a stated minimum 1 is shown: a maxLength of 60 alone reads as from 1 to 60.
            const int minimum = type->minLength.value_or(1);
            return fault::Length(length, minimum, std::max(minimum, type->maxLength.value_or(minimum)));
        }
        break;
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return fault::NotAmongValues(value);
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        // For [A-Z0-9]{11,16} a value of 9 characters gets the length message with 11 and 16; one
        // of 12 with a small letter in it gets the wrong-form message.
        if (type)
            for (const QString& pattern : type->patterns)
                if (const auto bounds = LengthBoundsOf(pattern);
                    bounds && (length < bounds->first || length > bounds->second))
                    return fault::Length(length, bounds->first, bounds->second);
        return fault::WrongForm(value);
    default:
        break;
    }
    // Reached by the other codes, and by a length fault when the type is unknown. The type alone
    // now picks the wording, so "12,5" in an xs:decimal is called an invalid number.
    if (type && type->isDate()) return fault::NotADate(value);
    if (type && type->isNumber()) return fault::NotANumber(value);
    if (type && !type->enumeration.isEmpty()) return fault::NotAmongValues(value);
    return fault::WrongForm(value);
}

bool IsValueError(int code) {
    // The test leans on the order of libxml2's error codes: the length, pattern and enumeration
    // faults lie between these two ends.
    return (code >= XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1 && code <= XML_SCHEMAV_CVC_ENUMERATION_VALID) ||
           code == XML_SCHEMAV_CVC_ELT_4_3 || code == XML_SCHEMAV_CVC_ELT_5_2_2_1;
}

bool HasChild(xmlNodePtr parent, const QString& name) {
    for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && Name(n) == name) return true;
    return false;
}

// The elements libxml2 says it expected ("Expected is ( Email )", "Expected
// is one of ( A, B )"), without their namespaces.
QStringList ExpectedElements(const QString& message) {
    static const QRegularExpression list(QStringLiteral(R"(Expected is (?:one of )?\(([^)]*)\))"));
    const QRegularExpressionMatch m = list.match(message);
    QStringList names;
    if (!m.hasMatch()) return names;
    for (QString name : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        // The braces go first, since a namespace address can have colons of its own; cutting at
        // the colon first would leave part of the address in the name.
        if (const qsizetype brace = name.indexOf(QLatin1Char('}')); brace >= 0) name = name.mid(brace + 1);
        if (const qsizetype colon = name.indexOf(QLatin1Char(':')); colon >= 0) name = name.mid(colon + 1);
        if (!name.isEmpty()) names << name;
    }
    return names;
}

struct Collector {
    const FatturaSchemaTypes& types;
    QStringList complaints;
    QSet<const void*> nodes;

    // The first of the expected elements that `parent` must hold and lacks;
    // without one, the first expected (empty when `strict`).
    QString missingChild(xmlNodePtr parent, const QStringList& parentPath, const QStringList& expected,
                         bool strict = false) const {
        // When A is optional and B is required and absent, the expected list A, B gives B.
        for (const QString& name : expected)
            if (types.requiresChild(parentPath, name) && !HasChild(parent, name)) return name;
        return strict || expected.isEmpty() ? QString() : expected.first();
    }

    void add(xmlErrorPtr error) {
        if (!error) return;
        auto* node = static_cast<xmlNodePtr>(error->node);
        // With no element there is no path to name, so the complaint can give only the line.
        if (!node || node->type != XML_ELEMENT_NODE) {
            complaints << QStringLiteral("Fattura elettronica non generata: il file prodotto non è XML ben formato "
                                         "(riga %1). Correggere i dati e ripetere l'esportazione.")
                              .arg(error->line);
            return;
        }
        if (nodes.contains(node)) return;  // libxml2 reports one bad value twice
        nodes.insert(node);
        Where where = WhereIs(node);
        const QString message = QString::fromUtf8(error->message);
        QString what;
        if (IsValueError(error->code)) {
            what = ValueFault(error->code, types.elementType(where.path), ContentOf(node));
        } else if (message.startsWith(QLatin1String("Missing child element"))) {
            // The element ended before a child it must hold.
            where.path << missingChild(node, where.path, ExpectedElements(message));
            what = fault::Missing();
        } else {
            // An element met where a required one that the file lacks should
            // be: that one is missing; otherwise this one is out of place.
            const QStringList parentPath = where.path.mid(0, where.path.size() - 1);
            // Strict, so that an empty result means no required sibling is lacking. If B is
            // required and absent and C stands in its place, the complaint names B as missing, not
            // C as misplaced.
            const QString missing = missingChild(node->parent, parentPath, ExpectedElements(message), true);
            if (missing.isEmpty()) {
                what = fault::NotAllowedHere();
            } else {
                where.path = parentPath;
                where.path << missing;
                what = fault::Missing();
            }
        }
        complaints << FatturaComplaint(where.path.join(QLatin1Char('/')), where.context, what);
    }
};

void CollectFault(void* collector, xmlErrorPtr error) { static_cast<Collector*>(collector)->add(error); }

// Stands in for libxml2's default handler, which would print parse errors to stderr.
void IgnoreError(void*, xmlErrorPtr) {}

}  // namespace

// Owns the compiled schema. A null pointer means that compiling failed, and validate then answers
// with kUnusableSchema alone.
struct FatturaSchemaValidator::Impl {
    xmlSchemaPtr schema = nullptr;
    ~Impl() {
        if (schema) xmlSchemaFree(schema);
    }
};

FatturaSchemaValidator::FatturaSchemaValidator(const QByteArray& schema, const QHash<QString, QByteArray>& imports,
                                               const FatturaSchemaTypes& types)
    : impl_(std::make_unique<Impl>()), types_(types) {
    // Must stay in scope until xmlSchemaParse returns, since the imports are fetched during that
    // call. Leaving the constructor puts the former loader back, on the early return too.
    ImportsServed served(imports);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(schema.constData(), int(schema.size()));
    if (!parser) {
        loadErrors_ << QStringLiteral("Schema vuoto o non leggibile");
        return;
    }
    xmlSchemaSetParserStructuredErrors(parser, CollectLoadError, &loadErrors_);
    impl_->schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // A failed load thus has at least one text to show. The list alone does not prove failure, as
    // warnings can land in it too; isLoaded goes by the schema pointer.
    if (!impl_->schema && loadErrors_.isEmpty()) loadErrors_ << QStringLiteral("Schema non compilabile");
}

// Defined here because destroying impl_ needs Impl to be a complete type.
FatturaSchemaValidator::~FatturaSchemaValidator() = default;

bool FatturaSchemaValidator::isLoaded() const { return impl_->schema != nullptr; }

QStringList FatturaSchemaValidator::validate(const QByteArray& fileBytes) const {
    if (!impl_->schema) return {kUnusableSchema};
    Collector collector{types_, {}, {}};
    xmlSetStructuredErrorFunc(nullptr, IgnoreError);
    xmlDocPtr doc = xmlReadMemory(fileBytes.constData(), int(fileBytes.size()), "fattura.xml", nullptr,
                                  XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc)
        return {QStringLiteral("Fattura elettronica non generata: il file prodotto non è XML ben formato. "
                               "Correggere i dati e ripetere l'esportazione.")};
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(impl_->schema);
    xmlSchemaSetValidStructuredErrors(context, CollectFault, &collector);
    const int rc = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    // The complaints are plain strings by now, so nothing returned points into the tree being
    // freed.
    xmlFreeDoc(doc);
    // rc is positive for an invalid file and -1 for an internal failure. Without this fallback a
    // refusal that reported nothing would come back as an empty list, which reads as accepted.
    if (rc != 0 && collector.complaints.isEmpty())
        collector.complaints << QStringLiteral("Fattura elettronica non generata: il file non rispetta lo schema "
                                               "ufficiale. Correggere i dati e ripetere l'esportazione.");
    return collector.complaints;
}

QStringList FatturaSchemaValidator::validateFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("Impossibile leggere il file %1").arg(path)};
    return validate(file.readAll());
}

const FatturaSchemaValidator& ShippedFatturaSchema() {
    // Compiled on first use and kept. Shipped() is evaluated as an argument, so its tables are
    // finished before this object and destroyed after it.
    static const FatturaSchemaValidator schema(ShippedSchemaBytes(), {{kXmldsigSchemaAddress, ShippedXmldsigBytes()}},
                                               FatturaSchemaTypes::Shipped());
    return schema;
}

}  // namespace velmarp
