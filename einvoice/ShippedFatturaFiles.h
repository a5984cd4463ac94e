#pragma once
// The official FatturaPA files compiled into the program: the 1.2.2 schema,
// the XML-Signature schema it imports, and the ordinary-invoice display
// stylesheet (which renders public-administration files too).

#include <QByteArray>
#include <QString>

namespace velmarp {

// Where the schema imports the XML-Signature schema from.
inline const QString kXmldsigSchemaAddress =
    QStringLiteral("http://www.w3.org/TR/2002/REC-xmldsig-core-20020212/xmldsig-core-schema.xsd");

QByteArray ShippedSchemaBytes();
QByteArray ShippedXmldsigBytes();
QByteArray ShippedStylesheetBytes();

}  // namespace velmarp
