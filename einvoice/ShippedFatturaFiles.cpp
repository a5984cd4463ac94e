/*
 * Reads the schemas and the stylesheet from the Qt resources linked into the program, opening the
 * resource anew on each call.
 */
#include "ShippedFatturaFiles.h"

#include <QFile>

// Q_INIT_RESOURCE has to be used outside any namespace, hence this function stands before velmarp.
static void initEinvoiceResources() { Q_INIT_RESOURCE(einvoice); }

namespace velmarp {
namespace {

QByteArray Resource(const char* name) {
    static const bool initialised = (initEinvoiceResources(), true);
    (void)initialised;
    QFile file(QStringLiteral(":/fatturapa/") + QLatin1String(name));
    // A resource that cannot be opened gives an empty array, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QByteArray ShippedSchemaBytes() { return Resource("fatturapa_v1.2.2.xsd"); }
QByteArray ShippedXmldsigBytes() { return Resource("xmldsig-core-schema.xsd"); }
QByteArray ShippedStylesheetBytes() { return Resource("fatturapa_v1.2.2.xsl"); }

}  // namespace velmarp
