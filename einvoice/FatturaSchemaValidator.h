#pragma once
// Checks FatturaPA files against the official schema with libxml2, without
// network access: the schema's import of the XML-Signature schema is resolved
// through an XML catalog that maps it onto a local copy.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace velmarp {

class FatturaSchemaValidator {
public:
    // Compiles the schema once. `catalogPath` may be empty when the schema
    // needs no remote import.
    FatturaSchemaValidator(const QString& schemaPath, const QString& catalogPath);
    ~FatturaSchemaValidator();
    FatturaSchemaValidator(const FatturaSchemaValidator&) = delete;
    FatturaSchemaValidator& operator=(const FatturaSchemaValidator&) = delete;

    // Whether the schema compiled; else loadErrors() says why.
    bool isLoaded() const;
    const QStringList& loadErrors() const { return loadErrors_; }

    // The parser's and the schema's complaints about a file, one per line;
    // empty when the file is valid.
    QStringList validate(const QByteArray& fileBytes) const;
    QStringList validateFile(const QString& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QStringList loadErrors_;
};

}  // namespace velmarp
