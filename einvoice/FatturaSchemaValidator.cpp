#include "FatturaSchemaValidator.h"

#include <QFile>
#include <QSet>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

namespace velmarp {
namespace {

void CollectError(void* list, xmlErrorPtr error) {
    if (!error) return;
    QString text = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0) text = QStringLiteral("riga %1: ").arg(error->line) + text;
    static_cast<QStringList*>(list)->append(text);
}

// Loads each catalog once into libxml2's process-wide catalog list.
void LoadCatalog(const QString& path) {
    static QSet<QString> loaded;
    if (path.isEmpty() || loaded.contains(path)) return;
    xmlInitializeCatalog();
    if (xmlLoadCatalog(QFile::encodeName(path).constData()) == 0) loaded.insert(path);
}

// Network access refused for as long as it lives.
class NoNetwork {
public:
    NoNetwork() : previous_(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader); }
    ~NoNetwork() { xmlSetExternalEntityLoader(previous_); }

private:
    xmlExternalEntityLoader previous_;
};

}  // namespace

struct FatturaSchemaValidator::Impl {
    xmlSchemaPtr schema = nullptr;
    ~Impl() {
        if (schema) xmlSchemaFree(schema);
    }
};

FatturaSchemaValidator::FatturaSchemaValidator(const QString& schemaPath, const QString& catalogPath)
    : impl_(std::make_unique<Impl>()) {
    LoadCatalog(catalogPath);
    NoNetwork offline;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QFile::encodeName(schemaPath).constData());
    if (!parser) {
        loadErrors_ << QStringLiteral("Impossibile leggere lo schema %1").arg(schemaPath);
        return;
    }
    xmlSchemaSetParserStructuredErrors(parser, CollectError, &loadErrors_);
    impl_->schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!impl_->schema && loadErrors_.isEmpty())
        loadErrors_ << QStringLiteral("Schema %1 non compilabile").arg(schemaPath);
}

FatturaSchemaValidator::~FatturaSchemaValidator() = default;

bool FatturaSchemaValidator::isLoaded() const { return impl_->schema != nullptr; }

QStringList FatturaSchemaValidator::validate(const QByteArray& fileBytes) const {
    QStringList errors;
    if (!impl_->schema) return loadErrors_;
    xmlSetStructuredErrorFunc(&errors, CollectError);
    xmlDocPtr doc = xmlReadMemory(fileBytes.constData(), int(fileBytes.size()), "fattura.xml", nullptr,
                                  XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc) {
        if (errors.isEmpty()) errors << QStringLiteral("Il file non è XML ben formato");
        return errors;
    }
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(impl_->schema);
    xmlSchemaSetValidStructuredErrors(context, CollectError, &errors);
    const int rc = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    if (rc != 0 && errors.isEmpty()) errors << QStringLiteral("Il file non rispetta lo schema");
    return errors;
}

QStringList FatturaSchemaValidator::validateFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("Impossibile leggere il file %1").arg(path)};
    return validate(file.readAll());
}

}  // namespace velmarp
