#pragma once
// Checks FatturaPA files against the official schema with libxml2, without
// network access: the documents the schema imports are served from memory.
// Every fault is told in Italian, naming the element by its path below the
// root and what is wrong with it, never in libxml2's words.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace velmarp {

class FatturaSchemaTypes;

class FatturaSchemaValidator {
public:
    // Compiles `schema` once; `imports` gives the documents it imports by
    // their address (nothing else is read); `types` explains the faults.
    FatturaSchemaValidator(const QByteArray& schema, const QHash<QString, QByteArray>& imports,
                           const FatturaSchemaTypes& types);
    ~FatturaSchemaValidator();
    FatturaSchemaValidator(const FatturaSchemaValidator&) = delete;
    FatturaSchemaValidator& operator=(const FatturaSchemaValidator&) = delete;

    // Whether the schema compiled; else loadErrors() holds libxml2's report,
    // for the log only.
    bool isLoaded() const;
    const QStringList& loadErrors() const { return loadErrors_; }

    // The complaints about a file, one per faulty element in the order met
    // (FatturaComplaint's form); empty when the file is valid. A schema that
    // did not compile refuses every file.
    QStringList validate(const QByteArray& fileBytes) const;
    QStringList validateFile(const QString& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    const FatturaSchemaTypes& types_;
    QStringList loadErrors_;
};

// The shipped FatturaPA 1.2.2 schema with its XML-Signature import, compiled
// at the first call and kept for the life of the process.
const FatturaSchemaValidator& ShippedFatturaSchema();

}  // namespace velmarp
