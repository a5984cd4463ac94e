#pragma once
// The e-invoice of a stored document as "doc\doc2XML" writes it: the
// program names the file only once the schema accepted it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "ProgramHost.h"

namespace velmarp::test {

// The bytes of the file the export wrote, empty when it wrote none.
inline QByteArray ExportedEinvoice(int esercizio, long long numero, QString* warnings) {
    const QDir work(host::Host().EinvoiceWorkFolder());
    const QStringList before = work.entryList({QStringLiteral("*.xml")}, QDir::Files);
    if (!host::Host().Doc2XML(esercizio, numero, warnings)) return {};
    for (const QString& name : work.entryList({QStringLiteral("*.xml")}, QDir::Files))
        if (!before.contains(name)) {
            QFile f(work.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
    return {};
}

}  // namespace velmarp::test
